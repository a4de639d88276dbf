#pragma once

#include "data/Row.h"

#include <optional>

namespace trelvo {

// A row of `invoices`; written only, never read into a record.
struct Invoice
{
    QString id;
    std::optional<QString> user_id;
    std::optional<QString> member_id;
    std::optional<QString> membership_id;
    std::optional<QString> product_id;
    double amount = 0;
    std::optional<QString> status;
    std::optional<QString> payment_method;
    std::optional<QString> description;
    QString created_at; // already formatted (Timestamp::toString())

    // All ten fields in the order above.
    Row toRow() const;

    friend bool operator==(const Invoice &, const Invoice &) = default;
};

} // namespace trelvo

#pragma once

#include "data/Row.h"

#include <optional>

namespace trelvo {

// A row of `payments`.
struct Payment
{
    QString id;
    std::optional<QString> user_id;
    QString invoice_id;
    double amount = 0; // an INTEGER column value is converted
    std::optional<QString> transaction_id;
    std::optional<QString> provider;
    QString status;
    QString created_at; // the stored text, not parsed

    static Payment fromRow(const Row &row);
    // All eight fields in the order above.
    Row toRow() const;

    friend bool operator==(const Payment &, const Payment &) = default;
};

} // namespace trelvo

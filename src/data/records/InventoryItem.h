#pragma once

#include "data/Row.h"
#include "data/Timestamp.h"

#include <optional>

namespace trelvo {

// A row of `inventory`: a product for sale.
struct InventoryItem
{
    QString id;
    std::optional<QString> user_id;
    QString product_name;
    qint64 quantity = 0; // units in stock
    double price = 0;    // the column must hold a REAL
    std::optional<QString> photo_path;
    std::optional<QString> online_photo_path;
    Timestamp created_at;

    struct Changes
    {
        qint64 quantity = 0;
    };

    static InventoryItem fromRow(const Row &row);
    // All eight fields in the order above.
    Row toRow() const;
    InventoryItem copyWith(const Changes &changes) const;

    friend bool operator==(const InventoryItem &, const InventoryItem &) = default;
};

} // namespace trelvo

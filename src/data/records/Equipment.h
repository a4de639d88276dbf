#pragma once

#include "data/Row.h"
#include "data/Timestamp.h"

#include <optional>

namespace trelvo {

// A row of `equipment`.
struct Equipment
{
    QString id;
    std::optional<QString> user_id;
    QString name;
    std::optional<QString> description;
    QString status;             // NULL reads as "available"
    qint64 quantity = 1;        // NULL reads as 1
    qint64 quantity_active = 0; // each count: NULL reads as 0
    qint64 quantity_maintenance = 0;
    qint64 quantity_broken = 0;
    qint64 quantity_retired = 0;
    std::optional<QString> photo;
    std::optional<Timestamp> last_maintenance_at;
    std::optional<Timestamp> purchase_date;
    Timestamp created_at;
    Timestamp updated_at;

    // updated_at is always given; the others are kept when empty.
    struct Changes
    {
        Timestamp updated_at;
        std::optional<QString> name;
        std::optional<QString> description;
        std::optional<QString> status;
        std::optional<qint64> quantity;
        std::optional<qint64> quantity_maintenance;
        std::optional<qint64> quantity_broken;
        std::optional<qint64> quantity_retired;
        std::optional<Timestamp> last_maintenance_at;
    };

    static Equipment fromRow(const Row &row);
    // All fifteen fields in the order above.
    Row toRow() const;
    Equipment copyWith(const Changes &changes) const;

    friend bool operator==(const Equipment &, const Equipment &) = default;
};

} // namespace trelvo

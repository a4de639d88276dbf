#pragma once

#include "data/Row.h"
#include "data/Timestamp.h"

#include <QStringList>

#include <optional>

namespace trelvo {

// A row of `plans`.
struct Plan
{
    QString id;
    std::optional<QString> user_id;
    QString name;
    std::optional<QString> description;
    double price = 0;    // the column must hold a REAL
    qint64 duration = 0; // days
    bool is_recurring = false;
    bool is_active = false;
    bool recommended = false;
    std::optional<QStringList> features; // stored as a JSON array of strings
    Timestamp created_at;
    Timestamp updated_at;

    struct Changes
    {
        QString name;
        std::optional<QString> description; // kept when empty
        double price = 0;
        qint64 duration = 0;
        bool is_recurring = false;
        bool is_active = false;
        bool recommended = false;
        std::optional<QStringList> features; // kept when empty
        Timestamp updated_at;
    };

    static Plan fromRow(const Row &row);
    // All twelve fields in the order above; booleans as 1/0, features as JSON.
    Row toRow() const;
    Plan copyWith(const Changes &changes) const;

    friend bool operator==(const Plan &, const Plan &) = default;
};

} // namespace trelvo

#pragma once

#include "data/records/Equipment.h"

#include <QColor>

namespace trelvo::equipment {

// The dialog texts an item is built from, as typed.
struct Input
{
    QString name;
    QString description;
    QString quantity;
    QString status;

    // A blank name saves nothing.
    bool hasName() const { return !name.trimmed().isEmpty(); }
};

// The card colour of a stored status, compared in lower case: active and
// good green, maintenance and repair orange, broken and retired red, any
// other value grey.
QColor statusColor(const QString &status);

// Units not under maintenance, broken or retired; negative once the counts
// exceed a lowered quantity.
qint64 workingCount(const Equipment &e);

// The quantity text as a 32-bit integer, or 1 for anything else (empty,
// letters, out of range).
qint64 quantityFrom(const QString &text);

// The year-month-day part of a timestamp's text, or "" for none.
QString datePart(const std::optional<Timestamp> &at);

// A new item: status as chosen, all counts 0, bought and created `now`.
Equipment created(const Input &input, const QString &id, const Timestamp &now);
// Name, description, status and quantity replaced; the counts and dates kept.
Equipment edited(const Equipment &e, const Input &input, const Timestamp &now);
// The three condition counts replaced; status and quantity kept.
Equipment withCounts(const Equipment &e, qint64 maintenance, qint64 broken, qint64 retired,
                     const Timestamp &now);
// Maintenance done `now`; nothing else changes.
Equipment maintained(const Equipment &e, const Timestamp &now);

} // namespace trelvo::equipment

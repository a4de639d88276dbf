/*
 * Holds the equipment rules as functions without state: how dialog text becomes an item, how edits
 * change it and what the card shows. The caller passes in the current time and a new item's id, so
 * a result depends on the arguments alone.
 */
#include "facility/equipment/EquipmentRules.h"

namespace trelvo::equipment {

namespace {

// Blank text becomes "no description" rather than an empty string, so "  " clears the description
// on an edit.
std::optional<QString> descriptionFrom(const QString &text)
{
    const QString trimmed = text.trimmed();
    return trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
}

} // namespace

QColor statusColor(const QString &status)
{
    const QString s = status.toLower();
    if (s == u"active" || s == u"good")
        return QColor(0x4C, 0xAF, 0x50);
    if (s == u"maintenance" || s == u"repair")
        return QColor(0xFF, 0x98, 0x00);
    if (s == u"broken" || s == u"retired")
        return QColor(0xF4, 0x43, 0x36);
    return QColor(0x9E, 0x9E, 0x9E);
}

qint64 workingCount(const Equipment &e)
{
    // With quantity 10 and counts 2, 1 and 0 this gives 7; lowering the quantity to 2 afterwards
    // gives -1.
    return e.quantity - e.quantity_maintenance - e.quantity_broken - e.quantity_retired;
}

qint64 quantityFrom(const QString &text)
{
    bool ok = false;
    // Surrounding spaces are accepted, so " 12 " gives 12, while "3.5" and "2147483648" fail to
    // parse and give 1.
    const int value = text.trimmed().toInt(&ok, 10);
    return ok ? value : 1;
}

QString datePart(const std::optional<Timestamp> &at)
{
    // Everything before the first "T" is taken; a text without one would come back whole.
    return at ? at->toString().section(QLatin1Char('T'), 0, 0) : QString();
}

Equipment created(const Input &input, const QString &id, const Timestamp &now)
{
    Equipment e;
    e.id = id;
    e.name = input.name.trimmed();
    e.description = descriptionFrom(input.description);
    e.status = input.status;
    e.quantity = quantityFrom(input.quantity);
    e.purchase_date = now;
    e.created_at = now;
    e.updated_at = now;
    return e;
}

Equipment edited(const Equipment &e, const Input &input, const Timestamp &now)
{
    // The condition counts come along unchanged even when the new quantity is smaller than their
    // sum.
    Equipment changed = e;
    changed.name = input.name.trimmed();
    changed.description = descriptionFrom(input.description);
    changed.status = input.status;
    changed.quantity = quantityFrom(input.quantity);
    changed.updated_at = now;
    return changed;
}

Equipment withCounts(const Equipment &e, qint64 maintenance, qint64 broken, qint64 retired,
                     const Timestamp &now)
{
    Equipment::Changes changes;
    changes.updated_at = now;
    changes.quantity_maintenance = maintenance;
    changes.quantity_broken = broken;
    changes.quantity_retired = retired;
    return e.copyWith(changes);
}

Equipment maintained(const Equipment &e, const Timestamp &now)
{
    Equipment::Changes changes;
    changes.updated_at = now;
    changes.last_maintenance_at = now;
    return e.copyWith(changes);
}

} // namespace trelvo::equipment

/*
 * Converts equipment between database rows and records, and makes changed copies of a record. An
 * edit typically runs through all three steps: fromRow fills in defaults, copyWith applies the
 * changes, and toRow gives the full set of columns to write.
 */
#include "data/records/Equipment.h"

#include "data/RowReader.h"
#include "data/RowValues.h"

namespace trelvo {

Equipment Equipment::fromRow(const Row &row)
{
    const RowReader r(QStringLiteral("equipment"), row);
    Equipment e;
    e.id = r.text(QStringLiteral("id"));
    e.user_id = r.optionalText(QStringLiteral("user_id"));
    e.name = r.text(QStringLiteral("name"));
    e.description = r.optionalText(QStringLiteral("description"));
    // Defaults become real values: a row with a NULL status and quantity is written back by toRow
    // as "available" and 1, not as NULL.
    e.status = r.textOr(QStringLiteral("status"), QStringLiteral("available"));
    e.quantity = r.integerOr(QStringLiteral("quantity"), 1);
    e.quantity_active = r.integerOr(QStringLiteral("quantity_active"), 0);
    e.quantity_maintenance = r.integerOr(QStringLiteral("quantity_maintenance"), 0);
    e.quantity_broken = r.integerOr(QStringLiteral("quantity_broken"), 0);
    e.quantity_retired = r.integerOr(QStringLiteral("quantity_retired"), 0);
    e.photo = r.optionalText(QStringLiteral("photo"));
    e.last_maintenance_at = r.optionalTimestamp(QStringLiteral("last_maintenance_at"));
    e.purchase_date = r.optionalTimestamp(QStringLiteral("purchase_date"));
    e.created_at = r.timestamp(QStringLiteral("created_at"));
    e.updated_at = r.timestamp(QStringLiteral("updated_at"));
    return e;
}

Row Equipment::toRow() const
{
    using namespace rowvalue;
    return {
        {QStringLiteral("id"), text(id)},
        {QStringLiteral("user_id"), text(user_id)},
        {QStringLiteral("name"), text(name)},
        {QStringLiteral("description"), text(description)},
        {QStringLiteral("status"), text(status)},
        {QStringLiteral("quantity"), integer(quantity)},
        {QStringLiteral("quantity_active"), integer(quantity_active)},
        {QStringLiteral("quantity_maintenance"), integer(quantity_maintenance)},
        {QStringLiteral("quantity_broken"), integer(quantity_broken)},
        {QStringLiteral("quantity_retired"), integer(quantity_retired)},
        {QStringLiteral("photo"), text(photo)},
        {QStringLiteral("last_maintenance_at"), time(last_maintenance_at)},
        {QStringLiteral("purchase_date"), time(purchase_date)},
        {QStringLiteral("created_at"), time(created_at)},
        {QStringLiteral("updated_at"), time(updated_at)},
    };
}

// Leaves the original untouched and returns the changed copy. Fields that Changes lacks, such as
// quantity_active, photo and purchase_date, are carried over. Counts are taken as given and not
// derived from each other: changing quantity_broken from 2 to 3 leaves a quantity of 10 at 10.
Equipment Equipment::copyWith(const Changes &changes) const
{
    Equipment e = *this;
    e.updated_at = changes.updated_at;
    e.name = changes.name.value_or(name);
    // An empty optional means "keep", so a description can be replaced, even by an empty text, but
    // not set back to none. The same goes for last_maintenance_at.
    if (changes.description)
        e.description = changes.description;
    e.status = changes.status.value_or(status);
    // A given 0 is a value and replaces the old count; only an absent one keeps it.
    e.quantity = changes.quantity.value_or(quantity);
    e.quantity_maintenance = changes.quantity_maintenance.value_or(quantity_maintenance);
    e.quantity_broken = changes.quantity_broken.value_or(quantity_broken);
    e.quantity_retired = changes.quantity_retired.value_or(quantity_retired);
    if (changes.last_maintenance_at)
        e.last_maintenance_at = changes.last_maintenance_at;
    return e;
}

} // namespace trelvo

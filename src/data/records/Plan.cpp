/*
 * Maps a plan between its `plans` row and the struct, and derives an edited plan from an existing
 * one. Reading and writing use matching kinds per column: flags as 1/0, features as a JSON list,
 * times through Timestamp. Nothing here touches the database, so an edited copy takes effect only
 * once its row is written.
 */
#include "data/records/Plan.h"

#include "data/RowReader.h"
#include "data/RowValues.h"

namespace trelvo {

Plan Plan::fromRow(const Row &row)
{
    const RowReader r(QStringLiteral("plans"), row);
    Plan p;
    p.id = r.text(QStringLiteral("id"));
    p.user_id = r.optionalText(QStringLiteral("user_id"));
    p.name = r.text(QStringLiteral("name"));
    p.description = r.optionalText(QStringLiteral("description"));
    // Stricter than a payment's amount: `real` does not take an INTEGER column, which is why toRow
    // writes the price as a REAL.
    p.price = r.real(QStringLiteral("price"));
    p.duration = r.integer(QStringLiteral("duration"));
    p.is_recurring = r.flag(QStringLiteral("is_recurring"));
    p.is_active = r.flag(QStringLiteral("is_active"));
    p.recommended = r.flag(QStringLiteral("recommended"));
    p.features = r.optionalStringList(QStringLiteral("features"));
    p.created_at = r.timestamp(QStringLiteral("created_at"));
    p.updated_at = r.timestamp(QStringLiteral("updated_at"));
    return p;
}

Row Plan::toRow() const
{
    using namespace rowvalue;
    return {
        {QStringLiteral("id"), text(id)},
        {QStringLiteral("user_id"), text(user_id)},
        {QStringLiteral("name"), text(name)},
        {QStringLiteral("description"), text(description)},
        {QStringLiteral("price"), real(price)},
        {QStringLiteral("duration"), integer(duration)},
        {QStringLiteral("is_recurring"), flag(is_recurring)},
        {QStringLiteral("is_active"), flag(is_active)},
        {QStringLiteral("recommended"), flag(recommended)},
        {QStringLiteral("features"), stringList(features)},
        {QStringLiteral("created_at"), time(created_at)},
        {QStringLiteral("updated_at"), time(updated_at)},
    };
}

Plan Plan::copyWith(const Changes &changes) const
{
    // Starting from a full copy carries over id, user_id and created_at, which Changes cannot
    // express.
    Plan p = *this;
    p.name = changes.name;
    // An empty optional means "keep", so a description cannot be removed this way; a present but
    // empty string does replace it.
    if (changes.description)
        p.description = changes.description;
    p.price = changes.price;
    p.duration = changes.duration;
    p.is_recurring = changes.is_recurring;
    p.is_active = changes.is_active;
    p.recommended = changes.recommended;
    if (changes.features)
        p.features = changes.features;
    p.updated_at = changes.updated_at;
    return p;
}

} // namespace trelvo

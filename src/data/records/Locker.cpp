/*
 * Converts lockers between database rows and records, and makes copies with another assignment.
 * The conversions differ on purpose: member_name is read from the listing query but left out of
 * toRow, so a locker can be written back without it.
 */
#include "data/records/Locker.h"

#include "data/RowReader.h"
#include "data/RowValues.h"

namespace trelvo {

Locker Locker::fromRow(const Row &row)
{
    const RowReader r(QStringLiteral("lockers"), row);
    Locker l;
    l.id = r.text(QStringLiteral("id"));
    l.user_id = r.optionalText(QStringLiteral("user_id"));
    l.name = r.text(QStringLiteral("name"));
    l.member_id = r.optionalText(QStringLiteral("member_id"));
    l.member_name = r.optionalText(QStringLiteral("member_name"));
    l.created_at = r.timestamp(QStringLiteral("created_at"));
    l.updated_at = r.timestamp(QStringLiteral("updated_at"));
    return l;
}

Row Locker::toRow() const
{
    using namespace rowvalue;
    return {
        {QStringLiteral("id"), text(id)},
        {QStringLiteral("user_id"), text(user_id)},
        {QStringLiteral("name"), text(name)},
        {QStringLiteral("member_id"), text(member_id)},
        {QStringLiteral("created_at"), time(created_at)},
        {QStringLiteral("updated_at"), time(updated_at)},
    };
}

Locker Locker::copyWith(const Changes &changes) const
{
    Locker l = *this;
    l.updated_at = changes.updated_at;
    // Clearing wins over a given member_id. The flag is needed because an empty member_id already
    // means "keep the present member", so it could not also free the locker.
    if (changes.clear_member_id)
        l.member_id.reset();
    else if (changes.member_id)
        l.member_id = changes.member_id;
    return l;
}

} // namespace trelvo

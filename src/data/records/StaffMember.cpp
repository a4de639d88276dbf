/*
 * Maps a staff member between its `staff` row and the struct, and reassigns one to another user.
 * Reading is lenient: several columns fall back to a default when NULL, while id, user_id and the
 * two timestamps have no fallback.
 */
#include "data/records/StaffMember.h"

#include "data/RowReader.h"
#include "data/RowValues.h"

namespace trelvo {

StaffMember StaffMember::fromRow(const Row &row)
{
    const RowReader r(QStringLiteral("staff"), row);
    StaffMember s;
    s.id = r.text(QStringLiteral("id"));
    s.user_id = r.text(QStringLiteral("user_id"));
    s.name = r.textOr(QStringLiteral("name"), QString());
    s.role = r.textOr(QStringLiteral("role"), QString());
    s.shift = r.textOr(QStringLiteral("shift"), QString());
    // The fallback is not remembered: a NULL salary is read as 0 and toRow then writes 0.0, so a
    // read and write back replaces the NULL.
    s.salary = r.numberOr(QStringLiteral("salary"), 0);
    s.phone = r.optionalText(QStringLiteral("phone"));
    s.photo_path = r.optionalText(QStringLiteral("photo_path"));
    s.online_photo_path = r.optionalText(QStringLiteral("online_photo_path"));
    s.created_at = r.timestamp(QStringLiteral("created_at"));
    s.updated_at = r.timestamp(QStringLiteral("updated_at"));
    // Held as an integer rather than a bool, so the stored number goes back through toRow
    // unchanged.
    s.is_deleted = r.integerOr(QStringLiteral("is_deleted"), 0);
    return s;
}

Row StaffMember::toRow() const
{
    using namespace rowvalue;
    return {
        {QStringLiteral("id"), text(id)},
        {QStringLiteral("user_id"), text(user_id)},
        {QStringLiteral("name"), text(name)},
        {QStringLiteral("role"), text(role)},
        {QStringLiteral("shift"), text(shift)},
        {QStringLiteral("salary"), real(salary)},
        {QStringLiteral("phone"), text(phone)},
        {QStringLiteral("photo_path"), text(photo_path)},
        {QStringLiteral("online_photo_path"), text(online_photo_path)},
        {QStringLiteral("created_at"), time(created_at)},
        {QStringLiteral("updated_at"), time(updated_at)},
        {QStringLiteral("is_deleted"), integer(is_deleted)},
    };
}

StaffMember StaffMember::copyWith(const Changes &changes) const
{
    // Only the owner changes. updated_at keeps its old value here, unlike in Plan::copyWith, so a
    // caller that wants a new change time sets it on the result.
    StaffMember s = *this;
    s.user_id = changes.user_id;
    return s;
}

} // namespace trelvo

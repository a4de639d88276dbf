/*
 * Converts check-ins between database rows and Attendance records. fromRow and toRow name the same
 * six columns, so a new field has to be added to both or it is lost on a round trip.
 */
#include "data/records/Attendance.h"

#include "data/RowReader.h"
#include "data/RowValues.h"

namespace trelvo {

Attendance Attendance::fromRow(const Row &row)
{
    const RowReader r(QStringLiteral("attendance"), row);
    Attendance a;
    a.id = r.text(QStringLiteral("id"));
    a.user_id = r.optionalText(QStringLiteral("user_id"));
    a.member_id = r.text(QStringLiteral("member_id"));
    // The check-in time is required, while the check-out below may be missing and then stays empty
    // instead of getting a made-up time.
    a.check_in = r.timestamp(QStringLiteral("check_in"));
    a.check_out = r.optionalTimestamp(QStringLiteral("check_out"));
    a.created_at = r.timestamp(QStringLiteral("created_at"));
    return a;
}

Row Attendance::toRow() const
{
    using namespace rowvalue;
    return {
        {QStringLiteral("id"), text(id)},
        {QStringLiteral("user_id"), text(user_id)},
        {QStringLiteral("member_id"), text(member_id)},
        {QStringLiteral("check_in"), time(check_in)},
        {QStringLiteral("check_out"), time(check_out)},
        {QStringLiteral("created_at"), time(created_at)},
    };
}

} // namespace trelvo

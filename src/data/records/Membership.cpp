#include "data/records/Membership.h"

#include "data/RowReader.h"
#include "data/RowValues.h"

namespace trelvo {

Membership Membership::fromRow(const Row &row)
{
    const RowReader r(QStringLiteral("memberships"), row);
    Membership m;
    m.id = r.text(QStringLiteral("id"));
    m.user_id = r.optionalText(QStringLiteral("user_id"));
    m.member_id = r.optionalText(QStringLiteral("member_id"));
    m.plan_id = r.text(QStringLiteral("plan_id"));
    m.start_date = r.optionalTimestamp(QStringLiteral("start_date"));
    m.end_date = r.optionalTimestamp(QStringLiteral("end_date"));
    m.status = r.textOr(QStringLiteral("status"), QStringLiteral("active"));
    m.created_at = r.timestamp(QStringLiteral("created_at"));
    m.updated_at = r.timestamp(QStringLiteral("updated_at"));
    return m;
}

Row Membership::toRow() const
{
    using namespace rowvalue;
    return {
        {QStringLiteral("id"), text(id)},
        {QStringLiteral("user_id"), text(user_id)},
        {QStringLiteral("member_id"), text(member_id)},
        {QStringLiteral("plan_id"), text(plan_id)},
        {QStringLiteral("start_date"), time(start_date)},
        {QStringLiteral("end_date"), time(end_date)},
        {QStringLiteral("status"), text(status)},
        {QStringLiteral("created_at"), time(created_at)},
        {QStringLiteral("updated_at"), time(updated_at)},
    };
}

Membership::Standing Membership::standing(const Timestamp &now) const
{
    const QString lower = status.toLower();
    // A cancellation is a person's decision: it stays whatever the dates say.
    if (lower == QLatin1String("canceled") || lower == QLatin1String("cancelled"))
        return {status, std::nullopt};
    const bool ended = end_date && end_date->isBefore(now);
    if (ended)
        return {QStringLiteral("expired"), end_date};
    if (lower == QLatin1String("expired"))
        return {QStringLiteral("expired"), std::nullopt};
    // Check-in admits only this exact text with an end date to come.
    if (status == QLatin1String("active"))
        return end_date ? Standing{status, end_date} : Standing{QStringLiteral("expired"), std::nullopt};
    // A status change is the only edit a frozen subscription takes (renewing
    // activates it), so its last change is when it was frozen.
    if (lower == QLatin1String("frozen"))
        return {QStringLiteral("frozen"), updated_at};
    return {status, std::nullopt};
}

Membership Membership::copyWith(const Changes &changes) const
{
    Membership m = *this;
    m.status = changes.status;
    m.updated_at = changes.updated_at;
    if (changes.end_date)
        m.end_date = changes.end_date;
    return m;
}

} // namespace trelvo

/*
 * Converts members between database rows and records, and makes edited copies. Two columns do not
 * pass through unchanged: a missing uuid takes the id, and a missing email becomes an empty text
 * that is turned back into NULL on writing. plan_name is only read, so toRow does not carry it.
 */
#include "data/records/Member.h"

#include "data/RowReader.h"
#include "data/RowValues.h"

namespace trelvo {

Member Member::fromRow(const Row &row)
{
    const RowReader r(QStringLiteral("members"), row);
    Member m;
    m.id = r.text(QStringLiteral("id"));
    m.user_id = r.optionalText(QStringLiteral("user_id"));
    // Needs the id read above, so that line must stay first. A member with id "a1" and no uuid
    // gets "a1", and toRow then stores it as the uuid.
    m.uuid = r.textOr(QStringLiteral("uuid"), m.id);
    m.name = r.text(QStringLiteral("name"));
    m.email = r.textOr(QStringLiteral("email"), QString());
    m.phone = r.text(QStringLiteral("phone"));
    m.health_info = r.text(QStringLiteral("health_info"));
    m.emergency_contact = r.text(QStringLiteral("emergency_contact"));
    m.status = r.text(QStringLiteral("status"));
    m.photo_path = r.optionalText(QStringLiteral("photo_path"));
    m.online_photo_path = r.optionalText(QStringLiteral("online_photo_path"));
    m.join_date = r.timestamp(QStringLiteral("join_date"));
    m.expiry_date = r.timestamp(QStringLiteral("expiry_date"));
    m.shift = r.optionalText(QStringLiteral("shift"));
    m.created_at = r.timestamp(QStringLiteral("created_at"));
    m.plan_name = r.optionalText(QStringLiteral("plan_name"));
    return m;
}

// An empty email is written as NULL, the reverse of the default in fromRow, so a member without an
// address keeps a NULL column after a round trip.
Row Member::toRow() const
{
    using namespace rowvalue;
    return {
        {QStringLiteral("id"), text(id)},
        {QStringLiteral("user_id"), text(user_id)},
        {QStringLiteral("uuid"), text(uuid)},
        {QStringLiteral("name"), text(name)},
        {QStringLiteral("email"), email.isEmpty() ? QVariant() : text(email)},
        {QStringLiteral("phone"), text(phone)},
        {QStringLiteral("health_info"), text(health_info)},
        {QStringLiteral("emergency_contact"), text(emergency_contact)},
        {QStringLiteral("status"), text(status)},
        {QStringLiteral("photo_path"), text(photo_path)},
        {QStringLiteral("online_photo_path"), text(online_photo_path)},
        {QStringLiteral("join_date"), time(join_date)},
        {QStringLiteral("expiry_date"), time(expiry_date)},
        {QStringLiteral("shift"), text(shift)},
        {QStringLiteral("created_at"), time(created_at)},
    };
}

// Fields not handled here, among them id, uuid, join_date and expiry_date, are carried over from
// the original. A given but empty email replaces the old one, and toRow then writes it as NULL.
Member Member::copyWith(const Changes &changes) const
{
    Member m = *this;
    m.name = changes.name.value_or(name);
    m.email = changes.email.value_or(email);
    m.phone = changes.phone.value_or(phone);
    m.health_info = changes.health_info.value_or(health_info);
    m.emergency_contact = changes.emergency_contact.value_or(emergency_contact);
    m.status = changes.status.value_or(status);
    // A photo path or shift is replaced only when given, so this method cannot set either back to
    // none.
    if (changes.photo_path)
        m.photo_path = changes.photo_path;
    if (changes.shift)
        m.shift = changes.shift;
    return m;
}

} // namespace trelvo

/*
 * Turns the staff form's fields into a record for the repository. New and edited members share one
 * fill step, which overwrites the form's columns, the update time and the deleted flag; whatever
 * it leaves alone comes from the new record or from the copied one.
 */
#include "facility/staff/StaffInput.h"

#include "common/NumberText.h"
#include "data/Uuid.h"

namespace trelvo::staffinput {

namespace {

QString field(const QVariantMap &fields, const char *key)
{
    return fields.value(QLatin1String(key)).toString();
}

// Only the test trims: text that is not blank is kept as typed, outer spaces included.
std::optional<QString> optional(const QString &text)
{
    return text.trimmed().isEmpty() ? std::nullopt : std::optional<QString>(text);
}

void fill(StaffMember &s, const QVariantMap &fields, const Timestamp &now)
{
    s.name = field(fields, "name");
    s.role = field(fields, "role");
    s.shift = field(fields, "shift");
    // A missing shift becomes the first one offered, "Morning".
    if (s.shift.isEmpty())
        s.shift = shifts().first();
    s.salary = numbertext::readDecimal(field(fields, "salary")).value_or(0.0);
    s.phone = optional(field(fields, "phone"));
    s.photo_path = optional(field(fields, "photo_path"));
    s.updated_at = now;
    s.is_deleted = 0;
}

} // namespace

// The order matters: the first entry is also the default in fill.
const QStringList &shifts()
{
    static const QStringList values{QStringLiteral("Morning"), QStringLiteral("Afternoon"),
                                    QStringLiteral("Evening"), QStringLiteral("Night"),
                                    QStringLiteral("Full Day")};
    return values;
}

StaffMember newStaff(const QVariantMap &fields, const Timestamp &now)
{
    StaffMember s;
    s.id = newId();
    s.created_at = now;
    fill(s, fields, now);
    return s;
}

StaffMember editedStaff(const StaffMember &staff, const QVariantMap &fields, const Timestamp &now)
{
    // Starting from a copy keeps the columns that the form does not carry.
    StaffMember s = staff;
    fill(s, fields, now);
    return s;
}

} // namespace trelvo::staffinput

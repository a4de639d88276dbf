#pragma once

#include "data/Timestamp.h"
#include "data/records/StaffMember.h"

#include <QStringList>
#include <QVariantMap>

namespace trelvo::staffinput {

// The shifts the form offers, stored in English whatever the language.
const QStringList &shifts();

// The form's fields (name, role, shift, salary, phone, photo_path as typed
// or chosen) as a staff member. Salary: a decimal number, else 0; a blank
// phone and no photo are stored as NULL.
// A new one: new id, created and updated now, no owner yet (the insert sets it).
StaffMember newStaff(const QVariantMap &fields, const Timestamp &now);
// The edited one: id, owner, online photo and creation kept.
StaffMember editedStaff(const StaffMember &staff, const QVariantMap &fields, const Timestamp &now);

} // namespace trelvo::staffinput

/*
 * Turns an AppUser into a Row keyed by column name for writing; there is no way back, as these
 * rows are not read into records here.
 */
#include "data/records/AppUser.h"

#include "data/RowValues.h"

namespace trelvo {

Row AppUser::toRow() const
{
    using namespace rowvalue;
    return {
        {QStringLiteral("id"), text(id)},
        {QStringLiteral("name"), text(name)},
        {QStringLiteral("email"), text(email)},
        {QStringLiteral("role"), text(role)},
        {QStringLiteral("photo"), text(photo)},
        {QStringLiteral("created_at"), time(created_at)},
        {QStringLiteral("updated_at"), time(updated_at)},
    };
}

} // namespace trelvo

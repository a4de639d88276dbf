#pragma once

#include "data/Row.h"
#include "data/Timestamp.h"

#include <optional>

namespace trelvo {

// A row of `staff`.
struct StaffMember
{
    QString id;
    QString user_id;   // required; the insert puts "" here when nobody is signed in
    QString name;      // NULL reads as ""
    QString role;      // NULL reads as ""
    QString shift;     // NULL reads as ""
    double salary = 0; // NULL reads as 0; an INTEGER is converted
    std::optional<QString> phone;
    std::optional<QString> photo_path;
    std::optional<QString> online_photo_path;
    Timestamp created_at;
    Timestamp updated_at;
    qint64 is_deleted = 0; // NULL reads as 0

    struct Changes
    {
        QString user_id;
    };

    static StaffMember fromRow(const Row &row);
    // All twelve fields in the order above, is_deleted included.
    Row toRow() const;
    StaffMember copyWith(const Changes &changes) const;

    friend bool operator==(const StaffMember &, const StaffMember &) = default;
};

} // namespace trelvo

#pragma once

#include "data/Row.h"
#include "data/Timestamp.h"

#include <optional>

namespace trelvo {

// A row of `lockers`.
struct Locker
{
    QString id;
    std::optional<QString> user_id;
    QString name;
    std::optional<QString> member_id;
    // Read only: the assigned member's name, produced by the lockers listing
    // query; never written.
    std::optional<QString> member_name;
    Timestamp created_at;
    Timestamp updated_at;

    struct Changes
    {
        Timestamp updated_at;             // always given
        std::optional<QString> member_id; // kept when empty, unless clear_member_id
        bool clear_member_id = false;     // sets member_id to none
    };

    static Locker fromRow(const Row &row);
    // id, user_id, name, member_id, created_at, updated_at.
    Row toRow() const;
    Locker copyWith(const Changes &changes) const;

    friend bool operator==(const Locker &, const Locker &) = default;
};

} // namespace trelvo

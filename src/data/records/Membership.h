#pragma once

#include "data/Row.h"
#include "data/Timestamp.h"

#include <optional>

namespace trelvo {

// A row of `memberships`: a member's subscription to a plan.
struct Membership
{
    QString id;
    std::optional<QString> user_id;
    std::optional<QString> member_id;
    QString plan_id;
    std::optional<Timestamp> start_date;
    std::optional<Timestamp> end_date;
    QString status; // a NULL column reads as "active"
    Timestamp created_at;
    Timestamp updated_at;

    struct Changes
    {
        QString status;                    // always given
        Timestamp updated_at;              // always given
        std::optional<Timestamp> end_date; // kept when empty
    };

    // What decides its member's entry at a moment, as the desk shows it.
    struct Standing
    {
        // "active" (lets the member in), "expired" (ended, or stored so),
        // "frozen", or the stored status as it is ("canceled", "pending", ...).
        QString status;
        // The end of an active or ended subscription; since when a frozen one
        // is frozen. None for the rest, and for an end not yet come.
        std::optional<Timestamp> date;
    };
    Standing standing(const Timestamp &now) const;

    static Membership fromRow(const Row &row);
    // All nine fields in the order above.
    Row toRow() const;
    Membership copyWith(const Changes &changes) const;

    friend bool operator==(const Membership &, const Membership &) = default;
};

} // namespace trelvo

#pragma once

#include "data/Row.h"
#include "data/Timestamp.h"

#include <optional>

namespace trelvo {

// A row of `members`.
struct Member
{
    QString id;
    std::optional<QString> user_id;
    QString uuid; // the card code; a NULL column reads as the row's id
    QString name;
    QString email; // optional: "" for none, stored as NULL
    QString phone;
    QString health_info;
    QString emergency_contact;
    QString status;
    std::optional<QString> photo_path;
    std::optional<QString> online_photo_path;
    Timestamp join_date;
    Timestamp expiry_date;
    std::optional<QString> shift;
    Timestamp created_at;
    // Read only: the ", "-joined names of the member's active plans, produced by
    // the members listing query; never written.
    std::optional<QString> plan_name;

    // Fields left empty keep their value.
    struct Changes
    {
        std::optional<QString> name;
        std::optional<QString> email;
        std::optional<QString> phone;
        std::optional<QString> health_info;
        std::optional<QString> emergency_contact;
        std::optional<QString> status;
        std::optional<QString> photo_path;
        std::optional<QString> shift;
    };

    static Member fromRow(const Row &row);
    // id, user_id, uuid, name, email, phone, health_info, emergency_contact,
    // status, photo_path, online_photo_path, join_date, expiry_date, shift, created_at.
    Row toRow() const;
    Member copyWith(const Changes &changes) const;

    friend bool operator==(const Member &, const Member &) = default;
};

} // namespace trelvo

#pragma once

#include "data/Row.h"
#include "data/Timestamp.h"

#include <optional>

namespace trelvo {

// A row of `attendance`: one check-in.
struct Attendance
{
    QString id;
    std::optional<QString> user_id;
    QString member_id;
    Timestamp check_in;
    std::optional<Timestamp> check_out;
    Timestamp created_at;

    static Attendance fromRow(const Row &row);
    // id, user_id, member_id, check_in, check_out, created_at.
    Row toRow() const;

    friend bool operator==(const Attendance &, const Attendance &) = default;
};

} // namespace trelvo

#pragma once

#include "data/Row.h"
#include "data/Timestamp.h"

#include <optional>

namespace trelvo {

// A row of `users`; written only (one row per sign-in). Its `password`
// column stays empty: no password verifier is kept on a desk.
struct AppUser
{
    QString id;
    QString name;
    QString email;
    QString role;
    std::optional<QString> photo;
    Timestamp created_at;
    Timestamp updated_at;

    // All seven fields in the order above.
    Row toRow() const;

    friend bool operator==(const AppUser &, const AppUser &) = default;
};

} // namespace trelvo

#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

namespace trelvo {

// The two sign-in preferences: `isLoggedIn` and `userId`. Reads and writes go
// to the preference store off the UI thread.
class SessionStore
{
public:
    static QCoro::Task<bool> isLoggedIn();
    static QCoro::Task<std::optional<QString>> userId();
    static QCoro::Task<void> setLoggedIn();
    static QCoro::Task<void> setUserId(QString id);
    static QCoro::Task<void> clear();

    static constexpr const char *kLoggedInKey = "isLoggedIn";
    static constexpr const char *kUserIdKey = "userId";
};

} // namespace trelvo

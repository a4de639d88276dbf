/*
 * Keeps the signed-in flag and the user id in QSettings. Each operation hands a lambda to
 * runPreferenceTask and awaits its future, so the caller resumes after the store was read or
 * written. The two values are written by separate calls but removed together by clear().
 */
#include "auth/SessionStore.h"

#include "settings/PreferenceTasks.h"

#include <QCoroFuture>
#include <QSettings>

namespace trelvo {

// Each operation is a plain function returning the future's task, so no lambda
// sits inside a co_await expression (GCC 12 destroys such temporaries twice).

QCoro::Task<bool> SessionStore::isLoggedIn()
{
    auto future =
        runPreferenceTask([] { return QSettings().value(QLatin1String(kLoggedInKey), false).toBool(); });
    co_return co_await future;
}

QCoro::Task<std::optional<QString>> SessionStore::userId()
{
    auto future = runPreferenceTask([] { return QSettings().value(QLatin1String(kUserIdKey)); });
    const QVariant value = co_await future;
    // A missing key and an empty text both become nullopt, so a returned id is never empty.
    if (!value.isValid() || value.toString().isEmpty())
        co_return std::nullopt;
    co_return value.toString();
}

QCoro::Task<void> SessionStore::setLoggedIn()
{
    auto future = runPreferenceTask([] {
        QSettings settings;
        settings.setValue(QLatin1String(kLoggedInKey), true);
        settings.sync();
    });
    co_await future;
}

QCoro::Task<void> SessionStore::setUserId(QString id)
{
    // The id is captured by value because the lambda runs on another thread.
    auto future = runPreferenceTask([id] {
        QSettings settings;
        settings.setValue(QLatin1String(kUserIdKey), id);
        settings.sync();
    });
    co_await future;
}

QCoro::Task<void> SessionStore::clear()
{
    auto future = runPreferenceTask([] {
        QSettings settings;
        settings.remove(QLatin1String(kLoggedInKey));
        settings.remove(QLatin1String(kUserIdKey));
        settings.sync();
    });
    co_await future;
}

} // namespace trelvo

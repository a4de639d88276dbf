#include "auth/SessionStore.h"

#include <QCoroFuture>
#include <QSettings>
#include <QtConcurrent>

namespace trelvo {

QCoro::Task<bool> SessionStore::isLoggedIn()
{
    co_return co_await QtConcurrent::run(
        [] { return QSettings().value(QLatin1String(kLoggedInKey), false).toBool(); });
}

QCoro::Task<std::optional<QString>> SessionStore::userId()
{
    const QVariant value =
        co_await QtConcurrent::run([] { return QSettings().value(QLatin1String(kUserIdKey)); });
    if (!value.isValid() || value.toString().isEmpty())
        co_return std::nullopt;
    co_return value.toString();
}

QCoro::Task<void> SessionStore::setLoggedIn()
{
    co_await QtConcurrent::run([] {
        QSettings settings;
        settings.setValue(QLatin1String(kLoggedInKey), true);
        settings.sync();
    });
}

QCoro::Task<void> SessionStore::setUserId(QString id)
{
    co_await QtConcurrent::run([id] {
        QSettings settings;
        settings.setValue(QLatin1String(kUserIdKey), id);
        settings.sync();
    });
}

QCoro::Task<void> SessionStore::clear()
{
    co_await QtConcurrent::run([] {
        QSettings settings;
        settings.remove(QLatin1String(kLoggedInKey));
        settings.remove(QLatin1String(kUserIdKey));
        settings.sync();
    });
}

} // namespace trelvo

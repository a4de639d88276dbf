#include "sync/SyncPreferences.h"

#include "auth/SessionStore.h"
#include "settings/AppSettings.h"
#include "settings/PreferenceTasks.h"

#include <QCoroFuture>
#include <QSettings>

#include <memory>

namespace trelvo {

namespace {

std::unique_ptr<QSettings> openStore(const QString &file)
{
    if (file.isEmpty())
        return std::make_unique<QSettings>();
    return std::make_unique<QSettings>(file, QSettings::IniFormat);
}

// Plain functions return the futures, so no lambda sits inside a co_await
// expression (GCC 12 destroys such temporaries twice).
QFuture<QVariant> readValue(const QString &file, const QString &key)
{
    return runPreferenceTask([file, key] { return openStore(file)->value(key); });
}

QFuture<void> writeValue(const QString &file, const QString &key, const QVariant &value)
{
    return runPreferenceTask([file, key, value] {
        auto store = openStore(file);
        if (value.isValid())
            store->setValue(key, value);
        else
            store->remove(key);
        store->sync();
    });
}

} // namespace

QCoro::Task<QVariant> SyncPreferences::value(QString key) const
{
    auto future = readValue(m_file, key);
    co_return co_await future;
}

QCoro::Task<void> SyncPreferences::setValue(QString key, QVariant value) const
{
    auto future = writeValue(m_file, key, value);
    co_await future;
}

QCoro::Task<void> SyncPreferences::remove(QString key) const
{
    auto future = writeValue(m_file, key, QVariant());
    co_await future;
}

QCoro::Task<bool> SyncPreferences::syncEnabled() const
{
    const QVariant stored = co_await value(QString::fromLatin1(AppSettings::syncEnabledKey));
    co_return !stored.isValid() || stored.toBool();
}

QCoro::Task<std::optional<QString>> SyncPreferences::userId() const
{
    const QVariant stored = co_await value(QString::fromLatin1(SessionStore::kUserIdKey));
    if (!stored.isValid() || stored.toString().isEmpty())
        co_return std::nullopt;
    co_return stored.toString();
}

QCoro::Task<QString> SyncPreferences::lastSyncAt() const
{
    const QVariant stored = co_await value(QString::fromLatin1(kLastSyncAtKey));
    co_return stored.isValid() ? stored.toString() : QString();
}

QCoro::Task<void> SyncPreferences::setLastSyncAt(QString text) const
{
    co_await setValue(QString::fromLatin1(kLastSyncAtKey), QVariant(text));
}

} // namespace trelvo

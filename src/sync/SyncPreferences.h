#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <QVariant>

#include <optional>

namespace trelvo {

// The preference keys the sync service reads and writes, in one preference
// store: the application's own, or a file of the caller's choice (so a test
// can hold several PCs in one process). Every access runs on the preference
// thread, never on the caller's.
class SyncPreferences
{
public:
    static constexpr const char *kLastSyncAtKey = "last_sync_at";

    // An empty path means the application's preference store.
    explicit SyncPreferences(QString file = {}) : m_file(std::move(file)) {}

    QString file() const { return m_file; }

    // `isSyncEnabled`: true when absent.
    QCoro::Task<bool> syncEnabled() const;
    // `userId`: none when absent or empty.
    QCoro::Task<std::optional<QString>> userId() const;
    // `last_sync_at` as stored; empty when absent.
    QCoro::Task<QString> lastSyncAt() const;
    QCoro::Task<void> setLastSyncAt(QString value) const;

    // Any key (tests, and the settings of a test PC).
    QCoro::Task<QVariant> value(QString key) const;
    QCoro::Task<void> setValue(QString key, QVariant value) const;
    QCoro::Task<void> remove(QString key) const;

private:
    QString m_file;
};

} // namespace trelvo

#pragma once

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QQmlEngine>
#include <QSet>
#include <QVariantList>

namespace trelvo {

class DataChanges;
class SyncService;

// Whether the local data has reached the backend, for the header badge and
// the settings screen: the rows still waiting for upload (counted off the
// partial indexes of dirty rows), the last successful run, the last failure
// and the downloaded rows skipped as unreadable. Recounted after every run and after each local write, for
// the tables the write touched; nothing polls.
class SyncHealth : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    // "synced", "syncing", "offline" or "failing".
    Q_PROPERTY(QString state READ state NOTIFY changed)
    Q_PROPERTY(int pendingChanges READ pendingChanges NOTIFY changed)
    // [{table, count}] for the tables with changes waiting, in upload order.
    Q_PROPERTY(QVariantList pendingByTable READ pendingByTable NOTIFY changed)
    // Invalid when no run has succeeded on this PC.
    Q_PROPERTY(QDateTime lastSuccessAt READ lastSuccessAt NOTIFY changed)
    Q_PROPERTY(QString lastError READ lastError NOTIFY changed)
    Q_PROPERTY(QDateTime lastErrorAt READ lastErrorAt NOTIFY changed)
    // Rows from the server left out because they could not be read.
    Q_PROPERTY(int skippedRows READ skippedRows NOTIFY changed)

public:
    static constexpr const char *kLastSuccessKey = "sync_last_success_at";
    static constexpr const char *kLastErrorKey = "sync_last_error";
    static constexpr const char *kLastErrorAtKey = "sync_last_error_at";

    static SyncHealth &instance();
    static SyncHealth *create(QQmlEngine *, QJSEngine *);

    SyncHealth(SyncService &service, DataChanges &changes, QObject *parent = nullptr);

    QString state() const;
    int pendingChanges() const;
    QVariantList pendingByTable() const;
    QDateTime lastSuccessAt() const { return m_lastSuccessAt; }
    QString lastError() const { return m_lastError; }
    QDateTime lastErrorAt() const { return m_lastErrorAt; }
    int skippedRows() const { return m_skippedRows; }

    // Reads the stored run times and counts every table again.
    QCoro::Task<void> refresh();

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<void> recount(QStringList tables);
    QCoro::Task<void> loadStored();
    QCoro::Task<void> recordRun(QString error);
    QCoro::Task<void> countSkipped();
    void scheduleRecount(const QString &table);

    SyncService &m_service;
    QHash<QString, qint64> m_pending;
    QSet<QString> m_toRecount;
    bool m_recountQueued = false;
    QDateTime m_lastSuccessAt;
    QString m_lastError;
    QDateTime m_lastErrorAt;
    int m_skippedRows = 0;
};

} // namespace trelvo

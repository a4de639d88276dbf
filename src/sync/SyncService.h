#pragma once

#include "platform/Connectivity.h"
#include "sync/DownloadBatch.h"
#include "sync/DownloadCursor.h"
#include "sync/PhotoSync.h"
#include "sync/RowJson.h"
#include "sync/SkippedRows.h"
#include "sync/SyncPreferences.h"
#include "sync/UploadRefusals.h"

#include <QCoro/QCoroQmlTask>
#include <QCoro/QCoroTask>
#include <QHash>
#include <QJsonArray>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>

#include <memory>
#include <optional>

namespace trelvo {

class CloudClient;
class DataChanges;
class LocalDatabase;
struct DirtyMark;

// What one sync service works with. The process-wide instance uses the
// defaults; a test builds several services ("PCs") with their own parts.
struct SyncSetup
{
    LocalDatabase *database = nullptr; // nullptr: LocalDatabase::instance()
    CloudClient *cloud = nullptr;      // nullptr: CloudClient::instance()
    QString preferencesFile;           // empty: the application's preference store
    QString photoFolder;               // empty: photofolder::root()
};

// Keeps the local database and the backend in step. A run uploads every dirty
// row of the signed-in account, table by table, then downloads and merges the
// rows changed on the backend since the stored cursor. Runs are started by
// local writes, by the PC coming online and by the settings screen; one at a
// time (a run asked for during another is dropped).
class SyncService : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool isOnline READ isOnline NOTIFY isOnlineChanged)
    Q_PROPERTY(bool isSyncing READ isSyncing NOTIFY isSyncingChanged)
    // How far the download of the run under way has come: tables finished
    // (of tablesTotal) and rows merged.
    Q_PROPERTY(int tablesDone READ tablesDone NOTIFY progressChanged)
    Q_PROPERTY(int tablesTotal READ tablesTotal CONSTANT)
    Q_PROPERTY(qint64 rowsDone READ rowsDone NOTIFY progressChanged)

public:
    // Rows per upload request; each accepted batch is cleared on its own.
    static constexpr qsizetype kUploadBatchSize = 500;
    // Rows per download request; the backend returns at most this many.
    static constexpr qsizetype kDownloadPageSize = 1000;
    // Bytes of one download answer at most. A page of a gym's rows is well
    // under a megabyte; a larger answer is asked for again in fewer rows, and
    // a row that alone is larger is skipped.
    static constexpr qint64 kMaxPageBytes = 16 * 1024 * 1024;

    // The process-wide service, following local writes from its creation.
    static SyncService &instance();
    static SyncService *create(QQmlEngine *, QJSEngine *);

    explicit SyncService(SyncSetup setup, QObject *parent = nullptr);
    ~SyncService() override;

    // Why a run moved nothing, or that it ran.
    enum class RunResult
    {
        Ran,
        Disabled,
        AlreadyRunning,
        Offline,
        SignedOut
    };
    Q_ENUM(RunResult)

    // One run: completes when it has ended or was skipped (sync disabled for
    // an automatic run, another run under way, offline, signed out); throws
    // the error that stopped it.
    QCoro::Task<void> run(bool fullSync = false);
    QCoro::Task<RunResult> runWithResult(bool fullSync = false);
    // The settings screen's manual run; the promise resolves with
    // {status, error}: status "done" when a run ran to its end, "busy",
    // "offline", "signedOut" or "disabled" when none ran, "failed" with the
    // error's text.
    Q_INVOKABLE QCoro::QmlTask syncNow(bool fullSync);
    // The `isSyncEnabled` switch: the promise resolves with the stored value
    // (true when absent), or once it is stored.
    Q_INVOKABLE QCoro::QmlTask readSyncEnabled();
    Q_INVOKABLE QCoro::QmlTask storeSyncEnabled(bool enabled);
    // Starts an incremental run without waiting; its outcome is only logged.
    void requestRun();
    // The same with a full run (after the data was replaced).
    void requestFullRun();
    // After a sign-in stored the user id: an incremental run without waiting,
    // so a fresh PC pulls the account's rows at once. A run already under way
    // (it may have read the preferences before the id was stored) is followed
    // by one more instead of swallowing the request.
    void runAfterSignIn();

    // Sets isOnline from a first check of the monitor, then follows its
    // reports: the step from offline to online starts a run. Completes after
    // the first check. Without an argument the platform's monitor is used.
    QCoro::Task<void> startWatching();
    QCoro::Task<void> startWatching(Connectivity &monitor);
    // Every committed local write starts an incremental run.
    void followLocalWrites(DataChanges &changes);

    // While paused (the database is being replaced), runs are dropped as if
    // one were under way. Completes once the run under way has ended.
    QCoro::Task<void> pause();
    void resume() { m_paused = false; }

    bool isOnline() const { return m_online; }
    void setOnline(bool online);
    bool isSyncing() const { return m_syncing; }
    int tablesDone() const { return m_tablesDone; }
    int tablesTotal() const;
    qint64 rowsDone() const { return m_rowsDone; }
    // Completes once no run (nor a skipped one still deciding) is under way.
    QCoro::Task<void> waitForIdle();

    // How far before the stored cursor incremental downloads start (tests).
    void setSafetyOverlap(std::chrono::milliseconds overlap) { m_overlap = overlap; }
    // Rows merged in one transaction at most (tests: 1 for a commit per page).
    void setMergeBatchRows(qsizetype rows) { m_batchRows = rows; }
    // Bytes of one download answer at most (tests).
    void setMaxPageBytes(qint64 bytes) { m_maxPageBytes = bytes; }

    // How many downloaded rows of the signed-in account were skipped because
    // they could not be read and have not arrived readable since.
    QCoro::Task<qsizetype> skippedRowCount();

    SyncPreferences &preferences() { return m_preferences; }
    // The rows the backend refused and that wait unsent until edited.
    const UploadRefusals &refusals() const { return m_refusals; }
    PhotoSync &photos() { return m_photos; }
    LocalDatabase &database() { return m_database; }

Q_SIGNALS:
    void isOnlineChanged();
    void isSyncingChanged();
    void progressChanged();
    void idle();
    // A run that really ran has ended: error is empty on success.
    void runFinished(const QString &error);
    // A run has ended (well or not) after writing downloaded rows into these
    // tables: lists read before it are out of date.
    void rowsDownloaded(const QStringList &tables);

private:
    QCoro::Task<RunResult> runSteps(bool fullSync);
    QCoro::Task<void> uploadPhase();
    QCoro::Task<void> uploadTable(QString table, QString userId);
    // Uploads the rows in batches, adding the ones the backend refused to
    // `refused` (kept there when a later batch fails).
    QCoro::Task<void> uploadRows(QString table, QString userId, QList<Row> rows, QList<RefusedRow> *refused);
    // Sends one batch; when the backend refuses a row's values, halves the
    // batch until each refused row stands alone, and returns those rows.
    QCoro::Task<QList<RefusedRow>> sendBatch(QString table, QJsonArray body, QStringList columns,
                                             QList<DirtyMark> marks);
    QCoro::Task<void> loadRefusals(bool fullSync);
    QCoro::Task<QString> downloadPhase(bool fullSync);
    QCoro::Task<void> downloadTable(QString table, QString userId, bool fullSync,
                                    std::optional<ResumePoint> resume, DownloadCursor *cursor);
    QCoro::Task<void> mergeBatch(QString userId, LocalColumns columns, DownloadBatch *batch,
                                 DownloadCursor *cursor);
    QCoro::Task<void> clearResumePoints();
    // Logs a downloaded row left out and keeps it in the skipped rows.
    void skipUnreadable(const QString &table, const QString &id, const QString &reason);
    // Takes the rows of a page out of the skipped rows: a later version came.
    void forgetSkipped(const QString &table, const QJsonArray &page);
    QCoro::Task<void> loadSkipped(QString account);
    QCoro::Task<void> saveSkipped();
    void setProgress(int tablesDone, qint64 rowsDone);
    QCoro::Task<LocalColumns> localColumns(QString table);
    void onConnectivity(const ConnectivityReport &report);
    void setSyncing(bool syncing);
    void runStarted() { ++m_activeRuns; }
    void runEnded();

    LocalDatabase &m_database;
    CloudClient &m_cloud;
    SyncPreferences m_preferences;
    PhotoSync m_photos;
    std::chrono::milliseconds m_overlap = DownloadCursor::kSafetyOverlap;
    qsizetype m_batchRows = DownloadBatch::kMaxRows;
    qint64 m_maxPageBytes = kMaxPageBytes;
    SkippedRows m_skipped;
    QString m_skippedAccount; // whose rows m_skipped holds; empty: not loaded
    bool m_skippedChanged = false;
    bool m_online = false;
    bool m_paused = false;
    QStringList m_downloadedTables;
    bool m_syncing = false;
    int m_tablesDone = 0;
    qint64 m_rowsDone = 0;
    int m_activeRuns = 0;
    bool m_writeRunPending = false;
    bool m_runAgain = false;
    QHash<QString, LocalColumns> m_columns;
    UploadRefusals m_refusals;
    bool m_refusalsLoaded = false;
    std::unique_ptr<Connectivity> m_ownMonitor;
    QPointer<Connectivity> m_monitor;
};

} // namespace trelvo

#include "sync/SyncService.h"

#include "cloud/CloudClient.h"
#include "data/DataChanges.h"
#include "data/LocalDatabase.h"
#include "settings/AppSettings.h"
#include "sync/FailureText.h"
#include "sync/SyncLog.h"
#include "sync/SyncTables.h"

#include <QCoroSignal>

#include <exception>
#include <utility>

namespace trelvo {

SyncService &SyncService::instance()
{
    static SyncService *service = [] {
        auto *created = new SyncService(SyncSetup{});
        created->followLocalWrites(DataChanges::instance());
        return created;
    }();
    return *service;
}

SyncService *SyncService::create(QQmlEngine *, QJSEngine *)
{
    SyncService *service = &instance();
    QJSEngine::setObjectOwnership(service, QJSEngine::CppOwnership);
    return service;
}

SyncService::SyncService(SyncSetup setup, QObject *parent)
    : QObject(parent), m_database(setup.database ? *setup.database : LocalDatabase::instance()),
      m_cloud(setup.cloud ? *setup.cloud : CloudClient::instance()), m_preferences(setup.preferencesFile),
      m_photos(m_database, m_cloud, setup.photoFolder)
{
}

SyncService::~SyncService() = default;

void SyncService::setOnline(bool online)
{
    if (m_online == online)
        return;
    m_online = online;
    Q_EMIT isOnlineChanged();
}

int SyncService::tablesTotal() const
{
    return int(synctables::all().size());
}

void SyncService::setSyncing(bool syncing)
{
    if (m_syncing == syncing)
        return;
    m_syncing = syncing;
    Q_EMIT isSyncingChanged();
}

void SyncService::runEnded()
{
    if (--m_activeRuns > 0)
        return;
    QMetaObject::invokeMethod(this, &SyncService::idle, Qt::QueuedConnection);
    if (m_runAgain) {
        m_runAgain = false;
        QMetaObject::invokeMethod(
            this, [this] { requestRun(); }, Qt::QueuedConnection);
    }
}

QCoro::Task<void> SyncService::pause()
{
    m_paused = true;
    co_await waitForIdle();
}

QCoro::Task<void> SyncService::waitForIdle()
{
    while (m_activeRuns > 0)
        co_await qCoro(this, &SyncService::idle);
}

// ------------------------------------------------------------------ triggers

void SyncService::requestRun()
{
    [](SyncService *self) -> QCoro::Task<void> {
        try {
            co_await self->run(false);
        } catch (...) {
            // The run has logged "Sync failed: ..."; a write never sees it.
        }
    }(this);
}

void SyncService::requestFullRun()
{
    [](SyncService *self) -> QCoro::Task<void> {
        try {
            co_await self->run(true);
        } catch (...) {
            // Logged by the run.
        }
    }(this);
}

void SyncService::runAfterSignIn()
{
    if (m_activeRuns > 0) {
        m_runAgain = true;
        return;
    }
    requestRun();
}

QCoro::QmlTask SyncService::syncNow(bool fullSync)
{
    return [](SyncService *self, bool full) -> QCoro::Task<QVariant> {
        QString status;
        QString failure;
        try {
            switch (co_await self->runWithResult(full)) {
            case RunResult::Ran:
                status = QStringLiteral("done");
                break;
            case RunResult::Disabled:
                status = QStringLiteral("disabled");
                break;
            case RunResult::AlreadyRunning:
                status = QStringLiteral("busy");
                break;
            case RunResult::Offline:
                status = QStringLiteral("offline");
                break;
            case RunResult::SignedOut:
                status = QStringLiteral("signedOut");
                break;
            }
        } catch (const std::exception &e) {
            status = QStringLiteral("failed");
            failure = errorText(e);
        }
        co_return QVariantMap{{QStringLiteral("status"), status}, {QStringLiteral("error"), failure}};
    }(this, fullSync);
}

QCoro::QmlTask SyncService::readSyncEnabled()
{
    return [](SyncService *self) -> QCoro::Task<QVariant> {
        co_return QVariant(co_await self->m_preferences.syncEnabled());
    }(this);
}

QCoro::QmlTask SyncService::storeSyncEnabled(bool enabled)
{
    return [](SyncService *self, bool on) -> QCoro::Task<QVariant> {
        co_await self->m_preferences.setValue(QString::fromLatin1(AppSettings::syncEnabledKey), on);
        co_return QVariant(on);
    }(this, enabled);
}

void SyncService::followLocalWrites(DataChanges &changes)
{
    // A write announces each table it touched; one run serves them all.
    connect(&changes, &DataChanges::changed, this, [this] {
        if (m_writeRunPending)
            return;
        m_writeRunPending = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                m_writeRunPending = false;
                requestRun();
            },
            Qt::QueuedConnection);
    });
}

QCoro::Task<void> SyncService::startWatching()
{
    if (!m_ownMonitor)
        m_ownMonitor = std::make_unique<SystemConnectivity>();
    co_await startWatching(*m_ownMonitor);
}

QCoro::Task<void> SyncService::startWatching(Connectivity &monitor)
{
    if (m_monitor)
        disconnect(m_monitor, nullptr, this, nullptr);
    m_monitor = &monitor;
    const ConnectivityReport report = co_await monitor.check();
    setOnline(trelvo::isOnline(report));
    connect(&monitor, &Connectivity::changed, this, &SyncService::onConnectivity);
}

void SyncService::onConnectivity(const ConnectivityReport &report)
{
    const bool wasOnline = m_online;
    setOnline(trelvo::isOnline(report));
    if (!m_online || wasOnline)
        return;
    synclog::line(QStringLiteral("Device is online. Triggering sync..."));
    [](SyncService *self) -> QCoro::Task<void> {
        bool failed = false;
        QString failure;
        try {
            co_await self->run(false);
        } catch (const std::exception &e) {
            failed = true;
            failure = errorText(e);
        }
        if (failed)
            synclog::line(QStringLiteral("Auto-sync failed: ") + failure);
    }(this);
}

// ---------------------------------------------------------------------- run

QCoro::Task<void> SyncService::run(bool fullSync)
{
    co_await runWithResult(fullSync);
}

QCoro::Task<SyncService::RunResult> SyncService::runWithResult(bool fullSync)
{
    runStarted();
    std::exception_ptr error;
    RunResult result = RunResult::Ran;
    try {
        result = co_await runSteps(fullSync);
    } catch (...) {
        error = std::current_exception();
    }
    runEnded();
    if (error)
        std::rethrow_exception(error);
    co_return result;
}

QCoro::Task<SyncService::RunResult> SyncService::runSteps(bool fullSync)
{
    const bool enabled = co_await m_preferences.syncEnabled();
    if (!enabled && !fullSync) {
        synclog::line(QStringLiteral("Sync is disabled. Skipping auto-sync."));
        co_return RunResult::Disabled;
    }
    const bool signedIn = (co_await m_preferences.userId()).has_value();
    // No wait between these checks and setting the flag: two runs can never
    // both pass them.
    if (m_syncing || m_paused)
        co_return RunResult::AlreadyRunning;
    if (!m_online)
        co_return RunResult::Offline;
    setSyncing(true);
    m_downloadedTables.clear();
    synclog::line(QStringLiteral("Starting sync... (Full sync: %1)")
                      .arg(fullSync ? QStringLiteral("true") : QStringLiteral("false")));
    std::exception_ptr error;
    try {
        co_await loadRefusals(fullSync);
        co_await uploadPhase();
        const QString cursor = co_await downloadPhase(fullSync);
        // Cleared first: stopped in between, the next run downloads again
        // from the older cursor rather than skip the overlap.
        co_await clearResumePoints();
        co_await m_preferences.setLastSyncAt(cursor);
        // Everything else went through; the rows the backend refused are
        // reported by every run until they are mended.
        if (signedIn && !m_refusals.isEmpty())
            throw AppError(m_refusals.summary());
    } catch (...) {
        error = std::current_exception();
    }
    // Pages merged before a failure are committed: announce them either way.
    const QStringList downloaded = std::exchange(m_downloadedTables, {});
    if (error) {
        const QString text = failureText(error);
        synclog::line(QStringLiteral("Sync failed: ") + text);
        setSyncing(false);
        if (!downloaded.isEmpty())
            Q_EMIT rowsDownloaded(downloaded);
        Q_EMIT runFinished(text.isEmpty() ? QStringLiteral("Unknown error") : text);
        std::rethrow_exception(error);
    }
    synclog::line(QStringLiteral("Sync completed successfully."));
    setSyncing(false);
    if (!downloaded.isEmpty())
        Q_EMIT rowsDownloaded(downloaded);
    // Signed out, the run goes through its steps but moves nothing.
    if (!signedIn)
        co_return RunResult::SignedOut;
    Q_EMIT runFinished(QString());
    co_return RunResult::Ran;
}

} // namespace trelvo

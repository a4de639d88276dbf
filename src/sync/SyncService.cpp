#include "sync/SyncService.h"

#include "cloud/CloudClient.h"
#include "data/DataChanges.h"
#include "data/LocalDatabase.h"
#include "data/TrackedWrites.h"
#include "settings/AppSettings.h"
#include "sync/DownloadBatch.h"
#include "sync/RowMerge.h"
#include "sync/SyncLog.h"
#include "sync/SyncTables.h"

#include <QCoroSignal>
#include <QJsonArray>

#include <exception>
#include <utility>

namespace trelvo {

namespace {

// A value inside a PostgREST logic tree, double-quoted so that commas,
// parentheses and dots in it keep their meaning as text.
QString treeValue(QString value)
{
    value.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    value.replace(QLatin1Char('"'), QLatin1String("\\\""));
    return QLatin1Char('"') + value + QLatin1Char('"');
}

QString failureText(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return errorText(e);
    } catch (...) {
        return QStringLiteral("Unknown error");
    }
}

} // namespace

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
      m_photos(m_database, m_cloud, setup.documentsFolder)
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

// ------------------------------------------------------------------- upload

QCoro::Task<void> SyncService::uploadPhase()
{
    const std::optional<QString> userId = co_await m_preferences.userId();
    if (!userId)
        co_return;
    for (const QString &table : synctables::all())
        co_await uploadTable(table, *userId);
}

QCoro::Task<void> SyncService::loadRefusals(bool fullSync)
{
    const QString key = QString::fromLatin1(UploadRefusals::kPreferenceKey);
    if (fullSync) {
        // A full run sends every refused row once more.
        m_refusals.clear();
        m_refusalsLoaded = true;
        co_await m_preferences.remove(key);
        co_return;
    }
    if (m_refusalsLoaded)
        co_return;
    const QVariant stored = co_await m_preferences.value(key);
    m_refusals = UploadRefusals::fromJson(stored.toByteArray());
    m_refusalsLoaded = true;
}

QCoro::Task<void> SyncService::uploadTable(QString table, QString userId)
{
    // "dirty = 1" as written, so the partial index of dirty rows serves it.
    const QString dirty = QStringLiteral("dirty = 1 AND %1 = ?").arg(synctables::ownerColumn(table));
    const QList<RefusedRow> before = m_refusals.rowsOf(table);
    // Rows refused before and unchanged since stay where they are, unsent.
    QList<RefusedRow> refused;
    qint64 seen = 0;
    qsizetype keptBack = 0;
    std::exception_ptr error;
    try {
        // How many go up: the dirty rows, less those refused before and
        // unchanged since (few, read by id).
        QueryOptions counting;
        counting.columns = {QStringLiteral("COUNT(*)")};
        counting.where = dirty;
        counting.args = {userId};
        const QList<Row> counted = co_await m_database.query(table, counting);
        qint64 sending = counted.isEmpty() ? 0 : counted.first().values().first().toLongLong();
        for (const RefusedRow &known : before) {
            QueryOptions one;
            one.columns = {QStringLiteral("id"), QStringLiteral("updated_at")};
            one.where = dirty + QStringLiteral(" AND id = ?");
            one.args = {userId, known.id};
            const QList<Row> found = co_await m_database.query(table, one);
            if (!found.isEmpty() && m_refusals.find(table, known.id, found.first().value(u"updated_at")))
                --sending;
        }
        if (sending > 0)
            synclog::line(QStringLiteral("Uploading %1 changes for table %2").arg(sending).arg(table));
        QString afterId;
        for (bool first = true;; first = false) {
            // One batch read at a time, in id order off that index, so the
            // rows held do not grow with the table.
            QueryOptions options;
            options.where = first ? dirty : dirty + QStringLiteral(" AND id > ?");
            options.args = {userId};
            if (!first)
                options.args.append(afterId);
            options.orderBy = QStringLiteral("id");
            options.limit = kUploadBatchSize;
            const QList<Row> batch = co_await m_database.query(table, options);
            if (batch.isEmpty())
                break;
            seen += batch.size();
            afterId = batch.last().value(u"id").toString();
            QList<Row> rows;
            for (const Row &row : batch) {
                if (auto known =
                        m_refusals.find(table, row.value(u"id").toString(), row.value(u"updated_at"))) {
                    refused.append(*known);
                    ++keptBack;
                } else {
                    rows.append(row);
                }
            }
            if (!rows.isEmpty())
                co_await uploadRows(table, userId, rows, &refused);
            if (batch.size() < kUploadBatchSize)
                break;
        }
    } catch (...) {
        error = std::current_exception();
    }
    if (seen == 0)
        synclog::line(QStringLiteral("No changes to upload for table ") + table);
    if (keptBack > 0)
        synclog::line(QStringLiteral("Not sending %1 changes for table %2: refused by the server before")
                          .arg(keptBack)
                          .arg(table));
    if (error) {
        // The rows after the failure were not read: their refusals still hold.
        for (const RefusedRow &row : before) {
            if (!refused.contains(row))
                refused.append(row);
        }
    }
    if (refused != before) {
        m_refusals.replaceTable(table, refused);
        co_await m_preferences.setValue(QString::fromLatin1(UploadRefusals::kPreferenceKey),
                                        m_refusals.toJson());
    }
    if (error) {
        synclog::line(QStringLiteral("Error uploading ") + table + QStringLiteral(": ") + failureText(error));
        std::rethrow_exception(error);
    }
}

QCoro::Task<void> SyncService::uploadRows(QString table, QString userId, QList<Row> rows,
                                          QList<RefusedRow> *refused)
{
    const bool withPhotos = synctables::hasPhotos(table);
    TrackedWrites writes(m_database);
    for (qsizetype start = 0; start < rows.size(); start += kUploadBatchSize) {
        const qsizetype end = std::min(rows.size(), start + kUploadBatchSize);
        QJsonArray body;
        QStringList columns;
        QList<DirtyMark> marks;
        marks.reserve(end - start);
        for (qsizetype i = start; i < end; ++i) {
            const Row &row = rows.at(i);
            Row form = row.without(rowjson::localOnlyColumns());
            if (withPhotos)
                form = co_await m_photos.uploadPhoto(table, form, userId);
            const QJsonObject json = rowjson::uploadForm(form);
            for (auto it = json.begin(); it != json.end(); ++it) {
                if (!columns.contains(it.key()))
                    columns.append(it.key());
            }
            body.append(json);
            marks.append({row.value(u"id").toString(), row.value(u"updated_at")});
        }
        const QList<RefusedRow> refusedHere = co_await sendBatch(table, body, columns, marks);
        for (const RefusedRow &row : refusedHere) {
            synclog::line(QStringLiteral("Row refused by the server: table %1, id %2: %3")
                              .arg(table, row.id, row.reason));
            marks.removeIf([&row](const DirtyMark &mark) { return mark.id == row.id; });
        }
        refused->append(refusedHere);
        // Rows edited since they were read keep their mark for the next run;
        // refused rows keep theirs until they are mended.
        co_await writes.clearDirty(table, marks);
    }
}

QCoro::Task<QList<RefusedRow>> SyncService::sendBatch(QString table, QJsonArray body, QStringList columns,
                                                      QList<DirtyMark> marks)
{
    QString reason;
    try {
        co_await m_cloud.upsert(table, body, columns);
        co_return QList<RefusedRow>();
    } catch (const CloudError &e) {
        if (!UploadRefusals::isRowRefusal(e))
            throw;
        reason = e.message();
    }
    if (body.size() == 1) {
        const RefusedRow alone{table, marks.first().id, marks.first().updated_at, reason};
        co_return QList<RefusedRow>{alone};
    }
    // Halves until the refused rows stand alone: a few more requests for
    // each refused row, none for a batch that goes through.
    const qsizetype half = body.size() / 2;
    QJsonArray firstRows;
    QJsonArray lastRows;
    for (qsizetype i = 0; i < body.size(); ++i)
        (i < half ? firstRows : lastRows).append(body.at(i));
    QList<RefusedRow> refused = co_await sendBatch(table, firstRows, columns, marks.mid(0, half));
    refused += co_await sendBatch(table, lastRows, columns, marks.mid(half));
    co_return refused;
}

// ----------------------------------------------------------------- download

QCoro::Task<QString> SyncService::downloadPhase(bool fullSync)
{
    const QString stored = co_await m_preferences.lastSyncAt();
    const std::optional<QString> userId = co_await m_preferences.userId();
    if (!userId)
        co_return stored;
    synclog::line(QStringLiteral("Starting download of changes..."));
    DownloadCursor cursor = DownloadCursor::fromStored(stored, *userId);
    auto readPoints = [account = *userId](SqlConnection &connection) {
        return resumepoints::read(connection, account);
    };
    const QHash<QString, ResumePoint> points = co_await m_database.run(std::move(readPoints));
    // A stopped full run goes on as one.
    bool full = fullSync;
    for (const ResumePoint &point : points)
        full = full || point.full;
    if (!points.isEmpty())
        synclog::line(QStringLiteral("Resuming the download of a run that stopped half-way"));
    setProgress(0, 0);
    std::exception_ptr error;
    try {
        for (const QString &table : synctables::all()) {
            const auto point = points.constFind(table);
            const std::optional<ResumePoint> resume =
                point == points.constEnd() ? std::nullopt : std::optional(*point);
            co_await downloadTable(table, *userId, full, resume, &cursor);
            setProgress(m_tablesDone + 1, m_rowsDone);
        }
    } catch (...) {
        error = std::current_exception();
    }
    if (error) {
        synclog::line(QStringLiteral("Error downloading changes: ") + failureText(error));
        std::rethrow_exception(error);
    }
    co_return cursor.toStored(*userId);
}

QCoro::Task<void> SyncService::downloadTable(QString table, QString userId, bool fullSync,
                                             std::optional<ResumePoint> resume, DownloadCursor *cursor)
{
    const LocalColumns columns = co_await localColumns(table);
    const QString stamp = QString(rowjson::kServerStamp);
    DownloadBatch batch(m_batchRows);
    // Keyset pages in the server's stable order (stamp, id): each page starts
    // after the last row of the one before, or of the stopped run.
    std::optional<QString> lowerBound = fullSync ? std::nullopt : cursor->lowerBound(table, m_overlap);
    QString afterStamp;
    QString afterId;
    if (resume) {
        batch.resumeFrom(*resume);
        afterStamp = resume->afterStamp;
        afterId = resume->afterId;
        if (const auto stamped = Timestamp::parse(resume->maxStamp))
            cursor->advance(table, resume->maxStamp, *stamped);
    }
    batch.setFull(fullSync);
    for (bool first = true;; first = false) {
        QList<QueryParam> params;
        params.append({QStringLiteral("select"), QStringLiteral("*")});
        if (!resume && first && lowerBound)
            params.append({stamp, QStringLiteral("gt.") + *lowerBound});
        if (resume || !first)
            params.append({QStringLiteral("or"), QStringLiteral("(%1.gt.%2,and(%1.eq.%2,id.gt.%3))")
                                                     .arg(stamp, treeValue(afterStamp), treeValue(afterId))});
        params.append({synctables::ownerColumn(table), QStringLiteral("eq.") + userId});
        params.append({QStringLiteral("order"), stamp + QStringLiteral(".asc,id.asc")});
        params.append({QStringLiteral("limit"), QString::number(kDownloadPageSize)});
        QJsonArray page = co_await m_cloud.select(table, params);
        if (page.isEmpty()) {
            if (first)
                synclog::line(QStringLiteral("No new changes from server for table ") + table);
            break;
        }
        synclog::line(QStringLiteral("Downloading %1 changes for table %2").arg(page.size()).arg(table));
        const PageSummary summary = checkDownloadedPage(page, columns);
        if (synctables::hasPhotos(table)) {
            QJsonArray withPhotos;
            for (const QJsonValue &row : std::as_const(page))
                withPhotos.append(co_await m_photos.downloadPhoto(table, row.toObject(), userId));
            page = withPhotos;
        }
        const bool last = page.size() < kDownloadPageSize;
        batch.add(std::move(page), summary);
        if (batch.isFull())
            co_await mergeBatch(userId, columns, &batch, cursor);
        if (last)
            break;
        afterStamp = summary.lastStampText;
        afterId = summary.lastId;
    }
    if (!batch.isEmpty())
        co_await mergeBatch(userId, columns, &batch, cursor);
}

QCoro::Task<void> SyncService::mergeBatch(QString userId, LocalColumns columns, DownloadBatch *batch,
                                          DownloadCursor *cursor)
{
    const QString &table = columns.table;
    // The batch stays in the caller's frame, untouched, until the job is done.
    auto merge = [batch, columns, userId](SqlConnection &connection) {
        return batch->merge(connection, columns, userId);
    };
    const MergeCounts counts = co_await m_database.transaction(std::move(merge));
    if (counts.inserted + counts.updated + counts.deleted > 0 && !m_downloadedTables.contains(table))
        m_downloadedTables.append(table);
    for (const QString &id : counts.skippedLockers)
        synclog::line(QStringLiteral("Skipped locker %1: name already used by another locker").arg(id));
    cursor->advance(table, batch->maxStampText(), batch->maxStamp());
    setProgress(m_tablesDone, m_rowsDone + batch->rows());
    batch->clearPages();
}

void SyncService::setProgress(int tablesDone, qint64 rowsDone)
{
    if (m_tablesDone == tablesDone && m_rowsDone == rowsDone)
        return;
    m_tablesDone = tablesDone;
    m_rowsDone = rowsDone;
    Q_EMIT progressChanged();
}

QCoro::Task<void> SyncService::clearResumePoints()
{
    auto clear = [](SqlConnection &connection) { resumepoints::clear(connection); };
    co_await m_database.transaction(std::move(clear));
}

QCoro::Task<LocalColumns> SyncService::localColumns(QString table)
{
    const auto known = m_columns.constFind(table);
    if (known != m_columns.constEnd())
        co_return *known;
    auto read = [table](SqlConnection &connection) { return LocalColumns::read(connection, table); };
    const LocalColumns columns = co_await m_database.run(std::move(read));
    m_columns.insert(table, columns);
    co_return columns;
}

} // namespace trelvo

#include "sync/SyncService.h"

#include "cloud/CloudClient.h"
#include "data/LocalDatabase.h"
#include "sync/DownloadBatch.h"
#include "sync/FailureText.h"
#include "sync/RowMerge.h"
#include "sync/SyncLog.h"
#include "sync/SyncTables.h"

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

void enlargeCache(SqlConnection &connection)
{
    connection.setLargeCache(true);
}

void shrinkCache(SqlConnection &connection)
{
    connection.setLargeCache(false);
}

} // namespace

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
    co_await m_database.run(&enlargeCache);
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
    co_await m_database.run(&shrinkCache);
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
        // The plain lower bound lets the server's (owner, stamp, id) index start
        // at the page; with the OR alone it scans every earlier row each time.
        if (resume || !first) {
            params.append({stamp, QStringLiteral("gte.") + afterStamp});
            params.append({QStringLiteral("or"), QStringLiteral("(%1.gt.%2,and(%1.eq.%2,id.gt.%3))")
                                                     .arg(stamp, treeValue(afterStamp), treeValue(afterId))});
        }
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

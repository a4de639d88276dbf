#include "sync/SyncService.h"

#include "cloud/CloudClient.h"
#include "data/LocalDatabase.h"
#include "sync/DownloadBatch.h"
#include "sync/FailureText.h"
#include "sync/RowMerge.h"
#include "sync/SyncLog.h"
#include "sync/SyncTables.h"

#include <QJsonArray>
#include <QJsonObject>

#include <algorithm>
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

// Where a page starts: after the last row of the page before (or of a
// stopped run), else after the cursor's lower bound, else at the start.
struct PageStart
{
    std::optional<QString> lowerBound;
    std::optional<std::pair<QString, QString>> after; // stamp, id
};

// The request of one page of a table's download: `limit` rows of the account
// from `start`, in the server's stable order (stamp, id).
QList<QueryParam> pageParams(const QString &table, const QString &userId, const QString &select,
                             const PageStart &start, qsizetype limit)
{
    const QString stamp = QString(rowjson::kServerStamp);
    QList<QueryParam> params;
    params.append({QStringLiteral("select"), select});
    if (start.after) {
        const auto &[afterStamp, afterId] = *start.after;
        // The plain lower bound lets the server's (owner, stamp, id) index start
        // at the page; with the OR alone it scans every earlier row each time.
        params.append({stamp, QStringLiteral("gte.") + afterStamp});
        params.append({QStringLiteral("or"), QStringLiteral("(%1.gt.%2,and(%1.eq.%2,id.gt.%3))")
                                                 .arg(stamp, treeValue(afterStamp), treeValue(afterId))});
    } else if (start.lowerBound) {
        params.append({stamp, QStringLiteral("gt.") + *start.lowerBound});
    }
    params.append({synctables::ownerColumn(table), QStringLiteral("eq.") + userId});
    params.append({QStringLiteral("order"), stamp + QStringLiteral(".asc,id.asc")});
    params.append({QStringLiteral("limit"), QString::number(limit)});
    return params;
}

// An id as the log shows it: one from the server may be of any length.
QString shownId(const QString &id)
{
    return id.size() > 64 ? id.left(64) + QStringLiteral("...") : id;
}

} // namespace

QCoro::Task<QString> SyncService::downloadPhase(bool fullSync)
{
    const QString stored = co_await m_preferences.lastSyncAt();
    const std::optional<QString> userId = co_await m_preferences.userId();
    if (!userId)
        co_return stored;
    synclog::line(QStringLiteral("Starting download of changes..."));
    co_await loadSkipped(*userId);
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
    // Rows met before a failure stay skipped: the download has moved past them.
    co_await saveSkipped();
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
    DownloadBatch batch(m_batchRows);
    // Keyset pages in the server's stable order (stamp, id): each page starts
    // after the last row of the one before, or of the stopped run.
    PageStart start;
    if (!fullSync)
        start.lowerBound = cursor->lowerBound(table, m_overlap);
    if (resume) {
        batch.resumeFrom(*resume);
        start.after = {resume->afterStamp, resume->afterId};
        if (const auto stamped = Timestamp::parse(resume->maxStamp))
            cursor->advance(table, resume->maxStamp, *stamped);
    }
    batch.setFull(fullSync);
    // Halved while a page's answer is too large, grown back after each page.
    qsizetype limit = kDownloadPageSize;
    bool any = false;
    for (;;) {
        const QList<QueryParam> params = pageParams(table, userId, QStringLiteral("*"), start, limit);
        QJsonArray page;
        bool tooLarge = false;
        try {
            page = co_await m_cloud.select(table, params, m_maxPageBytes);
        } catch (const CloudError &error) {
            if (error.code() != CloudClient::kAnswerTooLarge)
                throw;
            tooLarge = true;
        }
        if (tooLarge) {
            if (limit > 1) {
                limit /= 2;
                synclog::line(
                    QStringLiteral("A page of table %1 was larger than %2 bytes: asking for %3 rows")
                        .arg(table)
                        .arg(m_maxPageBytes)
                        .arg(limit));
                continue;
            }
            // One row alone is larger than a page may be: its place is read
            // without its values, and the download goes on after it.
            const QList<QueryParam> keyParams =
                pageParams(table, userId, QStringLiteral("id,") + rowjson::kServerStamp, start, 1);
            const QJsonArray key = co_await m_cloud.select(table, keyParams, m_maxPageBytes);
            if (key.isEmpty())
                break;
            const PageSummary summary = checkDownloadedPage(key, columns);
            skipUnreadable(
                table, summary.lastId,
                QStringLiteral("The row is larger than a page may be (%1 bytes)").arg(m_maxPageBytes));
            batch.add(QJsonArray(), summary);
            start.after = {summary.lastStampText, summary.lastId};
            limit = kDownloadPageSize;
            continue;
        }
        if (page.isEmpty()) {
            if (!any)
                synclog::line(QStringLiteral("No new changes from server for table ") + table);
            break;
        }
        any = true;
        // A page longer than asked for: the rows after the limit come again
        // with the next page, which starts after the last row kept.
        if (page.size() > limit) {
            synclog::line(QStringLiteral("The server sent %1 rows of table %2 for a page of %3: the rest is "
                                         "asked for again")
                              .arg(page.size())
                              .arg(table)
                              .arg(limit));
            while (page.size() > limit)
                page.removeLast();
        }
        synclog::line(QStringLiteral("Downloading %1 changes for table %2").arg(page.size()).arg(table));
        const PageSummary summary = checkDownloadedPage(page, columns);
        forgetSkipped(table, page);
        if (synctables::hasPhotos(table)) {
            QJsonArray withPhotos;
            for (const QJsonValue &row : std::as_const(page))
                withPhotos.append(co_await m_photos.downloadPhoto(table, row.toObject(), userId));
            page = withPhotos;
        }
        const bool last = summary.rows < limit;
        batch.add(std::move(page), summary);
        if (batch.isFull())
            co_await mergeBatch(userId, columns, &batch, cursor);
        if (last)
            break;
        start.after = {summary.lastStampText, summary.lastId};
        limit = std::min(limit * 2, kDownloadPageSize);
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
    for (const UnreadableRow &row : counts.unreadable)
        skipUnreadable(table, row.id, row.reason);
    cursor->advance(table, batch->maxStampText(), batch->maxStamp());
    setProgress(m_tablesDone, m_rowsDone + batch->rows());
    batch->clearPages();
}

void SyncService::skipUnreadable(const QString &table, const QString &id, const QString &reason)
{
    synclog::line(
        QStringLiteral("Skipped row %1 of table %2 from the server: %3").arg(shownId(id), table, reason));
    m_skipped.add(table, id);
    m_skippedChanged = true;
}

void SyncService::forgetSkipped(const QString &table, const QJsonArray &page)
{
    // A later version of a skipped row: the merge tells again if it reads.
    if (!m_skipped.hasTable(table))
        return;
    const QString id = QStringLiteral("id");
    for (const QJsonValue &row : page) {
        if (m_skipped.remove(table, row.toObject().value(id).toString()))
            m_skippedChanged = true;
    }
}

QCoro::Task<void> SyncService::loadSkipped(QString account)
{
    if (m_skippedAccount == account)
        co_return;
    const QVariant stored = co_await m_preferences.value(QString::fromLatin1(SkippedRows::kPreferenceKey));
    // Another caller may have loaded (and changed) it meanwhile.
    if (m_skippedAccount == account)
        co_return;
    m_skipped = SkippedRows::fromJson(stored.toByteArray(), account);
    m_skippedAccount = account;
    m_skippedChanged = false;
}

QCoro::Task<void> SyncService::saveSkipped()
{
    if (!m_skippedChanged || m_skippedAccount.isEmpty())
        co_return;
    m_skippedChanged = false;
    co_await m_preferences.setValue(QString::fromLatin1(SkippedRows::kPreferenceKey),
                                    m_skipped.toJson(m_skippedAccount));
}

QCoro::Task<qsizetype> SyncService::skippedRowCount()
{
    const std::optional<QString> account = co_await m_preferences.userId();
    if (!account)
        co_return 0;
    co_await loadSkipped(*account);
    co_return m_skipped.count();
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

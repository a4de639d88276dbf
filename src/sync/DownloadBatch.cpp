/*
 * Gathers checked pages of one table, then merges them and records how far the table got. add()
 * moves the resume point in memory with each page; merge() writes it to sync_resume beside the
 * rows, so that both commit or roll back together. Merging leaves the pages in place, so
 * clearPages() belongs after the commit; the point and the greatest stamp carry over to the next
 * batch.
 */
#include "sync/DownloadBatch.h"

#include "data/SqlConnection.h"

namespace trelvo {

namespace {

// Through rawQuery, not execute(): a new table of its own changes no column
// list the connection keeps, and the merge's statements stay cached.
void makeTable(SqlConnection &connection)
{
    connection.rawQuery(QStringLiteral(
        "CREATE TABLE IF NOT EXISTS sync_resume (account TEXT NOT NULL, table_name TEXT NOT NULL, "
        "after_stamp TEXT NOT NULL, after_id TEXT NOT NULL, max_stamp TEXT NOT NULL, full INTEGER NOT NULL, "
        "PRIMARY KEY (account, table_name))"));
}

} // namespace

QHash<QString, ResumePoint> resumepoints::read(SqlConnection &connection, const QString &account)
{
    makeTable(connection);
    QHash<QString, ResumePoint> points;
    const QList<Row> rows = connection.rawQuery(
        QStringLiteral(
            "SELECT table_name, after_stamp, after_id, max_stamp, full FROM sync_resume WHERE account = ?"),
        {account});
    for (const Row &row : rows) {
        const QVariantList &v = row.values();
        points.insert(v.at(0).toString(), {v.at(1).toString(), v.at(2).toString(), v.at(3).toString(),
                                           v.at(4).toLongLong() != 0});
    }
    return points;
}

void resumepoints::save(SqlConnection &connection, const QString &account, const QString &table,
                        const ResumePoint &point)
{
    makeTable(connection);
    // The key is account plus table, so a later save replaces the earlier point instead of adding
    // a row.
    connection.rawQuery(
        QStringLiteral(
            "INSERT OR REPLACE INTO sync_resume "
            "(account, table_name, after_stamp, after_id, max_stamp, full) VALUES (?, ?, ?, ?, ?, ?)"),
        {account, table, point.afterStamp, point.afterId, point.maxStamp, qint64(point.full ? 1 : 0)});
}

void resumepoints::clear(SqlConnection &connection)
{
    makeTable(connection);
    // Removes the points of every account, unlike read(), which filters by one.
    connection.rawQuery(QStringLiteral("DELETE FROM sync_resume"));
}

void DownloadBatch::add(QJsonArray page, const PageSummary &summary)
{
    // The wait counts from a batch's first page; clearPages() empties the list, so the next page
    // restarts it.
    if (m_pages.isEmpty())
        m_started.start();
    m_rows += page.size();
    m_pages.append(std::move(page));
    m_point.afterStamp = summary.lastStampText;
    m_point.afterId = summary.lastId;
    // The resume place follows the page's last row, but the greatest stamp moves only forward.
    // Until m_hasMax is set m_maxStamp means nothing, so the first page's stamp is taken without
    // comparing.
    if (!m_hasMax || summary.maxStamp.isAfter(m_maxStamp)) {
        m_maxStamp = summary.maxStamp;
        m_point.maxStamp = summary.maxStampText;
        m_hasMax = true;
    }
}

bool DownloadBatch::isFull() const
{
    // Whole pages are counted, so the limit can be passed: 49,500 rows plus a page of 1,000 make
    // 50,500. The timer is asked only when there are pages, as it may not have been started
    // before.
    return m_rows >= m_maxRows || (!m_pages.isEmpty() && m_started.elapsed() >= kMaxWait.count());
}

MergeCounts DownloadBatch::merge(SqlConnection &connection, const LocalColumns &columns,
                                 const QString &account) const
{
    RowMerger merger(connection, columns);
    merger.mergeInIdOrder(m_pages);
    resumepoints::save(connection, account, columns.table, m_point);
    return merger.counts();
}

void DownloadBatch::clearPages()
{
    m_pages.clear();
    m_rows = 0;
}

void DownloadBatch::resumeFrom(const ResumePoint &point)
{
    m_point = point;
    // If the saved maximum does not parse, m_hasMax stays as it was; in a new batch the next
    // page's maximum is then taken as it is.
    if (const auto stamp = Timestamp::parse(point.maxStamp)) {
        m_maxStamp = *stamp;
        m_hasMax = true;
    }
}

} // namespace trelvo

#pragma once

#include "sync/RowMerge.h"

#include <QElapsedTimer>
#include <QHash>
#include <QJsonArray>
#include <QList>
#include <QString>

#include <chrono>

namespace trelvo {

class SqlConnection;

// Where a table's download stood at its last commit: the last row merged in
// the server's order (server_updated_at, id) and the greatest stamp seen. It
// is written in the transaction that merged those rows, so a run stopped
// half-way (failure, sign-out, the program closed) goes on from the next row.
// The points of a run are cleared once the run has stored its cursor.
struct ResumePoint
{
    QString afterStamp;
    QString afterId;
    QString maxStamp;
    // The stopped run was a full one: the run that goes on stays full.
    bool full = false;
};

// The resume points of the file (table `sync_resume`, made on first use and
// left out of the schema's tables: it belongs to this PC's download alone).
namespace resumepoints {
// The points of `account`, by table; others' points are left out.
QHash<QString, ResumePoint> read(SqlConnection &connection, const QString &account);
void save(SqlConnection &connection, const QString &account, const QString &table, const ResumePoint &point);
void clear(SqlConnection &connection);
} // namespace resumepoints

// Downloaded pages of one table waiting for their merge. Pages are merged
// several to a transaction (fewer commits, and the writes of one commit land
// on fewer index pages), bounded so that neither memory nor the time the
// database worker is held grows with the table: at most kMaxRows rows, or
// what arrived within kMaxWait of the first page.
class DownloadBatch
{
public:
    static constexpr qsizetype kMaxRows = 50000;
    static constexpr std::chrono::milliseconds kMaxWait{1500};

    explicit DownloadBatch(qsizetype maxRows = kMaxRows) : m_maxRows(maxRows) {}

    // A checked page; `summary` is what checkDownloadedPage found in it.
    void add(QJsonArray page, const PageSummary &summary);
    bool isEmpty() const { return m_pages.isEmpty(); }
    bool isFull() const;
    qsizetype rows() const { return m_rows; }
    // Where the table stands once this batch is merged.
    const ResumePoint &point() const { return m_point; }
    const QString &maxStampText() const { return m_point.maxStamp; }
    const Timestamp &maxStamp() const { return m_maxStamp; }

    // Merges every page and saves the resume point, inside the caller's
    // transaction on the worker.
    MergeCounts merge(SqlConnection &connection, const LocalColumns &columns, const QString &account) const;

    // Starts the next batch; the resume point and greatest stamp go on.
    void clearPages();

    // The point to start from: one saved by a stopped run.
    void resumeFrom(const ResumePoint &point);
    void setFull(bool full) { m_point.full = full; }

private:
    qsizetype m_maxRows;
    QList<QJsonArray> m_pages;
    qsizetype m_rows = 0;
    QElapsedTimer m_started;
    ResumePoint m_point;
    Timestamp m_maxStamp;
    bool m_hasMax = false;
};

} // namespace trelvo

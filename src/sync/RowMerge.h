#pragma once

#include "data/Timestamp.h"
#include "sync/RowJson.h"

#include <QJsonArray>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace trelvo {

class SqlConnection;

// What the checks of a downloaded page found out about it.
struct PageSummary
{
    qsizetype rows = 0;
    // The greatest change stamp of the page, as the server wrote it.
    QString maxStampText;
    Timestamp maxStamp;
    // The page's last row in the server's order (server_updated_at, id),
    // where the next page starts.
    QString lastStampText;
    QString lastId;
};

// Checks a page of rows downloaded for `columns.table` before anything of it
// is used: each row is an object with a text id, a readable updated_at and
// server_updated_at, and only columns the local table has (named exactly).
// Throws AppError naming the row or column otherwise.
PageSummary checkDownloadedPage(const QJsonArray &page, const LocalColumns &columns);

// How a merge went, row by row.
struct MergeCounts
{
    qint64 inserted = 0;
    qint64 updated = 0;
    qint64 deleted = 0;
    qint64 ignored = 0; // not written: the local row was as new or newer, or a deleted row was new here
    // Ids of downloaded lockers left out because another live locker of the
    // account already has their name here (the local file allows one live
    // locker per name, the backend does not).
    QStringList skippedLockers;
};

// Merges checked rows into the local table, on the database worker, inside the
// caller's transaction. A row replaces the local one only when its updated_at
// is strictly later (instants compared); a later deleted row only marks the
// local row deleted; a deleted row without a local one is ignored; every
// written row gets dirty = 0. change_type is never written. A locker whose
// write breaks the one-live-locker-per-name rule is left out alone (see
// MergeCounts::skippedLockers); any other failure fails the merge.
MergeCounts mergeDownloadedRows(SqlConnection &connection, const QJsonArray &page,
                                const LocalColumns &columns);

// The same merge for several pages of one table inside one transaction: the
// insert statement prepared for the first page serves the later ones.
class RowMerger
{
public:
    RowMerger(SqlConnection &connection, const LocalColumns &columns);
    ~RowMerger();
    RowMerger(const RowMerger &) = delete;
    RowMerger &operator=(const RowMerger &) = delete;

    // Merges one page (as mergeDownloadedRows) and adds to counts().
    void merge(const QJsonArray &page);
    // Merges the rows of several pages in the order of their ids, the rows of
    // one id in the order they came: the same outcome as the pages one by one,
    // but the writes walk the id index from one end to the other instead of
    // landing on a random page of it for every row.
    void mergeInIdOrder(const QList<QJsonArray> &pages);
    const MergeCounts &counts() const { return m_counts; }

private:
    class Insert;
    SqlConnection &m_connection;
    const LocalColumns &m_columns;
    std::unique_ptr<Insert> m_insert;
    MergeCounts m_counts;
};

} // namespace trelvo

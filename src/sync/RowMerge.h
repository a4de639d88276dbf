#pragma once

#include "data/Timestamp.h"
#include "sync/RowCheck.h"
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
// is used: each row is an object with a text id and a readable
// server_updated_at (where the next page starts), and only columns the local
// table has (named exactly). Throws AppError naming the row or column
// otherwise: such a page cannot be placed or stored at all. Each row's own
// values are checked by the merge (RowCheck), which leaves out a row that
// does not read and goes on with the rest.
PageSummary checkDownloadedPage(const QJsonArray &page, const LocalColumns &columns);

// A downloaded row the merge left out: it cannot be read (see RowCheck).
struct UnreadableRow
{
    QString id;
    QString reason;

    friend bool operator==(const UnreadableRow &, const UnreadableRow &) = default;
};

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
    // Rows left out because they do not read, in the order they were met.
    QList<UnreadableRow> unreadable;
};

// Merges checked rows into the local table, on the database worker, inside the
// caller's transaction. A row replaces the local one only when its updated_at
// is strictly later (instants compared); a later deleted row only marks the
// local row deleted; a deleted row without a local one is ignored; every
// written row gets dirty = 0. change_type is never written. A row about to
// be written that does not pass RowCheck, or whose updated_at is no
// timestamp, is left out (MergeCounts::unreadable). A locker whose write
// breaks the one-live-locker-per-name rule is left out alone (see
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
    // Drops from the unreadable rows of `page` (from `first` on, met at
    // `positions`) those whose id a later row of the page settled.
    void keepUnmended(const QJsonArray &page, qsizetype first, const QList<qsizetype> &positions);

    SqlConnection &m_connection;
    const LocalColumns &m_columns;
    RowCheck m_check;
    std::unique_ptr<Insert> m_insert;
    MergeCounts m_counts;
};

} // namespace trelvo

#pragma once

#include "common/AppError.h"
#include "data/LocalDatabase.h"
#include "data/Row.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

namespace trelvo::queries {

// Lists load this many rows a page.
inline constexpr qint64 kPageSize = 100;

// The LIKE pattern of a search text: used exactly as typed (no trimming, no
// escaping, so "%" and "_" stay wildcards), wrapped in "%".
QString searchPattern(const QString &text);

// The first column of the first row as a count; no row gives 0.
qint64 countFrom(const QList<Row> &rows);

// Records made from rows, and how many rows there were.
template <typename Record> struct ReadRecords
{
    QList<Record> records;
    qsizetype rows = 0;
};

// Logs a row that no record reads (on any thread).
void logUnreadable(const Row &row, const AppError &error);

// Turns rows into records. A row that cannot be read (a value written by
// another program, or stored before downloads were checked) is left out and
// logged: one bad row never costs a whole list.
template <typename Record> ReadRecords<Record> readRecords(const QList<Row> &rows)
{
    ReadRecords<Record> read;
    read.rows = rows.size();
    read.records.reserve(rows.size());
    for (const Row &row : rows) {
        try {
            read.records.append(Record::fromRow(row));
        } catch (const AppError &error) {
            logUnreadable(row, error);
        }
    }
    return read;
}

// Runs one statement on the database worker and turns the rows into records
// there (readRecords), so long lists never convert on the UI thread. (Plain
// functions returning the worker's task: GCC 12 mishandles lambdas built
// inside a coroutine.)
template <typename Record> QList<Record> toRecords(const QList<Row> &rows)
{
    return readRecords<Record>(rows).records;
}

template <typename Record>
QCoro::Task<QList<Record>> selectRecords(LocalDatabase &db, QString sql, QVariantList args)
{
    return db.run([sql = std::move(sql), args = std::move(args)](SqlConnection &c) {
        return toRecords<Record>(c.rawQuery(sql, args));
    });
}

template <typename Record>
QCoro::Task<QList<Record>> queryRecords(LocalDatabase &db, QString table, QueryOptions options)
{
    return db.run([table = std::move(table), options = std::move(options)](SqlConnection &c) {
        return toRecords<Record>(c.query(table, options));
    });
}

// The first record of a query, or none.
template <typename Record>
QCoro::Task<std::optional<Record>> queryFirst(LocalDatabase &db, QString table, QueryOptions options)
{
    options.limit = 1;
    return db.run([table = std::move(table), options = std::move(options)](SqlConnection &c) {
        const QList<Row> rows = c.query(table, options);
        return rows.isEmpty() ? std::optional<Record>()
                              : std::optional<Record>(Record::fromRow(rows.first()));
    });
}

// SELECT COUNT(*) as <alias> FROM table WHERE condition.
QCoro::Task<qint64> countRows(LocalDatabase &db, QString table, QString where, QVariantList args,
                              QString column = QStringLiteral("COUNT(*) as count"));

// The state of a paged list with a count (members, equipment, lockers,
// products).
template <typename Record> struct PagedResult
{
    QList<Record> items;   // every row loaded so far, in query order
    qint64 totalCount = 0; // rows matching the search
    int page = 0;          // pages loaded so far
    int pageSize = int(kPageSize);
    QString searchText; // the search the items were loaded with
    bool loadingMore = false;

    // Step 1 of loading more: not while a page is on its way, nor when every
    // matching row is loaded. Counted by pages, not items: a row left out as
    // unreadable must not make the list ask for more for ever.
    bool canLoadMore() const { return !loadingMore && nextOffset() < totalCount; }
    // Where the next page starts.
    qint64 nextOffset() const { return qint64(page) * kPageSize; }
};

// How a paged list reads one page (100 rows from an offset) and its count.
template <typename Record> struct PagedSource
{
    std::function<QCoro::Task<QList<Record>>(QString search, qint64 offset)> page;
    std::function<QCoro::Task<qint64>(QString search)> count;
};

// First load: the page at offset 0, then the count; page 1.
template <typename Record>
QCoro::Task<PagedResult<Record>> loadFirstPage(PagedSource<Record> source, QString search)
{
    PagedResult<Record> result;
    result.items = co_await source.page(search, 0);
    result.totalCount = co_await source.count(search);
    result.page = 1;
    result.searchText = std::move(search);
    co_return result;
}

// Whether loading more runs the count again (products do not).
enum class Recount
{
    Yes,
    No
};

// Steps 3 and 4 of loading more: the next page with the same search appended
// to the items (and the new count). The caller checks canLoadMore() and shows
// loadingMore before calling; a failure throws and leaves `state` to the
// caller, who keeps or replaces it by its list's rule.
template <typename Record>
QCoro::Task<PagedResult<Record>> loadNextPage(PagedSource<Record> source, PagedResult<Record> state,
                                              Recount recount = Recount::Yes)
{
    const QList<Record> rows = co_await source.page(state.searchText, state.nextOffset());
    if (recount == Recount::Yes)
        state.totalCount = co_await source.count(state.searchText);
    state.items.append(rows);
    state.page += 1;
    state.loadingMore = false;
    co_return state;
}

} // namespace trelvo::queries

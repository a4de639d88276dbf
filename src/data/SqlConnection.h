#pragma once

#include "common/AppError.h"
#include "data/Row.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QVariantList>

#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace trelvo {

// An error reported by SQLite (or by the checks in front of it). The message is
// SQLite's own text, e.g. "UNIQUE constraint failed: lockers.user_id, ...".
class DatabaseError : public AppError
{
public:
    DatabaseError(const QString &message, int code) : AppError(message), m_code(code) {}
    // SQLite's extended result code (SQLITE_ERROR for the schema checks).
    int code() const { return m_code; }

private:
    int m_code;
};

// INSERT OR <rule>; Abort is SQLite's default (a plain INSERT).
// ReplaceById replaces a row with the same id whole (an upsert on "id" that
// sets every other column) while any other constraint still fails. Use it rather than Replace on
// tables with other unique indexes: SQLite's REPLACE silently deletes every row
// that conflicts on any unique index (e.g. another locker with the same name).
enum class ConflictRule
{
    Abort,
    Rollback,
    Fail,
    Ignore,
    Replace,
    ReplaceById
};

enum class TransactionMode
{
    Deferred,
    Immediate,
    Exclusive
};

// A SELECT on one table. `columns`, `where` and `orderBy` are SQL text written by
// the program (never outside input); every value goes into `args`, one per "?".
struct QueryOptions
{
    QStringList columns; // empty: "*"; expressions such as "COUNT(*) as count" allowed
    QString where;       // empty: every row
    QVariantList args;
    QString orderBy;             // e.g. "created_at DESC"
    std::optional<qint64> limit; // bound as arguments
    std::optional<qint64> offset;
};

// The one SQLite connection, used synchronously. It belongs to the database
// worker thread: only code running there (a job given to LocalDatabase) may use
// it. Statements are prepared once and cached by their text.
//
// Table and column names given to query/insert/update/remove are checked against
// the file's schema before a statement is first prepared, so names that come
// from outside (downloaded rows) can never change the SQL.
class SqlConnection
{
public:
    // Opens (creating when missing) the file read-write. Throws DatabaseError.
    static std::unique_ptr<SqlConnection> open(const QString &path);
    // The SQL functions the program's statements call (local_time), for a
    // connection opened some other way that runs them.
    static void addFunctions(sqlite3 *db);
    ~SqlConnection();
    SqlConnection(const SqlConnection &) = delete;
    SqlConnection &operator=(const SqlConnection &) = delete;

    QList<Row> query(const QString &table, const QueryOptions &options = {});
    // One statement of any kind; the rows it returns.
    QList<Row> rawQuery(const QString &sql, const QVariantList &args = {});
    // A read-only statement whose rows go to onRow one by one, straight off
    // SQLite (no Row is built): for the few readers of a whole table.
    void scan(const QString &sql, const QVariantList &args, const std::function<void(sqlite3_stmt *)> &onRow);
    // The new row's rowid, or 0 when nothing was written (OR IGNORE).
    qint64 insert(const QString &table, const Row &row, ConflictRule rule = ConflictRule::Abort);
    // Sets every column of `values`; returns the number of rows changed.
    qint64 update(const QString &table, const Row &values, const QString &where = {},
                  const QVariantList &args = {});
    // Returns the number of rows deleted.
    qint64 remove(const QString &table, const QString &where = {}, const QVariantList &args = {});
    // With arguments: one statement. Without: every statement of the text, in order.
    void execute(const QString &sql, const QVariantList &args = {});

    // Runs fn(*this) in a transaction: commits when it returns, rolls back and
    // rethrows when it throws. Nested calls use a savepoint.
    template <typename F>
    std::invoke_result_t<F &, SqlConnection &> transaction(F &&fn,
                                                           TransactionMode mode = TransactionMode::Immediate);

    bool inTransaction() const;
    // 16 MiB of page cache while a download merges, so the id index of a table
    // of some 100,000 rows stays in memory; SQLite's 2 MB otherwise, which
    // the everyday reads fit in. Shrinking gives the extra pages back.
    void setLargeCache(bool large);
    // The table's column names in order; empty when there is no such table.
    QStringList tableColumns(const QString &table);
    bool hasTable(const QString &table) { return !tableColumns(table).isEmpty(); }

    QString path() const { return m_path; }
    sqlite3 *handle() const { return m_db; }

    // The rowids of `table` this connection wrote (inserted, updated or
    // deleted; committed or not) since `reader`'s last call, so a reader can
    // bring a cache of the table up to date. Each reader has a log of its
    // own. Empty optional: unknown, read the whole table again; so is the
    // first call, which starts the log, and a log of more than `limit` rows.
    std::optional<QList<qint64>> takeWrites(const QString &table, const char *reader, int limit = 256);

    // State a reader keeps with the connection (a cache): made at first use,
    // gone with the connection. Only jobs on the worker thread touch it.
    template <typename T> T &attached();

private:
    class Transaction;
    SqlConnection(sqlite3 *db, QString path);

    sqlite3_stmt *cachedStatement(const QString &sql);
    sqlite3_stmt *prepareInsert(const QString &table, const Row &row, ConflictRule rule);
    QList<Row> collect(sqlite3_stmt *stmt, const QVariantList &args);
    void checkTable(const QString &table);
    void checkColumns(const QString &table, const QStringList &columns);
    [[noreturn]] void fail() const;
    void forgetSchema();
    // execute() without forgetting the schema (transaction control).
    void run(const QString &sql, const QVariantList &args = {});

    sqlite3 *m_db = nullptr;
    QString m_path;
    QHash<QString, sqlite3_stmt *> m_statements;
    // The last insert's statement, so a batch of rows of one shape skips
    // building and hashing its SQL text.
    struct InsertMemo
    {
        QString table;
        ConflictRule rule = ConflictRule::Abort;
        QStringList columns;
        sqlite3_stmt *stmt = nullptr;
    } m_lastInsert;
    QHash<QString, QStringList> m_columns;
    int m_depth = 0;
    // The tables takeWrites() logs, few: SQLite calls the hook for every row.
    struct WriteLog
    {
        QByteArray table;
        QByteArray reader;
        QList<qint64> rowids;
        int limit = 0;
        bool overflow = false;
    };
    std::vector<WriteLog> m_writeLogs;
    static void logWrite(void *self, int op, const char *database, const char *table, long long rowid);
    // Rows gone without the hook hearing of them.
    void unlogged(const QString &table);
    std::unordered_map<std::type_index, std::shared_ptr<void>> m_attached;
};

template <typename T> T &SqlConnection::attached()
{
    std::shared_ptr<void> &slot = m_attached[std::type_index(typeid(T))];
    if (!slot)
        slot = std::make_shared<T>();
    return *static_cast<T *>(slot.get());
}

// Begins on construction; rolls back on destruction unless committed.
class SqlConnection::Transaction
{
public:
    Transaction(SqlConnection &connection, TransactionMode mode);
    ~Transaction();
    void commit();

private:
    SqlConnection &m_connection;
    QString m_savepoint;
    bool m_done = false;
};

template <typename F>
std::invoke_result_t<F &, SqlConnection &> SqlConnection::transaction(F &&fn, TransactionMode mode)
{
    Transaction transaction(*this, mode);
    if constexpr (std::is_void_v<std::invoke_result_t<F &, SqlConnection &>>) {
        fn(*this);
        transaction.commit();
    } else {
        auto result = fn(*this);
        transaction.commit();
        return result;
    }
}

} // namespace trelvo

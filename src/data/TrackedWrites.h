#pragma once

#include "data/DataChanges.h"
#include "data/LocalDatabase.h"
#include "data/Row.h"
#include "data/Timestamp.h"

#include <QCoro/QCoroTask>

#include <concepts>
#include <memory>
#include <optional>

namespace trelvo {

// The kind of a row's latest local write, stored in `change_type`.
enum class ChangeType
{
    Insert,
    Update,
    Delete
};
// "insert", "update", "delete".
QString changeTypeText(ChangeType type);

// Where an insert takes `user_id` from.
enum class Owner
{
    SignedInUser, // the signed-in user's id, NULL when none (the usual rule)
    FromRow,      // keep what the row holds (the staff insert)
};

// What one write operation stamps on its rows: the signed-in user and the time,
// taken once when the operation starts.
struct WriteStamp
{
    std::optional<QString> user_id; // preference "userId"; none when signed out
    Timestamp now;                  // local
    QString updated_at;             // now, formatted once for all rows of the operation

    // Reads "userId" from the default QSettings store, and the clock.
    static WriteStamp current();
    static WriteStamp make(std::optional<QString> userId, const Timestamp &now);
};

// The row transforms of the write rule, for any code that writes rows itself.
namespace tracking {
// user_id (except for `users`), dirty = 1, change_type "insert", updated_at, is_deleted = 0.
Row forInsert(const QString &table, Row row, const WriteStamp &stamp, Owner owner = Owner::SignedInUser);
// dirty = 1, change_type "update", updated_at.
Row forUpdate(Row row, const WriteStamp &stamp);
} // namespace tracking

// The handle given to TrackedWrites::transaction's function, on the database
// worker. Its writes follow the write rule; connection() serves reads and any
// other statement.
class TrackedTransaction
{
public:
    TrackedTransaction(SqlConnection &connection, WriteStamp stamp)
        : m_connection(connection), m_stamp(std::move(stamp))
    {
    }

    // Replaces a row with the same id whole (ConflictRule::ReplaceById); returns the rowid.
    qint64 insert(const QString &table, Row row, Owner owner = Owner::SignedInUser);
    // Rewrites the row whose id is row["id"]; returns the number of rows changed.
    qint64 update(const QString &table, Row row);
    // Cascades: sets the given columns plus the update tracking on matching rows.
    qint64 updateWhere(const QString &table, Row values, const QString &where, const QVariantList &args);
    qint64 softDelete(const QString &table, const QString &id);
    // Cascades: the soft delete of every live row matching `where`, so the
    // delete reaches the backend and every other PC like the row's own.
    qint64 softDeleteWhere(const QString &table, const QString &where, const QVariantList &args);
    // A change computed from the stored row ("quantity = quantity - ?"), plus
    // the update tracking, on the rows matching `where`. `assignments` and
    // `where` are SQL text of the program; values go in the argument lists.
    // Returns the number of rows changed.
    qint64 updateComputed(const QString &table, const QString &assignments,
                          const QVariantList &assignmentArgs, const QString &where,
                          const QVariantList &whereArgs);

    SqlConnection &connection() { return m_connection; }
    const WriteStamp &stamp() const { return m_stamp; }
    // Tables written so far, each once, in first-write order.
    const QStringList &changedTables() const { return m_changed; }

private:
    void touched(const QString &table);
    Row deleteMarks() const;

    SqlConnection &m_connection;
    WriteStamp m_stamp;
    QStringList m_changed;
};

// A row that was read for upload: its id and its updated_at exactly as read
// (text, or a null QVariant when the column was NULL).
struct DirtyMark
{
    QString id;
    QVariant updated_at;
};

// Local writes under the change-tracking rule. Every write sets the tracking
// columns, and after it committed DataChanges::changed(table) is emitted.
class TrackedWrites
{
public:
    explicit TrackedWrites(LocalDatabase &database = LocalDatabase::instance()) : m_database(&database) {}

    // Writes the row under the insert rule, replacing a row with the same id
    // whole; any other unique conflict fails. Returns the rowid.
    QCoro::Task<qint64> insert(QString table, Row row, Owner owner = Owner::SignedInUser);
    // UPDATE ... WHERE id = row["id"], every column of the row plus the update
    // tracking; returns the number of rows changed.
    QCoro::Task<qint64> update(QString table, Row row);
    // is_deleted = 1, dirty = 1, change_type "delete", updated_at; nothing else.
    QCoro::Task<qint64> softDelete(QString table, QString id);
    // Many inserts in one transaction (one stamp); returns how many were written.
    QCoro::Task<qint64> insertAll(QString table, QList<Row> rows, Owner owner = Owner::SignedInUser);

    template <typename Record>
    requires requires(const Record &r)
    {
        {
            r.toRow()
            } -> std::same_as<Row>;
    }
    QCoro::Task<qint64> insert(QString table, const Record &record, Owner owner = Owner::SignedInUser)
    {
        return insert(std::move(table), record.toRow(), owner);
    }
    template <typename Record>
    requires requires(const Record &r)
    {
        {
            r.toRow()
            } -> std::same_as<Row>;
    }
    QCoro::Task<qint64> update(QString table, const Record &record)
    {
        return update(std::move(table), record.toRow());
    }

    // Runs fn(TrackedTransaction &) on the worker in one transaction; after the
    // commit, announces every table it wrote. On failure nothing is announced.
    // Inside a coroutine, name the lambda before co_await (see LocalDatabase.h).
    template <typename F>
    auto transaction(F fn) -> QCoro::Task<std::invoke_result_t<F &, TrackedTransaction &>>;

    // After an upload: sets dirty = 0 on each row whose updated_at still equals
    // the value that was read, in one transaction, so a row edited meanwhile
    // keeps its mark. Not announced. Returns the number of rows cleared.
    QCoro::Task<qint64> clearDirty(QString table, QList<DirtyMark> marks);

private:
    static void announce(const QStringList &tables);
    // Awaits a write, then announces the tables it wrote (filled in by the job).
    template <typename R>
    static QCoro::Task<R> announceAfter(QCoro::Task<R> write, std::shared_ptr<QStringList> tables);

    LocalDatabase *m_database;
};

template <typename R>
QCoro::Task<R> TrackedWrites::announceAfter(QCoro::Task<R> write, std::shared_ptr<QStringList> tables)
{
    if constexpr (std::is_void_v<R>) {
        co_await write;
        announce(*tables);
    } else {
        R result = co_await write;
        announce(*tables);
        co_return result;
    }
}

template <typename F>
auto TrackedWrites::transaction(F fn) -> QCoro::Task<std::invoke_result_t<F &, TrackedTransaction &>>
{
    using R = std::invoke_result_t<F &, TrackedTransaction &>;
    auto changed = std::make_shared<QStringList>();
    auto job = [fn = std::move(fn), stamp = WriteStamp::current(), changed](SqlConnection &c) mutable -> R {
        TrackedTransaction tracked(c, stamp);
        if constexpr (std::is_void_v<R>) {
            fn(tracked);
            *changed = tracked.changedTables();
        } else {
            R result = fn(tracked);
            *changed = tracked.changedTables();
            return result;
        }
    };
    return announceAfter<R>(m_database->transaction(std::move(job)), changed);
}

} // namespace trelvo

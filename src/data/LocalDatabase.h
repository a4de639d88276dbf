#pragma once

#include "data/Row.h"
#include "data/SqlConnection.h"

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTask>
#include <QFuture>
#include <QPromise>

#include <exception>
#include <functional>
#include <memory>
#include <type_traits>

namespace trelvo {

// The local SQLite database (gym_management.db, schema version 8).
//
// One connection, owned by one worker thread that runs jobs one at a time in
// the order they were issued. Every operation is a job; a transaction is one job
// (a function given the connection), so nothing interleaves with it. Callers
// co_await the result, which resumes them on their own thread (it needs a
// running event loop there); the calling thread never blocks.
//
// The file is opened by the first job: jobs issued while that open is pending
// share its outcome; after a failed open the connection stays closed and the
// next job opens again from scratch. Opening runs the create or upgrade steps
// (see schema::migrate). Errors arrive as DatabaseError (an AppError) carrying
// SQLite's message.
//
// Values: see Row.h for how SQLite storage classes map to QVariant.
//
// GCC 12 note for callers: a lambda written inside a co_await expression is
// destroyed twice (heap corruption). Name it first:
//     auto job = [id](SqlConnection &c) { ... };
//     const auto rows = co_await db.run(std::move(job));
// or call run()/transaction() from a plain function that returns the task.
class LocalDatabase
{
public:
    static QString fileName() { return QStringLiteral("gym_management.db"); }
    // The process-wide instance: the program's database in the data folder
    // (see DataFolder.h), created at first use. Its first open takes the
    // folder's lock and brings over the database of an earlier release.
    static LocalDatabase &instance();

    // What the first open does before it opens the file, on the worker.
    struct FolderSetup
    {
        // Hold the folder's lock file for as long as this object lives, so a
        // second copy of the program is refused rather than sharing the file.
        bool lockFolder = false;
        // A database to bring over once when `path` has none (empty: none).
        QString earlierDatabase;
    };

    // A database on a path of the caller's choice (tests, tools). The folder is
    // created at open when missing. Nothing is opened before the first job.
    explicit LocalDatabase(QString path);
    LocalDatabase(QString path, FolderSetup setup);
    // Finishes the jobs already issued, then closes the connection.
    virtual ~LocalDatabase();
    LocalDatabase(const LocalDatabase &) = delete;
    LocalDatabase &operator=(const LocalDatabase &) = delete;

    QString path() const { return m_path; }
    bool isOpen() const;
    // How many times opening the file was tried (diagnostics and tests).
    int openAttempts() const;

    // Obtains the open connection (opening the file when needed).
    QCoro::Task<void> open();
    // After the jobs already issued: closes the connection and moves
    // replacement (a database file in the same folder) over the file, in one
    // rename, so a crash leaves either file whole. The next job opens it.
    QCoro::Task<void> replaceFile(QString replacement);

    QCoro::Task<QList<Row>> query(QString table, QueryOptions options = {});
    QCoro::Task<QList<Row>> rawQuery(QString sql, QVariantList args = {});
    QCoro::Task<qint64> insert(QString table, Row row, ConflictRule rule = ConflictRule::Abort);
    QCoro::Task<qint64> update(QString table, Row values, QString where = {}, QVariantList args = {});
    QCoro::Task<qint64> remove(QString table, QString where = {}, QVariantList args = {});
    QCoro::Task<void> execute(QString sql, QVariantList args = {});

    // Runs fn(SqlConnection &) on the worker inside a transaction and returns its
    // result: commits when fn returns, rolls back when it throws (the error is
    // rethrown to the caller). fn must not touch the caller's objects without
    // care: it runs on the worker thread while the caller waits.
    template <typename F>
    auto transaction(F fn, TransactionMode mode = TransactionMode::Immediate)
        -> QCoro::Task<std::invoke_result_t<F &, SqlConnection &>>;

    // Runs fn(SqlConnection &) on the worker without opening a transaction.
    template <typename F> auto run(F fn) -> QCoro::Task<std::invoke_result_t<F &, SqlConnection &>>;

protected:
    // Called on the worker thread right before each attempt to open the file.
    virtual void aboutToOpen() {}

private:
    // A job gets the connection, or the error of the open that failed for it.
    using Job = std::function<void(SqlConnection *, std::exception_ptr)>;
    class Worker;

    void enqueue(Job job);

    template <typename R, typename F> QFuture<R> submit(F fn);

    // The only coroutine here: it awaits a job's future. Jobs are built in plain
    // functions, never inside a co_await expression (see the GCC note above).
    template <typename R> static QCoro::Task<R> awaitResult(QFuture<R> future);

    QString m_path;
    FolderSetup m_setup;
    std::unique_ptr<Worker> m_worker;
};

template <typename R, typename F> QFuture<R> LocalDatabase::submit(F fn)
{
    auto promise = std::make_shared<QPromise<R>>();
    QFuture<R> future = promise->future();
    promise->start();
    enqueue([promise, fn = std::move(fn)](SqlConnection *connection, std::exception_ptr openError) mutable {
        try {
            if (openError)
                std::rethrow_exception(openError);
            if constexpr (std::is_void_v<R>)
                fn(*connection);
            else
                promise->addResult(fn(*connection));
        } catch (...) {
            promise->setException(std::current_exception());
        }
        promise->finish();
    });
    return future;
}

template <typename R> QCoro::Task<R> LocalDatabase::awaitResult(QFuture<R> future)
{
    if constexpr (std::is_void_v<R>)
        co_await future;
    else
        co_return co_await future;
}

template <typename F>
auto LocalDatabase::transaction(F fn, TransactionMode mode)
    -> QCoro::Task<std::invoke_result_t<F &, SqlConnection &>>
{
    using R = std::invoke_result_t<F &, SqlConnection &>;
    return awaitResult(submit<R>(
        [fn = std::move(fn), mode](SqlConnection &c) mutable -> R { return c.transaction(fn, mode); }));
}

template <typename F> auto LocalDatabase::run(F fn) -> QCoro::Task<std::invoke_result_t<F &, SqlConnection &>>
{
    using R = std::invoke_result_t<F &, SqlConnection &>;
    return awaitResult(submit<R>(std::move(fn)));
}

} // namespace trelvo

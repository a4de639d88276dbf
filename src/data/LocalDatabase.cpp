/*
 * Runs database work on one thread that owns the SQLite connection and hands the results back as
 * futures. Each public operation packs its arguments into a job, the worker takes jobs from a
 * queue in order, and the first one that needs the connection opens the file. Opening goes through
 * the folder lock, the earlier database and the migration, in that order. The mutex guards the
 * queue, the stop flag and updates of the failed-open count; the connection, the lock file and the
 * last open error are touched by the worker thread alone.
 */
#include "data/LocalDatabase.h"

#include "data/DataFolder.h"
#include "data/EarlierDatabase.h"
#include "data/Schema.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QMutex>
#include <QThread>
#include <QWaitCondition>

#include <atomic>
#include <deque>
#include <filesystem>

namespace trelvo {

namespace {

// Opens and migrates as one step: if the migration throws, the connection is closed again and no
// caller sees a half-upgraded one. The rethrown error keeps SQLite's code, which
// rethrowOpenFailure() relies on.
std::unique_ptr<SqlConnection> openFile(const QString &path)
{
    const QString folder = QFileInfo(path).absolutePath();
    // mkpath also succeeds when the folder exists. No SQLite call has failed here, hence the code
    // 0.
    if (!QDir().mkpath(folder))
        throw DatabaseError(QStringLiteral("Could not open the database %1: the folder %2 cannot be created")
                                .arg(path, folder),
                            0);
    try {
        std::unique_ptr<SqlConnection> connection = SqlConnection::open(path);
        schema::migrate(*connection);
        return connection;
    } catch (const DatabaseError &e) {
        throw DatabaseError(QStringLiteral("Could not open the database %1: %2").arg(path, e.message()),
                            e.code());
    }
}

// The setup's steps, then the file. For the program's own database (its
// folder locked) failures name what the user can act on.
std::unique_ptr<SqlConnection> openWithSetup(const QString &path, const LocalDatabase::FolderSetup &setup,
                                             std::unique_ptr<QLockFile> &lock)
{
    // The lock outlives a failed open and a close, so a later attempt must not try to take it a
    // second time.
    if (setup.lockFolder && !lock)
        lock = datafolder::lock(QFileInfo(path).absolutePath());
    // Comes after the lock, so no other copy of the program is working in the folder, and before
    // openFile(), because a file already at the path makes the bring-over do nothing.
    if (!setup.earlierDatabase.isEmpty())
        datafolder::bringOverEarlierDatabase(setup.earlierDatabase, path);
    try {
        return openFile(path);
    } catch (const DatabaseError &e) {
        if (!setup.lockFolder)
            throw;
        datafolder::rethrowOpenFailure(e, path);
    }
}

} // namespace

// The thread that owns the connection and runs the jobs in order.
class LocalDatabase::Worker : public QThread
{
public:
    // The thread starts inside the constructor, which works because the members below are already
    // initialised, as are the owner's m_path and m_setup, declared ahead of m_worker.
    explicit Worker(LocalDatabase &owner) : m_owner(owner)
    {
        setObjectName(QStringLiteral("LocalDatabase"));
        start();
    }

    ~Worker() override
    {
        {
            QMutexLocker lock(&m_mutex);
            // Set under the mutex; otherwise run() could test the flag, miss the wake-up and sleep
            // forever.
            m_stopping = true;
            m_wake.wakeAll();
        }
        // The thread uses this object's members, so it must have ended before they are destroyed.
        wait();
    }

    void enqueue(Job job, bool closed = false)
    {
        QMutexLocker lock(&m_mutex);
        // A job issued after a failed open has been reported gets a fresh attempt;
        // one issued while that open was pending shares its error.
        m_queue.push_back({std::move(job), m_failedOpens.load(), closed});
        m_wake.wakeOne();
    }

    // Atomic because other threads read them through isOpen() and openAttempts() while the worker
    // writes.
    std::atomic<bool> open{false};
    std::atomic<int> attempts{0};

protected:
    void run() override
    {
        for (;;) {
            Entry entry;
            {
                QMutexLocker lock(&m_mutex);
                while (m_queue.empty() && !m_stopping)
                    m_wake.wait(&m_mutex);
                // Tests the queue rather than the flag, so a stop still drains the remaining jobs.
                if (m_queue.empty())
                    break; // stopping, and every issued job has run
                // The entry is moved out and the mutex released before the job runs, so callers
                // can keep queueing during a long job.
                entry = std::move(m_queue.front());
                m_queue.pop_front();
            }
            if (entry.closed) {
                // Runs on the file itself; the next job opens it again.
                m_connection.reset();
                open = false;
                // With neither a connection nor an error, such a job must not use its first
                // argument.
                entry.job(nullptr, {});
                continue;
            }
            std::exception_ptr openError = ensureOpen(entry.failedOpensWhenIssued);
            entry.job(m_connection.get(), openError);
        }
        // Closed on the thread that opened and used it.
        m_connection.reset();
    }

private:
    struct Entry
    {
        Job job;
        int failedOpensWhenIssued = 0;
        bool closed = false;
    };

    // Returns null when the connection is ready, else the error for this job. Example: A and B are
    // issued at count 0. A's open fails and the count becomes 1; B has 0 < 1 and gets the same
    // error without a new attempt. C, issued after that, carries 1, and 1 < 1 is false, so it
    // opens again.
    std::exception_ptr ensureOpen(int failedOpensWhenIssued)
    {
        if (m_connection)
            return {};
        if (failedOpensWhenIssued < m_failedOpens.load())
            return m_lastOpenError;
        m_owner.aboutToOpen();
        ++attempts;
        try {
            m_connection = openWithSetup(m_owner.m_path, m_owner.m_setup, m_lock);
            open = true;
            return {};
        } catch (...) {
            m_lastOpenError = std::current_exception();
            // The count rises before the failed job reports its error, so a caller that reacts to
            // the error by issuing another job gets the new count and thus a new attempt.
            QMutexLocker lock(&m_mutex);
            ++m_failedOpens;
            return m_lastOpenError;
        }
    }

    LocalDatabase &m_owner;
    QMutex m_mutex;
    QWaitCondition m_wake;
    std::deque<Entry> m_queue;
    bool m_stopping = false;
    std::atomic<int> m_failedOpens{0};
    std::exception_ptr m_lastOpenError;
    std::unique_ptr<SqlConnection> m_connection;
    // Taken by the first open and kept after a close: the folder stays ours.
    std::unique_ptr<QLockFile> m_lock;
};

LocalDatabase &LocalDatabase::instance()
{
    // The paths are worked out once, at the first call; datafolder::setLocation() has to run
    // before that to have an effect here.
    static LocalDatabase database(datafolder::databasePath(), {true, datafolder::earlierDatabasePath()});
    return database;
}

LocalDatabase::LocalDatabase(QString path) : LocalDatabase(std::move(path), FolderSetup{}) {}

LocalDatabase::LocalDatabase(QString path, FolderSetup setup)
    : m_path(std::move(path)), m_setup(std::move(setup)), m_worker(std::make_unique<Worker>(*this))
{
}

LocalDatabase::~LocalDatabase()
{
    // Blocks until the queue is drained; those last jobs may still open the file and read m_path
    // and m_setup.
    m_worker.reset();
}

bool LocalDatabase::isOpen() const
{
    // A snapshot: the worker may open or close the file right after.
    return m_worker->open;
}

int LocalDatabase::openAttempts() const
{
    return m_worker->attempts;
}

void LocalDatabase::enqueue(Job job)
{
    m_worker->enqueue(std::move(job));
}

// Does not go through submit(), whose wrapper uses the connection; this job is queued as closed
// and gets none. The path is copied into the job, and the promise is shared because std::function
// needs a copyable callable.
QCoro::Task<void> LocalDatabase::replaceFile(QString replacement)
{
    auto promise = std::make_shared<QPromise<void>>();
    QFuture<void> future = promise->future();
    promise->start();
    m_worker->enqueue(
        [promise, path = m_path, replacement = std::move(replacement)](SqlConnection *, std::exception_ptr) {
            try {
                // Closed cleanly, the file carries everything; a journal left
                // beside it would be replayed onto the new file.
                QFile::remove(path + QStringLiteral("-wal"));
                QFile::remove(path + QStringLiteral("-shm"));
                // Unlike QFile::rename, this replaces an existing file. The error_code form
                // reports a failed rename as a value, turned into a DatabaseError below.
                std::error_code error;
                std::filesystem::rename(std::filesystem::path(replacement.toStdU16String()),
                                        std::filesystem::path(path.toStdU16String()), error);
                if (error)
                    throw DatabaseError(QStringLiteral("Cannot replace the database: %1")
                                            .arg(QString::fromLocal8Bit(error.message().c_str())),
                                        14 /* SQLITE_CANTOPEN */);
            } catch (...) {
                // An exception leaving the job would end the worker thread and the program, so it
                // travels through the promise to the awaiting caller.
                promise->setException(std::current_exception());
            }
            promise->finish();
        },
        true);
    return awaitResult(std::move(future));
}

QCoro::Task<void> LocalDatabase::open()
{
    // The empty job is enough, since the worker opens the file before running it.
    return awaitResult(submit<void>([](SqlConnection &) {}));
}

QCoro::Task<QList<Row>> LocalDatabase::query(QString table, QueryOptions options)
{
    // The arguments are moved into the job because it runs later, when this function's parameters
    // are gone.
    return awaitResult(submit<QList<Row>>([table = std::move(table), options = std::move(options)](
                                              SqlConnection &c) { return c.query(table, options); }));
}

QCoro::Task<QList<Row>> LocalDatabase::rawQuery(QString sql, QVariantList args)
{
    return awaitResult(submit<QList<Row>>(
        [sql = std::move(sql), args = std::move(args)](SqlConnection &c) { return c.rawQuery(sql, args); }));
}

QCoro::Task<qint64> LocalDatabase::insert(QString table, Row row, ConflictRule rule)
{
    return awaitResult(submit<qint64>([table = std::move(table), row = std::move(row),
                                       rule](SqlConnection &c) { return c.insert(table, row, rule); }));
}

QCoro::Task<qint64> LocalDatabase::update(QString table, Row values, QString where, QVariantList args)
{
    // Each call is a job of its own, so another caller's job can run between two of them. Use
    // transaction() for changes that belong together.
    return awaitResult(submit<qint64>(
        [table = std::move(table), values = std::move(values), where = std::move(where),
         args = std::move(args)](SqlConnection &c) { return c.update(table, values, where, args); }));
}

QCoro::Task<qint64> LocalDatabase::remove(QString table, QString where, QVariantList args)
{
    return awaitResult(
        submit<qint64>([table = std::move(table), where = std::move(where),
                        args = std::move(args)](SqlConnection &c) { return c.remove(table, where, args); }));
}

QCoro::Task<void> LocalDatabase::execute(QString sql, QVariantList args)
{
    return awaitResult(submit<void>(
        [sql = std::move(sql), args = std::move(args)](SqlConnection &c) { c.execute(sql, args); }));
}

} // namespace trelvo

#include "data/SqlConnection.h"

#include "data/SqlBinding.h"
#include "data/Timestamp.h"

#include <sqlite3.h>

namespace trelvo {

namespace {

// local_time(text): the program's local form of any timestamp text (an
// offset or "Z" moved to local time), NULL for anything else. Readers that
// place rows on local days use it for the few rows not stored in that form.
void localTimeFunction(sqlite3_context *context, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) != SQLITE_TEXT) {
        sqlite3_result_null(context);
        return;
    }
    const auto *text = reinterpret_cast<const char *>(sqlite3_value_text(argv[0]));
    const std::optional<Timestamp> when =
        Timestamp::parse(QString::fromUtf8(text, sqlite3_value_bytes(argv[0])));
    if (!when) {
        sqlite3_result_null(context);
        return;
    }
    const QByteArray local = when->toLocal().toString().toUtf8();
    sqlite3_result_text(context, local.constData(), int(local.size()), SQLITE_TRANSIENT);
}

// Statements kept prepared; beyond this the cache starts over (the program
// issues a few dozen distinct statements, so this is never reached in practice).
constexpr qsizetype kStatementCacheSize = 256;

bool onlyBlanks(const char *tail)
{
    for (; tail && *tail; ++tail) {
        if (!QChar::isSpace(uchar(*tail)) && *tail != ';')
            return false;
    }
    return true;
}

} // namespace

std::unique_ptr<SqlConnection> SqlConnection::open(const QString &path)
{
    sqlite3 *db = nullptr;
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &db,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        const QString message = db ? sqlbinding::errorMessage(db) : QString::fromUtf8(sqlite3_errstr(rc));
        sqlite3_close_v2(db);
        throw DatabaseError(message, rc);
    }
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, 5000);
    // Double quotes always mean identifiers, never string literals.
    sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
    // Write-ahead log: a commit appends to the log and syncs it once, where the
    // rollback journal syncs the journal and the file several times; pages
    // that spill from the cache in a long transaction need no sync at all.
    // synchronous = FULL syncs the log at every commit, so a committed
    // check-in survives a power cut (NORMAL could lose the last commits).
    // Where the file cannot take a log, SQLite keeps the rollback journal.
    // Whoever copies the file (a backup) must checkpoint first or copy
    // through SQLite: the latest commits may still sit in the -wal file.
    sqlite3_exec(db, "PRAGMA journal_mode = WAL", nullptr, nullptr, nullptr);
    sqlite3_exec(db, "PRAGMA synchronous = FULL", nullptr, nullptr, nullptr);
    // Checkpoint after 32 MiB of log rather than 4 MiB: a page rewritten by
    // many small commits (a download's pages) is copied back once, not each time.
    sqlite3_exec(db, "PRAGMA wal_autocheckpoint = 8192", nullptr, nullptr, nullptr);
    addFunctions(db);
    return std::unique_ptr<SqlConnection>(new SqlConnection(db, path));
}

void SqlConnection::addFunctions(sqlite3 *db)
{
    sqlite3_create_function_v2(db, "local_time", 1, SQLITE_UTF8 | SQLITE_INNOCUOUS, nullptr,
                               &localTimeFunction, nullptr, nullptr, nullptr);
}

void SqlConnection::setLargeCache(bool large)
{
    execute(large ? QStringLiteral("PRAGMA cache_size = -16384")
                  : QStringLiteral("PRAGMA cache_size = -2000"));
}

SqlConnection::SqlConnection(sqlite3 *db, QString path) : m_db(db), m_path(std::move(path))
{
    sqlite3_update_hook(m_db, &SqlConnection::logWrite, this);
}

void SqlConnection::logWrite(void *self, int, const char *, const char *table, long long rowid)
{
    for (WriteLog &log : static_cast<SqlConnection *>(self)->m_writeLogs) {
        if (log.overflow || log.table != table)
            continue;
        if (log.rowids.size() >= log.limit)
            log.overflow = true;
        else
            log.rowids.append(rowid);
    }
}

void SqlConnection::unlogged(const QString &table)
{
    for (WriteLog &log : m_writeLogs) {
        if (table.isEmpty() || log.table == table.toUtf8())
            log.overflow = true;
    }
}

std::optional<QList<qint64>> SqlConnection::takeWrites(const QString &table, const char *reader, int limit)
{
    const QByteArray name = table.toUtf8();
    for (WriteLog &log : m_writeLogs) {
        if (log.table != name || log.reader != reader)
            continue;
        std::optional<QList<qint64>> taken;
        if (!log.overflow)
            taken = std::exchange(log.rowids, {});
        log.rowids.clear();
        log.overflow = false;
        log.limit = limit;
        return taken;
    }
    m_writeLogs.push_back({name, QByteArray(reader), {}, limit, false});
    return std::nullopt;
}

SqlConnection::~SqlConnection()
{
    for (sqlite3_stmt *stmt : std::as_const(m_statements))
        sqlite3_finalize(stmt);
    sqlite3_close_v2(m_db);
}

void SqlConnection::fail() const
{
    throw DatabaseError(sqlbinding::errorMessage(m_db), sqlite3_extended_errcode(m_db));
}

sqlite3_stmt *SqlConnection::cachedStatement(const QString &sql)
{
    if (sqlite3_stmt *stmt = m_statements.value(sql))
        return stmt;
    if (m_statements.size() >= kStatementCacheSize) {
        for (sqlite3_stmt *old : std::as_const(m_statements))
            sqlite3_finalize(old);
        m_statements.clear();
        m_lastInsert = {};
    }
    const QByteArray utf8 = sql.toUtf8();
    sqlite3_stmt *stmt = nullptr;
    const char *tail = nullptr;
    if (sqlite3_prepare_v3(m_db, utf8.constData(), int(utf8.size()), SQLITE_PREPARE_PERSISTENT, &stmt,
                           &tail) != SQLITE_OK)
        fail();
    if (!stmt)
        throw DatabaseError(QStringLiteral("The SQL text holds no statement"), SQLITE_MISUSE);
    if (!onlyBlanks(tail)) {
        sqlite3_finalize(stmt);
        throw DatabaseError(QStringLiteral("Only one SQL statement may be given here"), SQLITE_MISUSE);
    }
    m_statements.insert(sql, stmt);
    return stmt;
}

void SqlConnection::scan(const QString &sql, const QVariantList &args,
                         const std::function<void(sqlite3_stmt *)> &onRow)
{
    sqlite3_stmt *stmt = cachedStatement(sql);
    if (!sqlite3_stmt_readonly(stmt))
        throw DatabaseError(QStringLiteral("not a read-only statement: %1").arg(sql), SQLITE_MISUSE);
    sqlbinding::StatementUse use{stmt};
    sqlbinding::bindAll(stmt, args);
    for (;;) {
        const int rc = sqlite3_step(stmt);
        if (rc == SQLITE_DONE)
            return;
        if (rc != SQLITE_ROW)
            fail();
        onRow(stmt);
    }
}

QList<Row> SqlConnection::collect(sqlite3_stmt *stmt, const QVariantList &args)
{
    sqlbinding::StatementUse use{stmt};
    sqlbinding::bindAll(stmt, args);
    const int count = sqlite3_column_count(stmt);
    QStringList columns;
    QList<Row> rows;
    for (;;) {
        const int rc = sqlite3_step(stmt);
        if (rc == SQLITE_DONE)
            break;
        if (rc != SQLITE_ROW)
            fail();
        if (columns.isEmpty() && count > 0) {
            columns.reserve(count);
            for (int i = 0; i < count; ++i)
                columns.append(QString::fromUtf8(sqlite3_column_name(stmt, i)));
        }
        QVariantList values;
        values.reserve(count);
        for (int i = 0; i < count; ++i)
            values.append(sqlbinding::columnValue(stmt, i));
        rows.append(Row(columns, std::move(values)));
    }
    return rows;
}

QList<Row> SqlConnection::rawQuery(const QString &sql, const QVariantList &args)
{
    sqlite3_stmt *stmt = cachedStatement(sql);
    if (!sqlite3_stmt_readonly(stmt))
        forgetSchema();
    return collect(stmt, args);
}

void SqlConnection::execute(const QString &sql, const QVariantList &args)
{
    // The statement may change the schema; column lists are read again on demand.
    forgetSchema();
    run(sql, args);
}

void SqlConnection::run(const QString &sql, const QVariantList &args)
{
    if (!args.isEmpty()) {
        sqlite3_stmt *stmt = cachedStatement(sql);
        sqlbinding::StatementUse use{stmt};
        sqlbinding::bindAll(stmt, args);
        for (int rc = sqlite3_step(stmt); rc != SQLITE_DONE; rc = sqlite3_step(stmt)) {
            if (rc != SQLITE_ROW)
                fail();
        }
        return;
    }
    const QByteArray utf8 = sql.toUtf8();
    const char *next = utf8.constData();
    while (next && *next) {
        sqlite3_stmt *stmt = nullptr;
        if (sqlite3_prepare_v2(m_db, next, -1, &stmt, &next) != SQLITE_OK)
            fail();
        if (!stmt)
            break; // only blanks or comments left
        int rc;
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        }
        sqlite3_finalize(stmt);
        if (rc != SQLITE_DONE)
            fail();
    }
}

bool SqlConnection::inTransaction() const
{
    return sqlite3_get_autocommit(m_db) == 0;
}

SqlConnection::Transaction::Transaction(SqlConnection &connection, TransactionMode mode)
    : m_connection(connection)
{
    if (connection.m_depth == 0) {
        static const QString begin[] = {QStringLiteral("BEGIN DEFERRED"), QStringLiteral("BEGIN IMMEDIATE"),
                                        QStringLiteral("BEGIN EXCLUSIVE")};
        connection.run(begin[int(mode)]);
    } else {
        m_savepoint = QStringLiteral("trelvo_savepoint_%1").arg(connection.m_depth);
        connection.run(QLatin1String("SAVEPOINT ") + m_savepoint);
    }
    ++connection.m_depth;
}

void SqlConnection::Transaction::commit()
{
    m_connection.run(m_savepoint.isEmpty() ? QStringLiteral("COMMIT")
                                           : QLatin1String("RELEASE ") + m_savepoint);
    m_done = true;
}

SqlConnection::Transaction::~Transaction()
{
    --m_connection.m_depth;
    if (m_done)
        return;
    // SQLite may already have abandoned the transaction (disk full, I/O error).
    if (!m_connection.inTransaction())
        return;
    // Schema changes may be undone too.
    m_connection.forgetSchema();
    try {
        if (m_savepoint.isEmpty()) {
            m_connection.run(QStringLiteral("ROLLBACK"));
        } else {
            m_connection.run(QLatin1String("ROLLBACK TO ") + m_savepoint);
            m_connection.run(QLatin1String("RELEASE ") + m_savepoint);
        }
    } catch (const DatabaseError &) {
        // Nothing more can be done; the error that caused the rollback is on its way.
    }
}

} // namespace trelvo

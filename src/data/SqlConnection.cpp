#include "data/SqlConnection.h"

#include "data/Timestamp.h"

#include <sqlite3.h>

#include <limits>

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

QString quoted(const QString &identifier)
{
    QString text = identifier;
    text.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + text + QLatin1Char('"');
}

QLatin1String conflictClause(ConflictRule rule)
{
    switch (rule) {
    case ConflictRule::Abort:
        return QLatin1String("INSERT INTO ");
    case ConflictRule::Rollback:
        return QLatin1String("INSERT OR ROLLBACK INTO ");
    case ConflictRule::Fail:
        return QLatin1String("INSERT OR FAIL INTO ");
    case ConflictRule::Ignore:
        return QLatin1String("INSERT OR IGNORE INTO ");
    case ConflictRule::Replace:
        return QLatin1String("INSERT OR REPLACE INTO ");
    case ConflictRule::ReplaceById:
        return QLatin1String("INSERT INTO ");
    }
    return QLatin1String("INSERT INTO ");
}

QString errorMessage(sqlite3 *db)
{
    return QString::fromUtf8(sqlite3_errmsg(db));
}

// Binds one value, keeping its storage class (see Row.h).
void bindValue(sqlite3_stmt *stmt, int index, const QVariant &value)
{
    int rc = SQLITE_OK;
    if (!value.isValid() || value.isNull()) {
        rc = sqlite3_bind_null(stmt, index);
    } else {
        switch (value.typeId()) {
        case QMetaType::Bool:
            rc = sqlite3_bind_int64(stmt, index, value.toBool() ? 1 : 0);
            break;
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::Long:
        case QMetaType::ULong:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Char:
        case QMetaType::SChar:
        case QMetaType::UChar:
            rc = sqlite3_bind_int64(stmt, index, value.toLongLong());
            break;
        case QMetaType::ULongLong:
            if (value.toULongLong() > quint64(std::numeric_limits<qint64>::max()))
                throw DatabaseError(QStringLiteral("Argument %1 is too large for an INTEGER").arg(index),
                                    SQLITE_RANGE);
            rc = sqlite3_bind_int64(stmt, index, value.toLongLong());
            break;
        case QMetaType::Double:
        case QMetaType::Float:
            rc = sqlite3_bind_double(stmt, index, value.toDouble());
            break;
        case QMetaType::QString: {
            const QString text = value.toString();
            rc = sqlite3_bind_text16(stmt, index, text.utf16(), int(text.size() * 2), SQLITE_TRANSIENT);
            break;
        }
        case QMetaType::QByteArray: {
            const QByteArray bytes = value.toByteArray();
            rc = sqlite3_bind_blob64(stmt, index, bytes.constData(), sqlite3_uint64(bytes.size()),
                                     SQLITE_TRANSIENT);
            break;
        }
        default:
            if (value.typeId() == qMetaTypeId<Timestamp>()) {
                const QString text = value.value<Timestamp>().toString();
                rc = sqlite3_bind_text16(stmt, index, text.utf16(), int(text.size() * 2), SQLITE_TRANSIENT);
                break;
            }
            throw DatabaseError(QStringLiteral("Argument %1 has a type that cannot be stored: %2")
                                    .arg(index)
                                    .arg(QString::fromLatin1(value.typeName())),
                                SQLITE_MISMATCH);
        }
    }
    if (rc != SQLITE_OK)
        throw DatabaseError(errorMessage(sqlite3_db_handle(stmt)), rc);
}

QVariant columnValue(sqlite3_stmt *stmt, int i)
{
    switch (sqlite3_column_type(stmt, i)) {
    case SQLITE_INTEGER:
        return QVariant(qint64(sqlite3_column_int64(stmt, i)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(stmt, i));
    case SQLITE_TEXT: {
        const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(stmt, i));
        return QVariant(QString::fromUtf8(text, sqlite3_column_bytes(stmt, i)));
    }
    case SQLITE_BLOB: {
        const auto *data = static_cast<const char *>(sqlite3_column_blob(stmt, i));
        return QVariant(QByteArray(data, sqlite3_column_bytes(stmt, i)));
    }
    default:
        return QVariant();
    }
}

// Puts a cached statement back in its initial state when a use ends.
struct StatementUse
{
    sqlite3_stmt *stmt;
    ~StatementUse()
    {
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
    }
};

void bindAll(sqlite3_stmt *stmt, const QVariantList &args)
{
    const int expected = sqlite3_bind_parameter_count(stmt);
    if (expected != args.size())
        throw DatabaseError(QStringLiteral("The statement takes %1 arguments but %2 were given")
                                .arg(expected)
                                .arg(args.size()),
                            SQLITE_RANGE);
    for (int i = 0; i < expected; ++i)
        bindValue(stmt, i + 1, args.at(i));
}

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
        const QString message = db ? errorMessage(db) : QString::fromUtf8(sqlite3_errstr(rc));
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
    // 16 MiB of page cache (SQLite's default is 2 MiB): the id index of a
    // table of some 100,000 rows stays in memory while a download merges.
    sqlite3_exec(db, "PRAGMA cache_size = -16384", nullptr, nullptr, nullptr);
    // Checkpoint after 32 MiB of log rather than 4 MiB: a page rewritten by
    // many small commits (a download's pages) is copied back once, not each time.
    sqlite3_exec(db, "PRAGMA wal_autocheckpoint = 8192", nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "local_time", 1, SQLITE_UTF8 | SQLITE_INNOCUOUS, nullptr,
                               &localTimeFunction, nullptr, nullptr, nullptr);
    return std::unique_ptr<SqlConnection>(new SqlConnection(db, path));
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

std::optional<QList<qint64>> SqlConnection::takeWrites(const QString &table, int limit)
{
    const QByteArray name = table.toUtf8();
    for (WriteLog &log : m_writeLogs) {
        if (log.table != name)
            continue;
        std::optional<QList<qint64>> taken;
        if (!log.overflow)
            taken = std::exchange(log.rowids, {});
        log.rowids.clear();
        log.overflow = false;
        log.limit = limit;
        return taken;
    }
    m_writeLogs.push_back({name, {}, limit, false});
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
    throw DatabaseError(errorMessage(m_db), sqlite3_extended_errcode(m_db));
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
    StatementUse use{stmt};
    bindAll(stmt, args);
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
    StatementUse use{stmt};
    bindAll(stmt, args);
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
            values.append(columnValue(stmt, i));
        rows.append(Row(columns, std::move(values)));
    }
    return rows;
}

QStringList SqlConnection::tableColumns(const QString &table)
{
    auto it = m_columns.constFind(table);
    if (it != m_columns.constEnd())
        return *it;
    QStringList names;
    for (const Row &row :
         rawQuery(QStringLiteral("SELECT name FROM pragma_table_info(?) ORDER BY cid"), {table}))
        names.append(row.values().first().toString());
    m_columns.insert(table, names);
    return names;
}

void SqlConnection::checkTable(const QString &table)
{
    if (!hasTable(table))
        throw DatabaseError(QStringLiteral("no such table: ") + table, SQLITE_ERROR);
}

void SqlConnection::checkColumns(const QString &table, const QStringList &columns)
{
    const QStringList known = tableColumns(table);
    if (known.isEmpty())
        throw DatabaseError(QStringLiteral("no such table: ") + table, SQLITE_ERROR);
    for (const QString &column : columns) {
        if (!known.contains(column, Qt::CaseInsensitive))
            throw DatabaseError(QStringLiteral("table %1 has no column named %2").arg(table, column),
                                SQLITE_ERROR);
    }
}

void SqlConnection::forgetSchema()
{
    m_columns.clear();
    m_lastInsert = {}; // an upsert lists the table's columns
}

QList<Row> SqlConnection::query(const QString &table, const QueryOptions &options)
{
    QString sql = QStringLiteral("SELECT ");
    sql += options.columns.isEmpty() ? QStringLiteral("*") : options.columns.join(QLatin1String(", "));
    sql += QLatin1String(" FROM ") + quoted(table);
    if (!options.where.isEmpty())
        sql += QLatin1String(" WHERE ") + options.where;
    if (!options.orderBy.isEmpty())
        sql += QLatin1String(" ORDER BY ") + options.orderBy;
    QVariantList args = options.args;
    if (options.limit || options.offset) {
        sql += QLatin1String(" LIMIT ?");
        args.append(options.limit.value_or(-1));
    }
    if (options.offset) {
        sql += QLatin1String(" OFFSET ?");
        args.append(*options.offset);
    }
    if (!m_statements.contains(sql))
        checkTable(table);
    return collect(cachedStatement(sql), args);
}

QList<Row> SqlConnection::rawQuery(const QString &sql, const QVariantList &args)
{
    sqlite3_stmt *stmt = cachedStatement(sql);
    if (!sqlite3_stmt_readonly(stmt))
        forgetSchema();
    return collect(stmt, args);
}

qint64 SqlConnection::insert(const QString &table, const Row &row, ConflictRule rule)
{
    const bool memoHit = m_lastInsert.stmt && m_lastInsert.rule == rule && m_lastInsert.table == table &&
                         m_lastInsert.columns == row.columns();
    sqlite3_stmt *stmt = memoHit ? m_lastInsert.stmt : prepareInsert(table, row, rule);
    StatementUse use{stmt};
    bindAll(stmt, row.values());
    int rc = sqlite3_step(stmt);
    qint64 rowId = 0;
    if (rc == SQLITE_ROW) { // RETURNING
        rowId = sqlite3_column_int64(stmt, 0);
        rc = sqlite3_step(stmt);
    } else if (rc == SQLITE_DONE) {
        rowId = sqlite3_changes64(m_db) > 0 ? qint64(sqlite3_last_insert_rowid(m_db)) : 0;
    }
    if (rc != SQLITE_DONE)
        fail();
    // The rows an OR REPLACE deleted pass the update hook by.
    if (rule == ConflictRule::Replace)
        unlogged(table);
    return rowId;
}

sqlite3_stmt *SqlConnection::prepareInsert(const QString &table, const Row &row, ConflictRule rule)
{
    QString sql = conflictClause(rule) + quoted(table);
    if (row.isEmpty()) {
        sql += QLatin1String(" DEFAULT VALUES");
    } else {
        sql += QLatin1String(" (");
        for (qsizetype i = 0; i < row.size(); ++i) {
            if (i)
                sql += QLatin1String(", ");
            sql += quoted(row.columns().at(i));
        }
        sql += QLatin1String(") VALUES (?");
        for (qsizetype i = 1; i < row.size(); ++i)
            sql += QLatin1String(", ?");
        sql += QLatin1Char(')');
    }
    if (rule == ConflictRule::ReplaceById) {
        if (row.isNull(u"id"))
            throw DatabaseError(QStringLiteral("Replacing a row needs its id"), SQLITE_MISUSE);
        // `excluded` holds the declared default of every column the row leaves
        // out, so the old row is replaced whole, as REPLACE would.
        sql += QLatin1String(" ON CONFLICT(\"id\") DO UPDATE SET ");
        bool first = true;
        for (const QString &column : tableColumns(table)) {
            if (column.compare(QLatin1String("id"), Qt::CaseInsensitive) == 0)
                continue;
            if (!first)
                sql += QLatin1String(", ");
            first = false;
            sql += quoted(column) + QLatin1String(" = excluded.") + quoted(column);
        }
        sql += QLatin1String(" RETURNING rowid");
    }
    if (!m_statements.contains(sql))
        checkColumns(table, row.columns());
    sqlite3_stmt *stmt = cachedStatement(sql);
    m_lastInsert = {table, rule, row.columns(), stmt};
    return stmt;
}

qint64 SqlConnection::update(const QString &table, const Row &values, const QString &where,
                             const QVariantList &args)
{
    if (values.isEmpty())
        throw DatabaseError(QStringLiteral("An update needs at least one column"), SQLITE_MISUSE);
    QString sql = QLatin1String("UPDATE ") + quoted(table) + QLatin1String(" SET ");
    for (qsizetype i = 0; i < values.size(); ++i) {
        if (i)
            sql += QLatin1String(", ");
        sql += quoted(values.columns().at(i)) + QLatin1String(" = ?");
    }
    if (!where.isEmpty())
        sql += QLatin1String(" WHERE ") + where;
    if (!m_statements.contains(sql))
        checkColumns(table, values.columns());
    sqlite3_stmt *stmt = cachedStatement(sql);
    StatementUse use{stmt};
    bindAll(stmt, values.values() + args);
    if (sqlite3_step(stmt) != SQLITE_DONE)
        fail();
    return qint64(sqlite3_changes64(m_db));
}

qint64 SqlConnection::remove(const QString &table, const QString &where, const QVariantList &args)
{
    QString sql = QLatin1String("DELETE FROM ") + quoted(table);
    if (!where.isEmpty())
        sql += QLatin1String(" WHERE ") + where;
    if (!m_statements.contains(sql))
        checkTable(table);
    sqlite3_stmt *stmt = cachedStatement(sql);
    StatementUse use{stmt};
    bindAll(stmt, args);
    if (sqlite3_step(stmt) != SQLITE_DONE)
        fail();
    // A DELETE without WHERE empties the table at once, without calling the
    // update hook for its rows.
    if (where.isEmpty())
        unlogged(table);
    return qint64(sqlite3_changes64(m_db));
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
        StatementUse use{stmt};
        bindAll(stmt, args);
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

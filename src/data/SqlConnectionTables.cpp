/*
 * Builds the SQL text for reads and writes on a single table, with that text doubling as the key
 * of the statement cache. Names are checked against the schema only when the text is not cached
 * yet, so a repeated call goes straight to binding and stepping. Values never enter the text; they
 * are bound in the order of its placeholders. Inserts have a shorter path still: while table, rule
 * and columns match the previous insert, its statement is reused without building any text. That
 * memo and the column lists last until forgetSchema() drops them.
 */
#include "data/SqlConnection.h"

#include "data/SqlBinding.h"

#include <sqlite3.h>

namespace trelvo {

namespace {

// Doubling inner quotes keeps the whole name one identifier: a"b becomes "a""b".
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
    // Starts as a plain INSERT because prepareInsert() appends the ON CONFLICT clause that does
    // the replacing.
    case ConflictRule::ReplaceById:
        return QLatin1String("INSERT INTO ");
    }
    return QLatin1String("INSERT INTO ");
}

} // namespace

QStringList SqlConnection::tableColumns(const QString &table)
{
    auto it = m_columns.constFind(table);
    if (it != m_columns.constEnd())
        return *it;
    QStringList names;
    // Goes through rawQuery() because query() would come back here by way of checkTable(). The
    // table name is an ordinary bound value in this statement, so it needs no quoting.
    for (const Row &row :
         rawQuery(QStringLiteral("SELECT name FROM pragma_table_info(?) ORDER BY cid"), {table}))
        names.append(row.values().first().toString());
    // An empty list is cached too, so a table found missing stays missing until forgetSchema()
    // runs.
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
        // SQLite compares column names without regard to case, so "ID" must pass for a column
        // declared as "id".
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
    // SQLite accepts OFFSET only after LIMIT, and a negative limit means none. An offset of 20
    // alone gives "LIMIT ? OFFSET ?" bound to -1 and 20. Both follow the arguments of `where`, as
    // their placeholders do, and binding them lets every page share one statement.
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

qint64 SqlConnection::insert(const QString &table, const Row &row, ConflictRule rule)
{
    // The order of the columns counts, since values are bound by position: rows with columns (a,
    // b) and (b, a) need different statements.
    const bool memoHit = m_lastInsert.stmt && m_lastInsert.rule == rule && m_lastInsert.table == table &&
                         m_lastInsert.columns == row.columns();
    sqlite3_stmt *stmt = memoHit ? m_lastInsert.stmt : prepareInsert(table, row, rule);
    sqlbinding::StatementUse use{stmt};
    sqlbinding::bindAll(stmt, row.values());
    int rc = sqlite3_step(stmt);
    qint64 rowId = 0;
    // An upsert that ends in an update leaves SQLite's last insert rowid alone, so the rowid is
    // taken from RETURNING. The second step brings the statement to its end, where a late error
    // would show.
    if (rc == SQLITE_ROW) { // RETURNING
        rowId = sqlite3_column_int64(stmt, 0);
        rc = sqlite3_step(stmt);
    } else if (rc == SQLITE_DONE) {
        // After an ignored insert the last insert rowid still belongs to an earlier row; the
        // change count of 0 reveals that nothing was written.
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
    // SQL has no form with an empty column list, so a row without columns takes the declared
    // defaults.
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
            // The id is what the two rows conflict on, so it needs no assignment. For columns id
            // and name the clause sets only "name" = excluded."name".
            if (column.compare(QLatin1String("id"), Qt::CaseInsensitive) == 0)
                continue;
            if (!first)
                sql += QLatin1String(", ");
            first = false;
            sql += quoted(column) + QLatin1String(" = excluded.") + quoted(column);
        }
        sql += QLatin1String(" RETURNING rowid");
    }
    // For a missing table the SET list above is empty, but checkColumns() throws before that text
    // can be prepared.
    if (!m_statements.contains(sql))
        checkColumns(table, row.columns());
    sqlite3_stmt *stmt = cachedStatement(sql);
    m_lastInsert = {table, rule, row.columns(), stmt};
    return stmt;
}

qint64 SqlConnection::update(const QString &table, const Row &values, const QString &where,
                             const QVariantList &args)
{
    // Without a column the text would end in a bare SET, which is not valid SQL.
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
    sqlbinding::StatementUse use{stmt};
    // The SET placeholders come before those of `where`, so the values go first: setting a = 1 and
    // b = 2 where "id = ?" with 7 binds 1, 2, 7.
    sqlbinding::bindAll(stmt, values.values() + args);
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
    sqlbinding::StatementUse use{stmt};
    sqlbinding::bindAll(stmt, args);
    if (sqlite3_step(stmt) != SQLITE_DONE)
        fail();
    // A DELETE without WHERE empties the table at once, without calling the
    // update hook for its rows.
    if (where.isEmpty())
        unlogged(table);
    return qint64(sqlite3_changes64(m_db));
}

} // namespace trelvo

#pragma once

// The reference side of the read benchmarks: the same statement text run
// straight through SQLite's C API on its own connection, prepared once, every
// column of every row read, no worker thread and no records. What the
// program's query code adds on top of this is its own cost.

#include "data/SqlConnection.h"

#include <QHash>
#include <QString>
#include <QVariantList>

#include <sqlite3.h>

#include <cstdio>
#include <utility>

namespace trelvo::bench {

class DirectSql
{
public:
    explicit DirectSql(const QString &path)
    {
        sqlite3_open_v2(path.toUtf8().constData(), &m_db, SQLITE_OPEN_READWRITE, nullptr);
        sqlite3_busy_timeout(m_db, 5000);
        // The program's statements call its own functions.
        SqlConnection::addFunctions(m_db);
        // The program's page cache size, so both sides read from the same
        // amount of cached pages.
        sqlite3_exec(m_db, "PRAGMA cache_size = -16384", nullptr, nullptr, nullptr);
    }
    ~DirectSql()
    {
        for (sqlite3_stmt *stmt : std::as_const(m_statements))
            sqlite3_finalize(stmt);
        sqlite3_close_v2(m_db);
    }
    DirectSql(const DirectSql &) = delete;
    DirectSql &operator=(const DirectSql &) = delete;

    void execute(const char *sql) { sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr); }

    // Runs the statement with the arguments and reads every value; returns
    // the number of rows, or -1 when SQLite reports an error.
    qint64 rows(const QString &sql, const QVariantList &args)
    {
        sqlite3_stmt *stmt = statement(sql);
        if (!stmt)
            return -1;
        for (int i = 0; i < args.size(); ++i)
            bind(stmt, i + 1, args.at(i));
        qint64 count = 0;
        qint64 bytes = 0;
        int rc;
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            ++count;
            const int columns = sqlite3_column_count(stmt);
            for (int c = 0; c < columns; ++c) {
                switch (sqlite3_column_type(stmt, c)) {
                case SQLITE_INTEGER:
                    bytes += sqlite3_column_int64(stmt, c);
                    break;
                case SQLITE_FLOAT:
                    bytes += qint64(sqlite3_column_double(stmt, c));
                    break;
                case SQLITE_TEXT:
                    bytes += sqlite3_column_text(stmt, c)[0];
                    bytes += sqlite3_column_bytes(stmt, c);
                    break;
                default:
                    break;
                }
            }
        }
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
        m_sink += bytes;
        return rc == SQLITE_DONE ? count : -1;
    }

    // The first column of the first row (a count).
    qint64 scalar(const QString &sql, const QVariantList &args)
    {
        sqlite3_stmt *stmt = statement(sql);
        if (!stmt)
            return -1;
        for (int i = 0; i < args.size(); ++i)
            bind(stmt, i + 1, args.at(i));
        const qint64 value = sqlite3_step(stmt) == SQLITE_ROW ? sqlite3_column_int64(stmt, 0) : 0;
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
        return value;
    }

    qint64 sink() const { return m_sink; }

private:
    sqlite3_stmt *statement(const QString &sql)
    {
        auto found = m_statements.find(sql);
        if (found != m_statements.end())
            return *found;
        sqlite3_stmt *stmt = nullptr;
        if (sqlite3_prepare_v3(m_db, sql.toUtf8().constData(), -1, SQLITE_PREPARE_PERSISTENT, &stmt,
                               nullptr) != SQLITE_OK) {
            // A baseline that does nothing would look fast: say so.
            std::fprintf(stderr, "DirectSql: %s\n  in: %s\n", sqlite3_errmsg(m_db), qPrintable(sql));
            return nullptr;
        }
        m_statements.insert(sql, stmt);
        return stmt;
    }

    static void bind(sqlite3_stmt *stmt, int i, const QVariant &value)
    {
        switch (value.typeId()) {
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::UInt:
        case QMetaType::ULongLong:
            sqlite3_bind_int64(stmt, i, value.toLongLong());
            break;
        case QMetaType::Double:
            sqlite3_bind_double(stmt, i, value.toDouble());
            break;
        default: {
            const QByteArray text = value.toString().toUtf8();
            sqlite3_bind_text(stmt, i, text.constData(), int(text.size()), SQLITE_TRANSIENT);
        }
        }
    }

    sqlite3 *m_db = nullptr;
    QHash<QString, sqlite3_stmt *> m_statements;
    qint64 m_sink = 0;
};

} // namespace trelvo::bench

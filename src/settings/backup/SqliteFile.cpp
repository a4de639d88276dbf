/*
 * Wraps one SQLite file in the C API and turns its failures into AppError. Queries and statements
 * take the same path: prepare, bind the texts by position, step, and let a scoped Statement
 * finalize on return or throw. close() is the checked way to finish, while the destructor closes
 * without reporting a result.
 */
#include "settings/backup/SqliteFile.h"

#include "common/AppError.h"

#include <QFile>

#include <sqlite3.h>

namespace trelvo {

namespace {

struct Statement
{
    sqlite3_stmt *stmt = nullptr;
    // SQLITE_STATIC makes SQLite keep the pointer instead of copying, so these bytes must outlive
    // the stepping. A growing list moves the QByteArray objects, not their heap data.
    QList<QByteArray> bound; // kept alive until the statement is finalized
    ~Statement() { sqlite3_finalize(stmt); }
};

} // namespace

SqliteFile::SqliteFile(const QString &path, Mode mode, Texts texts) : m_texts(std::move(texts))
{
    int flags = SQLITE_OPEN_READONLY;
    if (mode == Mode::ReadWrite)
        flags = SQLITE_OPEN_READWRITE;
    else if (mode == Mode::Create)
        flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &m_db, flags, nullptr) != SQLITE_OK)
        fail(m_texts.open);
}

SqliteFile::~SqliteFile()
{
    sqlite3_close(m_db);
}

void SqliteFile::fail(const QString &what, int rc) const
{
    // A result code gives SQLite's general text for it; without one, the connection's latest
    // message is used.
    const QString detail = rc != 0 ? QString::fromUtf8(sqlite3_errstr(rc))
                           : m_db  ? QString::fromUtf8(sqlite3_errmsg(m_db))
                                   : QString();
    throw AppError(detail.isEmpty() ? what : what + QStringLiteral(": ") + detail);
}

QStringList SqliteFile::column(const QString &sql, const QStringList &args) const
{
    Statement s;
    if (sqlite3_prepare_v2(m_db, sql.toUtf8().constData(), -1, &s.stmt, nullptr) != SQLITE_OK)
        fail(m_texts.read);
    for (int i = 0; i < args.size(); ++i) {
        s.bound << args.at(i).toUtf8();
        sqlite3_bind_text(s.stmt, i + 1, s.bound.last().constData(), int(s.bound.last().size()),
                          SQLITE_STATIC);
    }
    QStringList values;
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step(s.stmt)) == SQLITE_ROW) {
        const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(s.stmt, 0));
        values << (text ? QString::fromUtf8(text) : QString());
    }
    if (rc != SQLITE_DONE)
        fail(m_texts.read, rc);
    return values;
}

void SqliteFile::exec(const QString &sql, const QStringList &args)
{
    Statement s;
    if (sqlite3_prepare_v2(m_db, sql.toUtf8().constData(), -1, &s.stmt, nullptr) != SQLITE_OK)
        fail(m_texts.write);
    for (int i = 0; i < args.size(); ++i) {
        s.bound << args.at(i).toUtf8();
        sqlite3_bind_text(s.stmt, i + 1, s.bound.last().constData(), int(s.bound.last().size()),
                          SQLITE_STATIC);
    }
    const int rc = sqlite3_step(s.stmt);
    if (rc != SQLITE_DONE && rc != SQLITE_ROW)
        fail(m_texts.write);
}

void SqliteFile::copyFrom(sqlite3 *source)
{
    sqlite3_backup *backup = sqlite3_backup_init(m_db, "main", source, "main");
    if (!backup)
        fail(m_texts.write);
    const int stepped = sqlite3_backup_step(backup, -1);
    // Finished before the check, because the backup must be released after a failed step too. With
    // -1 one step copies all pages, so any result but SQLITE_DONE, such as SQLITE_BUSY, is a
    // failure.
    sqlite3_backup_finish(backup);
    if (stepped != SQLITE_DONE)
        fail(m_texts.write, stepped);
}

void SqliteFile::close()
{
    sqlite3 *db = m_db;
    // Cleared first, so the destructor closes null, which does nothing, and not the same handle
    // again.
    m_db = nullptr;
    if (sqlite3_close(db) != SQLITE_OK) {
        sqlite3_close_v2(db);
        throw AppError(m_texts.write);
    }
}

} // namespace trelvo

/*
 * Copies an old database into the data folder the first time it is needed, leaving the source
 * untouched. The copy is built under a temporary name, checked, and only then renamed to the
 * target, so a file at the target name is always a complete one. The helpers throw DatabaseError
 * with SQLite's result code, and bringOverEarlierDatabase() turns those codes into FolderError
 * reasons. The connections are closed before the rename or any clean-up of the temporary file.
 */
#include "data/EarlierDatabase.h"

#include "data/DataFolder.h"
#include "data/Schema.h"

#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#include <cstdio>
#include <memory>

namespace trelvo::datafolder {

namespace {

// Closing a null handle does nothing, so a Handle may wrap the result of a failed open.
struct CloseDatabase
{
    void operator()(sqlite3 *db) const { sqlite3_close_v2(db); }
};
using Handle = std::unique_ptr<sqlite3, CloseDatabase>;

// The connection's own message is the more specific one; without a connection only the generic
// text for the code is left.
QString lastError(sqlite3 *db, int rc)
{
    return db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc));
}

// Opens without creating; throws `rc` and SQLite's text.
Handle openFile(const QString &path, int flags)
{
    sqlite3 *raw = nullptr;
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &raw, flags, nullptr);
    // Owned before the result is checked, because SQLite usually hands back a connection even when
    // the open fails, and that one must be closed too.
    Handle db(raw);
    if (rc != SQLITE_OK)
        throw DatabaseError(lastError(raw, rc), rc);
    sqlite3_extended_result_codes(raw, 1);
    return db;
}

// The first column of every row of a statement without arguments.
QStringList column(sqlite3 *db, const char *sql)
{
    sqlite3_stmt *raw = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &raw, nullptr);
    // Finalizing a null statement is harmless, so a failed prepare can go through the same owner.
    std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt *)> stmt(raw, sqlite3_finalize);
    if (rc != SQLITE_OK)
        throw DatabaseError(lastError(db, rc), rc);
    QStringList values;
    while ((rc = sqlite3_step(raw)) == SQLITE_ROW)
        values << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(raw, 0)));
    // The loop stops at anything but a row; only SQLITE_DONE means the list is complete.
    if (rc != SQLITE_DONE)
        throw DatabaseError(lastError(db, rc), rc);
    return values;
}

int userVersion(sqlite3 *db)
{
    const QStringList values = column(db, "PRAGMA user_version");
    return values.isEmpty() ? 0 : values.first().toInt();
}

// Page by page through SQLite's backup, which reads the committed pages of
// the write-ahead log as well as the main file.
void copyInto(sqlite3 *source, sqlite3 *target)
{
    sqlite3_backup *backup = sqlite3_backup_init(target, "main", source, "main");
    // A failed backup_init leaves its error on the target connection, not on the source.
    if (!backup)
        throw DatabaseError(lastError(target, SQLITE_ERROR), sqlite3_extended_errcode(target));
    // -1 copies all pages in one step.
    const int stepped = sqlite3_backup_step(backup, -1);
    // Finishing releases the backup and is needed after a failed step as well, so both results are
    // collected before either one throws.
    const int finished = sqlite3_backup_finish(backup);
    if (stepped != SQLITE_DONE)
        throw DatabaseError(QString::fromUtf8(sqlite3_errstr(stepped)), stepped);
    if (finished != SQLITE_OK)
        throw DatabaseError(lastError(target, finished), finished);
}

void checkIntegrity(sqlite3 *db)
{
    // A sound database answers with the single row "ok"; otherwise each row describes a problem,
    // and the first three go into the message.
    const QStringList problems = column(db, "PRAGMA integrity_check");
    if (problems != QStringList{QStringLiteral("ok")})
        throw DatabaseError(QStringLiteral("the integrity check failed (%1)")
                                .arg(problems.mid(0, 3).join(QStringLiteral("; "))),
                            SQLITE_CORRUPT);
}

void removeWithJournals(const QString &path)
{
    // The side files go with the main file, since SQLite could apply a leftover journal to the
    // next copy. Files that do not exist are skipped.
    for (const char *suffix : {"", "-journal", "-wal", "-shm"})
        QFile::remove(path + QLatin1String(suffix));
}

// The copy, checked, under its own name beside `target`.
void writeCheckedCopy(const QString &earlier, const QString &copy)
{
    // Read-only: the earlier file and its log stay exactly as they are.
    Handle source = openFile(earlier, SQLITE_OPEN_READONLY);
    const int version = userVersion(source.get());
    // Refused before the copy is created. With currentVersion 8, a file at 9 stops here, while 8
    // or lower is copied as it is and left for schema::migrate to upgrade.
    if (version > schema::currentVersion)
        throw FolderError(FolderError::Reason::EarlierTooNew, earlier);
    Handle target;
    // Caught separately because a failure here concerns the new place; errors from the other steps
    // are reported against the earlier file or a full disk.
    try {
        target = openFile(copy, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    } catch (const DatabaseError &e) {
        throw FolderError(FolderError::Reason::Unwritable, copy, e.message());
    }
    copyInto(source.get(), target.get());
    source.reset();
    checkIntegrity(target.get());
}

} // namespace

EarlierDatabase bringOverEarlierDatabase(const QString &earlier, const QString &target)
{
    const bool hasEarlier = QFileInfo(earlier).isFile();
    if (QFileInfo::exists(target)) {
        // The canonical paths are compared so that no message appears when both names lead to the
        // same file.
        if (hasEarlier && QFileInfo(earlier).canonicalFilePath() != QFileInfo(target).canonicalFilePath())
            std::fprintf(stderr, "Trelvo: %s is not used; the database is %s\n", qPrintable(earlier),
                         qPrintable(target));
        return EarlierDatabase::Ignored;
    }
    if (!hasEarlier)
        return EarlierDatabase::None;

    // A copy left by an interrupted start is made again from the start.
    const QString copy = target + QStringLiteral(".moving");
    removeWithJournals(copy);
    try {
        writeCheckedCopy(earlier, copy);
    } catch (const FolderError &) {
        // FolderError derives from DatabaseError, so this handler has to come first. Unwinding has
        // already closed both connections, which lets the files be removed on Windows too.
        removeWithJournals(copy);
        throw;
    } catch (const DatabaseError &e) {
        removeWithJournals(copy);
        // Extended codes keep the primary code in the low byte: 3338 & 0xff is 10, SQLITE_IOERR.
        const int code = e.code() & 0xff;
        if (code == SQLITE_FULL)
            throw FolderError(FolderError::Reason::DiskFull, QFileInfo(target).absolutePath(), e.message());
        throw FolderError(FolderError::Reason::EarlierUnusable, earlier, e.message());
    }
    // QFile::rename does not overwrite, so a file that has appeared at the target meanwhile is
    // kept and reported as Unwritable.
    if (!QFile::rename(copy, target)) {
        removeWithJournals(copy);
        throw FolderError(FolderError::Reason::Unwritable, target);
    }
    std::fprintf(
        stderr,
        "Trelvo: moved the database from %s to %s; the old file is left where it was and no longer used\n",
        qPrintable(earlier), qPrintable(target));
    return EarlierDatabase::Moved;
}

} // namespace trelvo::datafolder

/*
 * Decides where the data folder is, claims it for one running copy and turns failures to use it
 * into FolderError. location() feeds databasePath(), while lock() creates a folder and takes the
 * lock file in it. rethrowOpenFailure() sorts SQLite errors into the same reasons, with diskFull()
 * telling a full disk from a folder that cannot be written.
 */
#include "data/DataFolder.h"

#include "data/LocalDatabase.h"

#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QMutex>
#include <QStandardPaths>
#include <QStorageInfo>

#include <sqlite3.h>

namespace trelvo::datafolder {

namespace {

// Guards g_override, which location() reads and setLocation() writes.
QMutex g_mutex;
QString g_override;

// Below this the disk is taken as full: SQLite needs room for its journal
// before it can write a single page.
constexpr qint64 kFullBelowBytes = 1024 * 1024;

bool diskFull(const QString &folder)
{
    // The nearest folder that exists: the data folder itself may not yet.
    QString existing = QDir::cleanPath(folder);
    // If /data/a/b does not exist yet, /data/a is tried, then /data. The root is its own parent,
    // which ends the loop.
    while (!QFileInfo(existing).isDir()) {
        const QString up = QFileInfo(existing).absolutePath();
        if (up == existing)
            break;
        existing = up;
    }
    const QStorageInfo storage(existing);
    // An unknown size (invalid or negative) counts as not full, so callers then report another
    // reason.
    return storage.isValid() && storage.bytesAvailable() >= 0 && storage.bytesAvailable() < kFullBelowBytes;
}

QString cleaned(const QString &folder)
{
    return QDir::cleanPath(QDir(folder).absolutePath());
}

QString messageFor(FolderError::Reason reason, const QString &place, const QString &detail)
{
    switch (reason) {
    case FolderError::Reason::Unwritable:
        return QStringLiteral("Trelvo cannot write to its data folder: %1").arg(place);
    case FolderError::Reason::DiskFull:
        return QStringLiteral("The disk holding Trelvo's data folder is full: %1").arg(place);
    case FolderError::Reason::InUse:
        return QStringLiteral("Trelvo is already running with the data folder %1").arg(place);
    case FolderError::Reason::EarlierUnusable:
        return QStringLiteral("The database found at %1 cannot be moved to the data folder: %2")
            .arg(place, detail);
    case FolderError::Reason::EarlierTooNew:
        return QStringLiteral("The database found at %1 was written by a newer version of Trelvo").arg(place);
    }
    return place;
}

} // namespace

QString location()
{
    {
        // The order is override, environment variable, then the platform's standard folder. The
        // lock covers only the override.
        QMutexLocker lock(&g_mutex);
        if (!g_override.isEmpty())
            return g_override;
    }
    const QString fromEnvironment = qEnvironmentVariable(environmentVariable);
    if (!fromEnvironment.isEmpty())
        return cleaned(fromEnvironment);
    return cleaned(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation));
}

void setLocation(const QString &folder)
{
    QMutexLocker lock(&g_mutex);
    // An empty folder clears the override, so location() falls back to the environment or the
    // default.
    g_override = folder.isEmpty() ? QString() : cleaned(folder);
}

QString databasePath()
{
    return QDir(location()).filePath(LocalDatabase::fileName());
}

QString earlierDatabasePath()
{
    // Depends on the working directory: started in /opt/app, this looks in /opt/app/databases.
    return QDir::current().absoluteFilePath(QStringLiteral("databases/") + LocalDatabase::fileName());
}

// The base class is initialised before the members, so messageFor reads place and detail before
// they are moved from.
FolderError::FolderError(Reason reason, QString place, QString detail)
    : DatabaseError(messageFor(reason, place, detail), SQLITE_CANTOPEN), m_reason(reason),
      m_place(std::move(place)), m_detail(std::move(detail))
{
}

QString FolderError::reasonName(Reason reason)
{
    switch (reason) {
    case Reason::Unwritable:
        return QStringLiteral("unwritable");
    case Reason::DiskFull:
        return QStringLiteral("diskFull");
    case Reason::InUse:
        return QStringLiteral("inUse");
    case Reason::EarlierUnusable:
        return QStringLiteral("earlierUnusable");
    case Reason::EarlierTooNew:
        return QStringLiteral("earlierTooNew");
    }
    return {};
}

std::unique_ptr<QLockFile> lock(const QString &folder)
{
    // mkpath also succeeds when the folder already exists. Its false gives no cause, so free space
    // decides between the two reasons.
    if (!QDir().mkpath(folder))
        throw FolderError(diskFull(folder) ? FolderError::Reason::DiskFull : FolderError::Reason::Unwritable,
                          folder);
    auto lockFile = std::make_unique<QLockFile>(QDir(folder).filePath(QStringLiteral("trelvo.lock")));
    // Never stale by age: a copy running for days still holds it. A lock
    // left by a copy that died is taken over (Qt checks its process id).
    lockFile->setStaleLockTime(0);
    // Does not wait for another holder. The caller must keep the returned object, since destroying
    // a QLockFile releases the lock.
    if (lockFile->tryLock(0))
        return lockFile;
    // This error means another process holds the lock; the remaining ones concern creating the
    // lock file itself.
    if (lockFile->error() == QLockFile::LockFailedError)
        throw FolderError(FolderError::Reason::InUse, folder);
    throw FolderError(diskFull(folder) ? FolderError::Reason::DiskFull : FolderError::Reason::Unwritable,
                      folder);
}

void rethrowOpenFailure(const DatabaseError &error, const QString &path)
{
    const QString folder = QFileInfo(path).absolutePath();
    // SQLite's extended codes carry the primary code in the low byte: SQLITE_IOERR_WRITE is 778,
    // and 778 & 0xff is 10, SQLITE_IOERR.
    switch (error.code() & 0xff) {
    case SQLITE_FULL:
        throw FolderError(FolderError::Reason::DiskFull, folder, error.message());
    case SQLITE_READONLY:
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
        throw FolderError(FolderError::Reason::Unwritable, path, error.message());
    // A full disk can also surface as a plain I/O error, so free space is checked before the error
    // is passed on unchanged.
    case SQLITE_IOERR:
        if (diskFull(folder))
            throw FolderError(FolderError::Reason::DiskFull, folder, error.message());
        break;
    default:
        break;
    }
    // Each path ends in a throw, so callers never get control back normally.
    throw error;
}

} // namespace trelvo::datafolder

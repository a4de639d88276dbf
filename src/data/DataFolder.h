#pragma once

#include "data/SqlConnection.h"

#include <QString>

#include <memory>

class QLockFile;

namespace trelvo {

// The folder that holds the gym's data on this PC: the database, the camera's
// photos, the restore's scratch files and the lock that keeps a second copy
// of the program off them. Whatever the working directory is, the program
// finds the same folder:
//   1. the folder given with --data-dir (setLocation), else
//   2. the TRELVO_DATA_DIR environment variable, else
//   3. the per-user application data folder (QStandardPaths::AppLocalDataLocation).
// Nothing here touches the disk except lock(), which runs on the database
// worker; the folder is created there when missing.
namespace datafolder {

inline constexpr const char *environmentVariable = "TRELVO_DATA_DIR";

// Absolute and cleaned. Needs the application's organisation and name set.
QString location();
// Overrides the environment and the default; empty returns to them.
void setLocation(const QString &folder);

// location() / gym_management.db
QString databasePath();
// Where releases before this one kept the database: "databases" under the
// working directory. Moved once by bringOverEarlierDatabase().
QString earlierDatabasePath();

// Why the data folder cannot be used; the screens word each reason.
class FolderError : public DatabaseError
{
public:
    enum class Reason
    {
        Unwritable,      // place: the folder or file that cannot be written
        DiskFull,        // place: the data folder
        InUse,           // place: the data folder another running copy holds
        EarlierUnusable, // place: the earlier database; detail: SQLite's word
        EarlierTooNew,   // place: the earlier database
    };
    FolderError(Reason reason, QString place, QString detail = {});

    Reason reason() const { return m_reason; }
    QString place() const { return m_place; }
    QString detail() const { return m_detail; }
    // The reason as the screens name it ("unwritable", "diskFull", ...).
    static QString reasonName(Reason reason);

private:
    Reason m_reason;
    QString m_place;
    QString m_detail;
};

// Creates the folder when missing and takes its lock file, held while the
// returned object lives. Throws FolderError: InUse when another running
// copy of the program holds it, Unwritable or DiskFull when it cannot be made.
std::unique_ptr<QLockFile> lock(const QString &folder);

// A failed open of the database in the data folder, with SQLite's result
// code turned into the folder's reasons where one fits; others unchanged.
[[noreturn]] void rethrowOpenFailure(const DatabaseError &error, const QString &path);

} // namespace datafolder
} // namespace trelvo

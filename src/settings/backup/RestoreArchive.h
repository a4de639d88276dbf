#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

namespace trelvo::restorearchive {

// What a checked archive holds, for the confirmation.
struct Summary
{
    qint64 members = 0;
    qint64 payments = 0;
    qint64 checkIns = 0;
    QString newestChange; // the latest updated_at of any row, as stored
};

struct Checked
{
    QString database;   // the archive's database, unpacked and checked
    QStringList photos; // the photo entries, by name
    Summary summary;
};

// Whether an entry name may be unpacked: "gym_management.db", or a plain file
// name under photos/members, photos/inventory or photos/equipment. Absolute
// names, "..", backslashes and anything else are refused.
bool isAllowedEntry(const QString &name);

// Checks the archive before anything is touched and unpacks its database
// into stagingFolder: a readable ZIP of allowed entries only, that unpacks to
// less than freeBytes and is no zip bomb, whose database passes
// integrity_check, is of a version this program reads (at most
// schemaVersion), holds every table, and belongs to userId's account (any
// account when userId is empty). Throws AppError with the reason.
Checked check(const QString &zipPath, const QString &stagingFolder, qint64 freeBytes, int schemaVersion,
              const QStringList &tables, const QString &userId);

// Unpacks the photo entries into photoFolder/<members|inventory|equipment|
// staff>, never over an existing file; returns entry name -> new path.
// Throws AppError, removing what it wrote.
QHash<QString, QString> unpackPhotos(const QString &zipPath, const QStringList &entries,
                                     const QString &photoFolder);

// Points the database's photo columns at the unpacked files, by the links the
// backup recorded, and drops the links table.
void relinkPhotos(const QString &database, const QHash<QString, QString> &paths, const QString &linksTable);

} // namespace trelvo::restorearchive

#pragma once

#include "settings/backup/ZipWriter.h"

#include <QDateTime>
#include <QList>
#include <QString>

namespace trelvo::backuparchive {

// The database's name inside an archive.
QString databaseEntry();
// "gym_backup_2026-12-18_09-30-05.zip": the local date and time, sortable.
QString fileName(const QDateTime &at);

// A row's photo: its id and the stored path.
struct PhotoRow
{
    QString id;
    QString path;
};

// Which entry holds a row's photo.
struct PhotoLink
{
    QString rowId;
    QString entry;
};

struct PhotoPlan
{
    QList<zipwriter::Entry> entries;
    QList<PhotoLink> links;
};

// The archive entries of one photo folder ("photos/members", ...): one per
// row whose path names an existing file inside `photoRoot` (the program's
// photo folder; a path anywhere else is left out unread), under the file's
// own name; a name the folder already holds gets the row's id in front, so
// no photo replaces another. Rows pointing at the same file share one entry.
PhotoPlan photoEntries(const QString &folder, const QString &photoRoot, const QList<PhotoRow> &rows);

} // namespace trelvo::backuparchive

#pragma once

#include <QList>
#include <QString>

#include <atomic>
#include <functional>

namespace trelvo::zipwriter {

// One file of an archive: its name inside the archive and the file on disk
// whose bytes it holds.
struct Entry
{
    QString name;
    QString source;
};

// Files written so far and in all.
using Progress = std::function<void(int done, int total)>;

// Writes a ZIP archive at path, each entry deflated (pictures already
// compressed, such as JPEG and PNG, stored as they are) and marked as a regular
// file with the permissions 0644. Entries are streamed from their files while
// the archive is written, so memory does not grow with their size. Blocking:
// call it off the user-interface thread. Throws AppError, leaving no file at
// path, when a source cannot be read, the archive cannot be written, or
// cancel became true.
void write(const QString &path, const QList<Entry> &entries, const Progress &progress = {},
           const std::atomic_bool *cancel = nullptr);

} // namespace trelvo::zipwriter

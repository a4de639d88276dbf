#pragma once

#include <QString>

namespace trelvo {

// The folders that hold the gym's pictures on this PC: <data folder>/photos,
// one sub-folder a table. The program reads, shows, uploads and archives only
// files that lie inside it; a path from anywhere else (a synced row, an old
// link to a picked file) is never opened.
namespace photofolder {

// <data folder>/photos, absolute and cleaned.
QString root();
// root/<folder>; `folder` is one of the program's own names (a table name).
QString tableFolder(const QString &root, const QString &folder);

// Whether `path`, taken as text only, names something below `root`: an
// absolute local path that stays below it once "." and ".." are resolved.
// Network paths (\\host\share, //host/share) and relative paths never do.
// Touches no disk, so a screen may ask.
bool isInside(const QString &root, const QString &path);
// isInside() and, on the disk, a regular file whose real location (links
// followed) is below root's real location. Touches the disk: call it off the
// UI thread.
bool holdsFile(const QString &root, const QString &path);

// `name` cut to at most `maxBytes` bytes of UTF-8, at a character boundary:
// file systems limit names in bytes (255 on most), not in characters.
QString fitName(const QString &name, int maxBytes = 200);

} // namespace photofolder
} // namespace trelvo

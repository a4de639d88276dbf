/*
 * Decides whether a picture path lies inside the photo folder, and shortens file names to a byte
 * limit. isInside() judges the text of the path alone; holdsFile() starts from it and then repeats
 * the comparison on the real locations on disk. Both rely on below() for the prefix test.
 */
#include "data/PhotoFolder.h"

#include "data/DataFolder.h"

#include <QDir>
#include <QFileInfo>

namespace trelvo::photofolder {

namespace {

// Windows takes either slash in either position, so the mixed pairs count as well.
bool isNetworkPath(const QString &path)
{
    return path.startsWith(QLatin1String("\\\\")) || path.startsWith(QLatin1String("//")) ||
           path.startsWith(QLatin1String("/\\")) || path.startsWith(QLatin1String("\\/"));
}

bool below(const QString &folder, const QString &path)
{
    // The closing slash keeps siblings out: for /d/photos, the path /d/photos2/a.jpg does not
    // match. The size test below excludes the folder itself.
    const QString prefix = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
#ifdef Q_OS_WIN
    return path.startsWith(prefix, Qt::CaseInsensitive) && path.size() > prefix.size();
#else
    return path.startsWith(prefix) && path.size() > prefix.size();
#endif
}

} // namespace

QString root()
{
    return QDir::cleanPath(QDir(datafolder::location()).filePath(QStringLiteral("photos")));
}

QString tableFolder(const QString &root, const QString &folder)
{
    return QDir::cleanPath(QDir(root).filePath(folder));
}

bool isInside(const QString &root, const QString &path)
{
    // A null character would end the path early in system calls, so the file opened could differ
    // from the one checked.
    if (root.isEmpty() || path.isEmpty() || path.contains(QChar(0)) || isNetworkPath(path) ||
        isNetworkPath(QDir::fromNativeSeparators(path)))
        return false;
    const QString native = QDir::fromNativeSeparators(path);
    if (QDir::isRelativePath(native))
        return false;
    return below(QDir::cleanPath(QDir::fromNativeSeparators(root)), QDir::cleanPath(native));
}

bool holdsFile(const QString &root, const QString &path)
{
    if (!isInside(root, path))
        return false;
    const QFileInfo file(path);
    if (!file.isFile())
        return false;
    const QString realRoot = QFileInfo(root).canonicalFilePath();
    const QString realFile = file.canonicalFilePath();
    // The canonical path is empty for something that does not exist. A link inside the root that
    // leads elsewhere passes isInside() but fails here.
    return !realRoot.isEmpty() && !realFile.isEmpty() && below(realRoot, realFile);
}

QString fitName(const QString &name, int maxBytes)
{
    if (name.toUtf8().size() <= maxBytes)
        return name;
    QString fitted;
    qsizetype bytes = 0;
    for (qsizetype i = 0; i < name.size();) {
        // A surrogate pair is one character: keep both halves or neither.
        const qsizetype width = name.at(i).isHighSurrogate() && i + 1 < name.size() ? 2 : 1;
        const qsizetype size = name.mid(i, width).toUtf8().size();
        // Stops at the first character that does not fit: with maxBytes 5, "añb€" uses 1 + 2 + 1
        // bytes, the 3 of "€" would make 7, and "añb" is returned.
        if (bytes + size > maxBytes)
            break;
        fitted += name.mid(i, width);
        bytes += size;
        i += width;
    }
    return fitted;
}

} // namespace trelvo::photofolder

#include "settings/backup/BackupArchive.h"

#include "data/PhotoFolder.h"

#include <QFileInfo>
#include <QHash>
#include <QSet>

namespace trelvo::backuparchive {

namespace {

// Keeps a name from outside (a synced row id) to characters every file system
// takes.
QString safeNamePart(const QString &text)
{
    QString safe;
    safe.reserve(text.size());
    for (QChar c : text)
        safe +=
            (c.isLetterOrNumber() || c == QLatin1Char('-') || c == QLatin1Char('_')) ? c : QLatin1Char('_');
    return safe.left(80);
}

} // namespace

QString databaseEntry()
{
    return QStringLiteral("gym_management.db");
}

QString fileName(const QDateTime &at)
{
    // Fixed Western digits and no colons: Windows refuses ':' in a name.
    return QStringLiteral("gym_backup_%1.zip")
        .arg(at.toLocalTime().toString(QStringLiteral("yyyy-MM-dd_HH-mm-ss")));
}

PhotoPlan photoEntries(const QString &folder, const QString &photoRoot, const QList<PhotoRow> &rows)
{
    PhotoPlan plan;
    QSet<QString> names;
    QHash<QString, QString> entryOfSource;
    for (const PhotoRow &row : rows) {
        if (row.path.isEmpty())
            continue;
        if (!photofolder::holdsFile(photoRoot, row.path))
            continue; // missing, a folder, or not one of the program's pictures
        const QFileInfo file(row.path);
        const QString source = file.absoluteFilePath();
        if (const auto known = entryOfSource.constFind(source); known != entryOfSource.cend()) {
            plan.links.append({row.id, *known});
            continue;
        }
        QString name = file.fileName();
        if (names.contains(name)) {
            const QString base = safeNamePart(row.id) + QLatin1Char('_') + file.fileName();
            name = base;
            for (int n = 2; names.contains(name); ++n)
                name = QStringLiteral("%1_%2").arg(n).arg(base);
        }
        names.insert(name);
        const QString entry = folder + QLatin1Char('/') + name;
        entryOfSource.insert(source, entry);
        plan.entries.append({entry, source});
        plan.links.append({row.id, entry});
    }
    return plan;
}

} // namespace trelvo::backuparchive

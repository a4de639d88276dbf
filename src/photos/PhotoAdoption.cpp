#include "photos/PhotoAdoption.h"

#include "common/AppError.h"
#include "common/FutureResult.h"
#include "data/LocalDatabase.h"
#include "data/PhotoFolder.h"
#include "data/TrackedWrites.h"
#include "photos/PhotoFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QStandardPaths>
#include <QtConcurrent/QtConcurrentRun>

namespace trelvo {

namespace {

Q_LOGGING_CATEGORY(lcAdoption, "trelvo.photos")

// The tables whose rows link a picture the screens show.
const char *const kTables[] = {"members", "inventory", "staff"};

struct Link
{
    QString table;
    QString id;
    QString path;
    bool uploaded = false; // the row has an online address already
    QString copy;          // set once the picture is inside
    bool drop = false;     // a file that is no picture: never looked at again
};

QList<Link> copyIn(QList<Link> links, const QString &root, const QString &oldFolder)
{
    for (Link &link : links) {
        // A path that is only text (a network share, a relative name) is
        // never touched: opening it may reach another host.
        const QString path = QDir::fromNativeSeparators(link.path);
        if (path.startsWith(QLatin1String("//")) || QDir::isRelativePath(path) || path.contains(QChar(0)))
            continue;
        if (!QFileInfo(path).isFile())
            continue;
        try {
            link.copy = PhotoFiles::copyIn(path, photofolder::tableFolder(root, link.table));
        } catch (const std::exception &e) {
            qCInfo(lcAdoption) << "Picture link dropped:" << errorText(e);
            link.drop = true;
            continue;
        }
        if (!oldFolder.isEmpty() && photofolder::isInside(oldFolder, path))
            QFile::remove(path);
    }
    return links;
}

} // namespace

QString oldImagesFolder()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return documents.isEmpty() ? QString()
                               : QDir::cleanPath(QDir(documents).filePath(QStringLiteral("images")));
}

QCoro::Task<int> adoptOutsidePhotos(LocalDatabase &database, QString photoRoot, QString oldFolder)
{
    int adopted = 0;
    try {
        QList<Link> links;
        const QString prefix = QDir::cleanPath(photoRoot) + QLatin1Char('/');
        for (const char *table : kTables) {
            const QString sql =
                QStringLiteral(
                    "SELECT id, photo_path, COALESCE(online_photo_path, '') <> '' FROM %1 "
                    "WHERE photo_path IS NOT NULL AND photo_path <> '' AND substr(photo_path, 1, ?) <> ?")
                    .arg(QLatin1String(table));
            const QVariantList args{prefix.size(), prefix};
            const QList<Row> rows = co_await database.rawQuery(sql, args);
            for (const Row &row : rows)
                links.append({QLatin1String(table),
                              row.values().at(0).toString(),
                              row.values().at(1).toString(),
                              row.values().at(2).toBool(),
                              {}});
        }
        if (links.isEmpty())
            co_return 0;
        QFuture<QList<Link>> copying = QtConcurrent::run(copyIn, links, photoRoot, oldFolder);
        links = co_await awaitFuture(std::move(copying));
        TrackedWrites writes(database);
        const QString byId = QStringLiteral("id = ?");
        for (const Link &link : std::as_const(links)) {
            // Named, not built inside co_await: GCC 12 mishandles braced
            // temporaries of a co_await expression.
            const QVariantList id{link.id};
            if (link.drop) {
                const Row cleared{{QStringLiteral("photo_path"), QVariant()}};
                co_await database.update(link.table, cleared, byId, id);
            }
            if (link.copy.isEmpty())
                continue;
            if (link.uploaded) {
                // The other PCs have the picture: only this PC's path changes.
                const Row moved{{QStringLiteral("photo_path"), link.copy}};
                co_await database.update(link.table, moved, byId, id);
            } else {
                const Row changed{{QStringLiteral("id"), link.id}, {QStringLiteral("photo_path"), link.copy}};
                co_await writes.update(link.table, changed);
            }
            ++adopted;
        }
        if (!oldFolder.isEmpty()) {
            // The old folders go once nothing is left in them.
            QFuture<void> tidied = QtConcurrent::run([oldFolder] {
                for (const char *table : kTables)
                    QDir().rmdir(QDir(oldFolder).filePath(QLatin1String(table)));
                QDir().rmdir(oldFolder);
            });
            co_await awaitFuture(std::move(tidied));
        }
    } catch (const std::exception &e) {
        qCWarning(lcAdoption) << "Bringing pictures into the photo folder failed:" << errorText(e);
    }
    co_return adopted;
}

} // namespace trelvo

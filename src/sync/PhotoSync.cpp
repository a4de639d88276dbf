/*
 * Moves pictures between the photo folder and the user's bucket in the cloud, one row at a time.
 * Uploading reads the file on a pool thread, stores it under a new object name and records its
 * address both in the local database and in the returned row. Downloading derives the object name
 * from that address, writes the file into the table's folder and puts its path in the row. The two
 * treat failure differently: a failed upload throws after logging, while a failed download is
 * logged and the row goes on without a picture path.
 */
#include "sync/PhotoSync.h"

#include "cloud/CloudClient.h"
#include "common/AppError.h"
#include "data/LocalDatabase.h"
#include "data/PhotoFolder.h"
#include "sync/SyncLog.h"

#include <QCoroFuture>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QUrl>
#include <QtConcurrent/QtConcurrentRun>

namespace trelvo {

namespace {

// The first column holds a file path that has meaning on this PC alone, the second the address of
// the uploaded object. Neither direction passes on a photo_path that came in with the row.
const QString kPhotoPath = QStringLiteral("photo_path");
const QString kOnlinePhotoPath = QStringLiteral("online_photo_path");

// What a file job on a pool thread hands back; exceptions do not cross.
struct FileResult
{
    bool ok = false;
    // Kept apart from error: uploadPhoto skips a missing file but throws for one that cannot be
    // read.
    bool missing = false;
    QByteArray data;
    QString path;
    QString error;
};

// Reads a picture to upload; anything but a file inside the photo folder
// counts as missing, so a path from elsewhere is never opened.
QFuture<FileResult> readFile(const QString &root, const QString &path)
{
    // Captured by value, because the job may still run after this function has returned and its
    // references are gone.
    return QtConcurrent::run([root, path] {
        FileResult result;
        QFile file(path);
        // Tested before open(); constructing the QFile above does not touch the disk.
        if (!photofolder::holdsFile(root, path)) {
            result.missing = true;
            return result;
        }
        if (!file.open(QIODevice::ReadOnly)) {
            result.error = QStringLiteral("Cannot read %1: %2").arg(path, file.errorString());
            return result;
        }
        result.data = file.readAll();
        result.ok = true;
        return result;
    });
}

QFuture<FileResult> writeFile(const QString &folder, const QString &path, const QByteArray &data)
{
    return QtConcurrent::run([folder, path, data] {
        FileResult result;
        result.path = path;
        if (!QDir().mkpath(folder)) {
            result.error = QStringLiteral("Cannot create the folder %1").arg(folder);
            return result;
        }
        // QSaveFile writes to a temporary file and renames it in commit(), so a failed write
        // leaves an earlier picture at this path intact. The tests run in order, and a short write
        // never reaches commit().
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit()) {
            result.error = QStringLiteral("Cannot write %1: %2").arg(path, file.errorString());
            return result;
        }
        result.ok = true;
        return result;
    });
}

// For log lines: a null shows as "null", which sets it apart from an empty text.
QString valueText(const QVariant &value)
{
    return value.isNull() ? QStringLiteral("null") : value.toString();
}

QString valueText(const QJsonValue &value)
{
    if (value.isNull() || value.isUndefined())
        return QStringLiteral("null");
    // QJsonValue::toString() is empty for anything but a string, so a number goes through
    // QVariant: 5 is logged as "5".
    return value.isString() ? value.toString() : value.toVariant().toString();
}

} // namespace

PhotoSync::PhotoSync(LocalDatabase &database, CloudClient &cloud, QString photoFolder)
    : m_database(database), m_cloud(cloud), m_root(std::move(photoFolder))
{
    if (m_root.isEmpty())
        m_root = photofolder::root();
    // Made absolute and free of "." and ".." parts, so that paths built from it can be compared as
    // text in fetchInto().
    m_root = QDir::cleanPath(QDir(m_root).absolutePath());
}

// Joins id, time and the suffix as written: id "m1", 1700000000000 and "b.JPG" give
// "m1_1700000000000.JPG". The time gives a later upload of the same row a different name.
QString PhotoSync::objectName(const QString &id, qint64 msSinceEpoch, const QString &filePath)
{
    const QString suffix = QFileInfo(filePath).suffix();
    return id + QLatin1Char('_') + QString::number(msSinceEpoch) +
           (suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix);
}

std::optional<QString> PhotoSync::objectNameFromUrl(const QString &url)
{
    // Split the encoded path, so an encoded "/" stays inside its segment.
    const QString path = QUrl(url).path(QUrl::FullyEncoded);
    // The last segment is decoded after the split: "/x/a%2Fb.jpg" gives "a%2Fb.jpg" and then
    // "a/b.jpg". The result can thus contain a slash, which localFileName() replaces.
    const QString segment = path.section(QLatin1Char('/'), -1);
    const QString name = QUrl::fromPercentEncoding(segment.toUtf8());
    // An address ending in "/" has an empty last segment, and "." and ".." are folders, so none of
    // these names an object.
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return std::nullopt;
    return name;
}

// Makes one plain file name out of an id and an object name that may hold any character. Id "7"
// and "a/b..c.jpg" become "7_a_b..c.jpg" after the character pass and "7_a_b_c.jpg" once the
// double dot is replaced. The id in front keeps rows apart when their objects share a name.
QString PhotoSync::localFileName(const QString &id, const QString &objectName)
{
    QString name = id + QLatin1Char('_') + objectName;
    // Covers control characters, both path separators and the other characters that Windows
    // forbids in file names.
    for (QChar &c : name) {
        const char16_t u = c.unicode();
        if (u < 0x20 || u == 0x7f || u == '/' || u == '\\' || u == ':' || u == '*' || u == '?' || u == '"' ||
            u == '<' || u == '>' || u == '|')
            c = QLatin1Char('_');
    }
    while (name.contains(QLatin1String("..")))
        name.replace(QLatin1String(".."), QLatin1String("_"));
    // Windows drops trailing dots and blanks; a leading dot hides the file.
    while (!name.isEmpty() && (name.endsWith(QLatin1Char('.')) || name.endsWith(QLatin1Char(' '))))
        name.chop(1);
    while (!name.isEmpty() && (name.startsWith(QLatin1Char('.')) || name.startsWith(QLatin1Char(' '))))
        name.remove(0, 1);
    // Counted in UTF-8 bytes, not characters: 120 letters of two bytes each are already 240 and
    // get cut.
    constexpr int maxBytes = 200;
    if (name.toUtf8().size() > maxBytes) {
        // Cut the name, not the extension that tells the picture's kind.
        const QString suffix = QFileInfo(name).suffix();
        // With "jpg" the ending takes 4 bytes and leaves 196 for the rest. A suffix over 16 bytes
        // is treated as part of the name and may be cut with it.
        const QString ending =
            suffix.isEmpty() || suffix.toUtf8().size() > 16 ? QString() : QLatin1Char('.') + suffix;
        name = photofolder::fitName(name.left(name.size() - ending.size()),
                                    maxBytes - int(ending.toUtf8().size())) +
               ending;
    }
    if (name.isEmpty())
        name = QStringLiteral("photo");
    return name;
}

QString PhotoSync::mimeTypeFor(const QString &filePath)
{
    static const QHash<QString, QString> types = {
        {QStringLiteral("jpg"), QStringLiteral("image/jpeg")},
        {QStringLiteral("jpeg"), QStringLiteral("image/jpeg")},
        {QStringLiteral("png"), QStringLiteral("image/png")},
        {QStringLiteral("gif"), QStringLiteral("image/gif")},
        {QStringLiteral("webp"), QStringLiteral("image/webp")},
        {QStringLiteral("bmp"), QStringLiteral("image/bmp")},
        {QStringLiteral("heic"), QStringLiteral("image/heic")},
        {QStringLiteral("heif"), QStringLiteral("image/heif")},
        {QStringLiteral("tif"), QStringLiteral("image/tiff")},
        {QStringLiteral("tiff"), QStringLiteral("image/tiff")},
        {QStringLiteral("svg"), QStringLiteral("image/svg+xml")},
        {QStringLiteral("ico"), QStringLiteral("image/x-icon")},
    };
    // The suffix is lowered first, so "a.JPG" finds image/jpeg; an unknown or absent one gives the
    // general binary type.
    return types.value(QFileInfo(filePath).suffix().toLower(), QStringLiteral("application/octet-stream"));
}

// The parameters are taken by value because the coroutine goes on after its caller's temporaries
// may be gone; its frame keeps the copies across each co_await.
QCoro::Task<Row> PhotoSync::uploadPhoto(QString table, Row row, std::optional<QString> userId)
{
    const QVariant pathValue = row.value(kPhotoPath);
    // The path is read before the column is dropped, so every return below gives a row without it.
    // The early returns leave online_photo_path as it came.
    row = row.without({kPhotoPath});
    if (!userId || userId->isEmpty()) {
        synclog::line(QStringLiteral("User ID not found, skipping image upload"));
        co_return row;
    }
    const QString path = pathValue.isNull() ? QString() : pathValue.toString();
    if (path.isEmpty()) {
        synclog::line(QStringLiteral("Invalid image path: ") + valueText(pathValue));
        co_return row;
    }
    auto reading = readFile(m_root, path);
    const FileResult file = co_await reading;
    if (file.missing) {
        synclog::line(QStringLiteral("Image file not found at ") + path +
                      QStringLiteral(", skipping upload"));
        co_return row;
    }
    bool failed = false;
    QString failure;
    try {
        // A read error is thrown here to share the logging and rethrowing below with cloud and
        // database errors.
        if (!file.ok)
            throw AppError(file.error);
        const QString id = row.value(u"id").toString();
        const QString name = objectName(id, QDateTime::currentMSecsSinceEpoch(), path);
        co_await m_cloud.uploadObject(*userId, name, file.data, mimeTypeFor(path), false);
        const QString url = m_cloud.publicObjectUrl(*userId, name);
        // Set after the upload has succeeded, so a failed upload does not put a new address in the
        // row.
        row.set(kOnlinePhotoPath, url);
        // Holds the one changed column, so the update does not write the row's other values back.
        const Row change = {{kOnlinePhotoPath, url}};
        const QString where = QStringLiteral("id = ?");
        const QVariantList args{id};
        co_await m_database.update(table, change, where, args);
        synclog::line(QStringLiteral("Image uploaded to ") + url);
    } catch (const std::exception &e) {
        failed = true;
        failure = errorText(e);
    }
    if (failed) {
        synclog::line(QStringLiteral("Image upload failed: ") + failure);
        // The caller gets an AppError whatever the original type was, with the text that was just
        // logged.
        throw AppError(failure);
    }
    co_return row;
}

QCoro::Task<QJsonObject> PhotoSync::downloadPhoto(QString table, QJsonObject row,
                                                  std::optional<QString> userId)
{
    // Another PC's path means nothing here, and a planted one must never be
    // read: only a download below sets the column.
    row.remove(kPhotoPath);
    // Missing, null, non-string and empty values all end here: the row is returned without a
    // picture, and nothing is thrown.
    const QJsonValue online = row.value(kOnlinePhotoPath);
    if (!online.isString() || online.toString().isEmpty()) {
        synclog::line(QStringLiteral("Invalid online URL: ") + valueText(online));
        co_return row;
    }
    if (!userId || userId->isEmpty()) {
        synclog::line(QStringLiteral("User ID not found, skipping image download"));
        co_return row;
    }
    const QString id = row.value(u"id").toString();
    synclog::line(QStringLiteral("Starting download of image for table ") + table +
                  QStringLiteral(", record ID: ") + id);
    bool failed = false;
    QString failure;
    QString path;
    try {
        const auto name = objectNameFromUrl(online.toString());
        if (!name)
            throw AppError(QStringLiteral("The address %1 names no object").arg(online.toString()));
        // The user id serves as the bucket, as it does in uploadPhoto().
        path = co_await fetchInto(table, id, *name, *userId);
    } catch (const std::exception &e) {
        failed = true;
        failure = errorText(e);
    }
    if (failed) {
        synclog::line(QStringLiteral("Image download failed: ") + failure);
        // The row's other columns are still good, so it is returned without photo_path instead of
        // being lost to a picture that failed.
        co_return row;
    }
    // Set once the file is fully written, so the path does not point to a partial picture.
    row.insert(kPhotoPath, path);
    synclog::line(QStringLiteral("Image downloaded to ") + path);
    co_return row;
}

QCoro::Task<QString> PhotoSync::fetchInto(QString table, QString id, QString objectName, QString bucket)
{
    // The whole object is in memory before the disk is touched, so a failed download leaves no
    // file or folder behind.
    const QByteArray data = co_await m_cloud.downloadObject(bucket, objectName);
    const QDir folder(photofolder::tableFolder(m_root, table));
    const QString path = QDir::cleanPath(folder.filePath(localFileName(id, objectName)));
    // The name is reduced above; this only guards against a mistake there.
    if (QFileInfo(path).absolutePath() != QDir::cleanPath(folder.absolutePath()))
        throw AppError(QStringLiteral("The photo file name %1 leaves its folder").arg(path));
    // The awaited result carries any error as text, turned into an exception here so that
    // downloadPhoto() handles it like a failed download.
    auto writing = writeFile(folder.absolutePath(), path, data);
    const FileResult written = co_await writing;
    if (!written.ok)
        throw AppError(written.error);
    co_return path;
}

} // namespace trelvo

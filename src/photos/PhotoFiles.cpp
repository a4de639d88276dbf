/*
 * Copies a picture chosen on a form into that form's folder and offers the operation to QML. The
 * calls QML awaits, prepareFor() and adoptFile(), go through prepareResult() and adoptResult(),
 * which turn exceptions into answer maps; these await prepare() and adopt(), which move the disk
 * work to a pool thread. The copying itself ends in copyIn(), which decides whether a file counts
 * as a picture. Nothing is remembered between calls: the folder is worked out from the form kind
 * each time.
 */
#include "photos/PhotoFiles.h"

#include "common/AppError.h"
#include "common/FutureResult.h"
#include "data/PhotoFolder.h"
#include "data/Uuid.h"

#include <QCoro/QCoroFuture>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QStandardPaths>
#include <QtConcurrent/QtConcurrentRun>

namespace trelvo {

namespace {

void makeFolder(const QString &folder)
{
    if (!QDir().mkpath(folder))
        throw AppError(QStringLiteral("Cannot create the folder %1").arg(folder));
}

// Runs on a pool thread: the checks and the copy touch the disk.
QString adoptOnDisk(const QString &file, PhotoFiles::FormKind kind)
{
    return PhotoFiles::copyIn(file, PhotoFiles::picturesFolder(kind));
}

QVariantMap failed(const QString &error)
{
    return {{QStringLiteral("ok"), false}, {QStringLiteral("error"), error}};
}

} // namespace

PhotoFiles::PhotoFiles(QObject *parent) : QObject(parent) {}

QString PhotoFiles::picturesFolder(FormKind kind)
{
    const char *folder = kind == FormKind::Product ? "inventory"
                         : kind == FormKind::Staff ? "staff"
                                                   : "members";
    return photofolder::tableFolder(photofolder::root(), QLatin1String(folder));
}

QString PhotoFiles::copyIn(const QString &file, const QString &folder)
{
    QImageReader reader(file);
    // Decoding the picture is the check, not its extension: a text file renamed to .jpg fails
    // here, before a folder or a copy has been made.
    if (reader.read().isNull())
        throw AppError(
            QStringLiteral("%1 is not a picture that can be read: %2").arg(file, reader.errorString()));
    makeFolder(folder);
    // The extension with its dot, none for a file without one (or a long one).
    const QString suffix = QFileInfo(file).suffix();
    // Without the first test a file with no suffix would get a name ending in a bare dot.
    // "photo.jpeg" has the suffix "jpeg", 4 characters, and keeps it; "photo.something" has 9, so
    // its copy is named by the id alone.
    const bool keepSuffix = !suffix.isEmpty() && suffix.size() <= 8;
    const QString name = newId() + (keepSuffix ? QLatin1Char('.') + suffix : QString());
    const QString copy = QDir(folder).filePath(name);
    QFile source(file);
    // QFile::copy() refuses a target that exists, so a copy cannot replace another picture.
    if (!source.copy(copy))
        throw AppError(QStringLiteral("Cannot copy %1: %2").arg(file, source.errorString()));
    return copy;
}

QUrl PhotoFiles::displayUrl(const QString &path)
{
    if (!photofolder::isInside(photofolder::root(), path))
        return {};
    return QUrl::fromLocalFile(QDir::cleanPath(QDir::fromNativeSeparators(path)));
}

PhotoFiles::FormKind PhotoFiles::kindFromName(const QString &name)
{
    if (name == QLatin1String("product"))
        return FormKind::Product;
    if (name == QLatin1String("staff"))
        return FormKind::Staff;
    return FormKind::Member;
}

QCoro::Task<void> PhotoFiles::prepare(FormKind kind)
{
    QFuture<void> made = QtConcurrent::run(makeFolder, picturesFolder(kind));
    co_await awaitFuture(std::move(made));
}

QCoro::Task<QString> PhotoFiles::adopt(QString file, FormKind kind)
{
    QFuture<QString> adopted = QtConcurrent::run(adoptOnDisk, file, kind);
    co_return co_await awaitFuture(std::move(adopted));
}

QCoro::QmlTask PhotoFiles::prepareFor(const QString &kind) const
{
    return prepareResult(kindFromName(kind));
}

QCoro::QmlTask PhotoFiles::adoptFile(const QUrl &file, const QString &kind) const
{
    // A URL that is not a local file goes on as its full text and is tried as a file name, so a
    // failure to read it comes back as an ordinary {ok: false} answer.
    return adoptResult(file.isLocalFile() ? file.toLocalFile() : file.toString(), kindFromName(kind));
}

QCoro::Task<QVariant> PhotoFiles::prepareResult(FormKind kind)
{
    QString error;
    try {
        co_await prepare(kind);
        co_return QVariantMap{{QStringLiteral("ok"), true}};
    } catch (const std::exception &e) {
        error = errorText(e);
    }
    co_return failed(error);
}

QCoro::Task<QVariant> PhotoFiles::adoptResult(QString file, FormKind kind)
{
    QString error;
    try {
        const QString path = co_await adopt(file, kind);
        co_return QVariantMap{{QStringLiteral("ok"), true}, {QStringLiteral("path"), path}};
    } catch (const std::exception &e) {
        error = errorText(e);
    }
    co_return failed(error);
}

QUrl PhotoFiles::pictureFolder()
{
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    if (!pictures.isEmpty() && QFileInfo(pictures).isDir())
        return QUrl::fromLocalFile(pictures);
    return QUrl::fromLocalFile(QDir::homePath());
}

} // namespace trelvo

/*
 * Draws a member's card, a QR code above the name and the uuid, and saves or shares it as a PNG.
 * Setting the member renders and encodes the picture at once, so the later steps only write bytes
 * that are ready. Files are written on a worker thread and awaited. The steps below throw on
 * failure, and the two result coroutines at the end turn that into a map with ok and either path
 * or error, logging the error. A member has to be set before saving or sharing, as an empty
 * picture is refused.
 */
#include "frontdesk/BarcodeCard.h"

#include "common/AppError.h"
#include "common/FutureResult.h"
#include "frontdesk/DiagnosticLog.h"
#include "frontdesk/QrCode.h"
#include "platform/PlatformServices.h"
#include "platform/ShareSheet.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QCoro/QCoroFuture>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QMutex>
#include <QPainter>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextOption>
#include <QUrl>
#include <QtConcurrent/QtConcurrentRun>

#include <memory>

namespace trelvo {

namespace {

constexpr int kMargin = 16;
constexpr int kCodeSize = 200;

QFont cardFont(int pixelSize, bool bold)
{
    // Sizes are in pixels, so the layout does not change with the screen's DPI. The second family
    // supplies glyphs that the first one lacks.
    QFont font;
    font.setFamilies({QStringLiteral("Inter"), QStringLiteral("Noto Sans Arabic UI")});
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a throw
    // before that leaves an existing file as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw AppError(file.errorString());
    // A short write counts as a failure too.
    if (file.write(bytes) != bytes.size())
        throw AppError(file.errorString());
    if (!file.commit())
        throw AppError(file.errorString());
}

// The run's private folder (0700) for shared cards, made on first use and
// removed when the program ends: the share sheet, or the file manager, reads
// the file after shareWith returns. A fixed name in the shared temporary
// folder would let another local account plant a link there for the write
// to follow.
QString shareFolder()
{
    static QMutex mutex;
    static std::unique_ptr<QTemporaryDir> folder;
    // Shares run on pool threads, so two of them could otherwise create the folder at the same
    // time.
    const QMutexLocker lock(&mutex);
    // Made again if a cleaner removed it while the program ran.
    if (!folder || !folder->isValid() || !QFileInfo::exists(folder->path())) {
        folder = std::make_unique<QTemporaryDir>(
            QDir(QDir::tempPath()).filePath(QStringLiteral("trelvo-share-XXXXXX")));
        if (!folder->isValid())
            throw AppError(folder->errorString());
    }
    return folder->path();
}

QString writeShareFile(const QString &fileName, const QByteArray &bytes)
{
    // Sharing a card for the same name again replaces the earlier file.
    const QString path = QDir(shareFolder()).filePath(fileName);
    writeFile(path, bytes);
    return path;
}

QByteArray encodePng(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    // The buffer has to be open for writing before the image is saved into it; the bytes land in
    // the array it wraps.
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QVariantMap failure(const QString &error)
{
    return {{QStringLiteral("ok"), false}, {QStringLiteral("error"), error}};
}

} // namespace

BarcodeCard::BarcodeCard(QObject *parent) : QObject(parent) {}

void BarcodeCard::setMember(const QVariant &member)
{
    const QVariantMap map = member.toMap();
    QString uuid = map.value(QStringLiteral("uuid")).toString();
    // A map without a uuid falls back to the member's id, and that is then encoded and printed.
    if (uuid.isEmpty())
        uuid = map.value(QStringLiteral("id")).toString();
    m_member = member;
    setMember(map.value(QStringLiteral("name")).toString(), uuid);
}

void BarcodeCard::setMember(const QString &name, const QString &uuid)
{
    m_name = name;
    m_uuid = uuid;
    // Picture and bytes are both renewed before the signal, so whoever reads them in response gets
    // the new card.
    m_image = render(name, uuid);
    m_png = encodePng(m_image);
    Q_EMIT changed();
}

// Works in two passes: the texts are measured first, because the image's height depends on how
// many lines they wrap to, and then everything is drawn at the computed positions.
QImage BarcodeCard::render(const QString &name, const QString &uuid)
{
    const QFont nameFont = cardFont(16, true);
    const QFont uuidFont = cardFont(12, false);
    const QString uuidLine = QCoreApplication::translate("Trelvo", "UUID") + QStringLiteral(": ") + uuid;
    const int textWidth = kWidth - 2 * kMargin;
    const int flags = Qt::AlignHCenter | Qt::TextWordWrap;
    // The height of 10000 stands for "no limit": only the width makes the text wrap, and the
    // result is the height really needed.
    const QRect nameBox = QFontMetrics(nameFont).boundingRect(QRect(0, 0, textWidth, 10000), flags, name);
    // A uuid has no spaces to break at, so it may break anywhere. Drawing has to use the same
    // flags, or the text would not fit the measured box.
    const QRect uuidBox = QFontMetrics(uuidFont).boundingRect(QRect(0, 0, textWidth, 10000),
                                                              flags | Qt::TextWrapAnywhere, uuidLine);
    const int nameTop = kMargin + kCodeSize + 12;
    const int uuidTop = nameTop + nameBox.height() + 6;
    const int height = uuidTop + uuidBox.height() + kMargin;

    QImage image(kWidth, height, QImage::Format_RGB32);
    // A new QImage holds undefined pixels, so the background must be filled before drawing.
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const QImage code = qr::encode(uuid, kCodeSize);
    painter.drawImage(QPoint((kWidth - kCodeSize) / 2, kMargin), code);
    painter.setPen(Qt::black);
    painter.setFont(nameFont);
    painter.drawText(QRect(kMargin, nameTop, textWidth, nameBox.height()), flags, name);
    painter.setPen(QColor(0x75, 0x75, 0x75));
    painter.setFont(uuidFont);
    painter.drawText(QRect(kMargin, uuidTop, textWidth, uuidBox.height()), flags | Qt::TextWrapAnywhere,
                     uuidLine);
    return image;
}

// Replaces characters one for one, so the length stays the same: "Ann / Lee" becomes "Ann___Lee".
QString BarcodeCard::fileNamePart(const QString &name)
{
    static const QString forbidden = QStringLiteral("/\\:*?\"<>|");
    QString part = name;
    for (QChar &c : part) {
        if (c.isSpace() || c.category() == QChar::Other_Control || forbidden.contains(c))
            c = QLatin1Char('_');
    }
    return part;
}

QString BarcodeCard::downloadFileName(const QString &name, qint64 msecsSinceEpoch)
{
    return QStringLiteral("barcode_%1_%2.png").arg(fileNamePart(name)).arg(msecsSinceEpoch);
}

QString BarcodeCard::shareFileName(const QString &name)
{
    // Carries no time, unlike the download name, so the shared name is the same on each call.
    return QStringLiteral("barcode_%1.png").arg(fileNamePart(name));
}

QString BarcodeCard::suggestedDownloadName() const
{
    return downloadFileName(m_name, QDateTime::currentMSecsSinceEpoch());
}

QUrl BarcodeCard::suggestedDownloadFile(const QUrl &folder) const
{
    return fileIn(folder, suggestedDownloadName());
}

QUrl BarcodeCard::fileIn(const QUrl &folder, const QString &fileName)
{
    return QUrl::fromLocalFile(QDir(folder.toLocalFile()).filePath(fileName));
}

QUrl BarcodeCard::documentsFolder()
{
    return QUrl::fromLocalFile(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
}

QCoro::Task<QString> BarcodeCard::saveTo(QString path) const
{
    if (m_png.isEmpty())
        throw AppError(QStringLiteral("The card has no picture"));
    // The worker gets its own copies of path and bytes, so setting another member during the write
    // does not change this file.
    QFuture<void> written = QtConcurrent::run(writeFile, path, m_png);
    co_await awaitFuture(std::move(written));
    co_return path;
}

QCoro::Task<QString> BarcodeCard::shareWith(ShareSheet &sheet, QString text) const
{
    if (m_png.isEmpty())
        throw AppError(QStringLiteral("The card has no picture"));
    QFuture<QString> written = QtConcurrent::run(writeShareFile, shareFileName(m_name), m_png);
    // The sheet gets the path only once the file is complete; a failed write throws here and the
    // sheet is not opened.
    const QString path = co_await awaitFuture(std::move(written));
    co_await sheet.shareFile(path, text);
    co_return path;
}

QCoro::QmlTask BarcodeCard::download(const QUrl &file) const
{
    // A plain path without a scheme is not a local file to QUrl, so "/tmp/a.png" is passed on as
    // its own text.
    return downloadResult(file.isLocalFile() ? file.toLocalFile() : file.toString());
}

QCoro::QmlTask BarcodeCard::share(const QString &text) const
{
    return shareResult(text);
}

// The error is copied out of the handler, so logging and the failed answer follow in one place;
// success returns from inside the try.
QCoro::Task<QVariant> BarcodeCard::downloadResult(QString path) const
{
    QString error;
    try {
        const QString saved = co_await saveTo(path);
        co_return QVariantMap{{QStringLiteral("ok"), true}, {QStringLiteral("path"), saved}};
    } catch (const std::exception &e) {
        error = errorText(e);
    }
    diagnostics::logLine(QStringLiteral("Error downloading barcode: ") + error);
    co_return failure(error);
}

QCoro::Task<QVariant> BarcodeCard::shareResult(QString text) const
{
    QString error;
    try {
        // The sheet is looked up inside the try, so an exception from that also ends as a failed
        // answer.
        const QString path = co_await shareWith(platform::shareSheet(), text);
        co_return QVariantMap{{QStringLiteral("ok"), true}, {QStringLiteral("path"), path}};
    } catch (const std::exception &e) {
        error = errorText(e);
    }
    diagnostics::logLine(QStringLiteral("Error sharing barcode: ") + error);
    co_return failure(error);
}

} // namespace trelvo

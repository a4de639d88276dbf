#include "frontdesk/QrScanner.h"

#include "common/AppError.h"
#include "frontdesk/FramePixels.h"

#include <QDir>
#include <QFile>
#include <QFutureWatcher>
#include <QImageReader>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

namespace trelvo {

namespace {

// One decoding thread for every scanner: isBusy keeps one frame in it at a time.
QThreadPool &decodePool()
{
    static QThreadPool *pool = [] {
        auto *p = new QThreadPool;
        p->setMaxThreadCount(1);
        p->setObjectName(QStringLiteral("QrDecode"));
        return p;
    }();
    return *pool;
}

// The frame is mapped and read here, on the pool thread, where its pixels lie.
DecodeOutcome decodeFrame(QVideoFrame frame)
{
    try {
        return {readFrame(std::move(frame)), {}};
    } catch (const std::exception &e) {
        return {{}, errorText(e)};
    }
}

// The capture step's file: read, decode as an image, to RGBA, to the reader.
// The picture is the scanner's own, so it is removed afterwards.
DecodeOutcome decodePicture(const QString &path)
{
    DecodeOutcome result;
    try {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly)) {
            const QByteArray bytes = file.readAll();
            file.close();
            QImage image;
            if (image.loadFromData(bytes))
                result.text = qr::read(qr::rgbaPixels(image));
        }
    } catch (const std::exception &e) {
        result.failure = errorText(e);
    }
    QFile::remove(path);
    return result;
}

} // namespace

QrScanner::QrScanner(CameraBackend &backend, QObject *parent)
    : QObject(parent), m_backend(backend),
      m_captureFolder(QDir::temp().filePath(QStringLiteral("trelvo-scanner")))
{
    m_captureTimer.setInterval(kCaptureIntervalMs);
    connect(&m_captureTimer, &QTimer::timeout, this, [this] { captureStep(); });
}

QrScanner::~QrScanner()
{
    dispose();
}

void QrScanner::dispose()
{
    m_disposed = true;
    m_captureTimer.stop();
    std::unique_ptr<CameraController> camera = std::move(m_camera);
    if (!camera)
        return;
    camera->disconnect(this);
    if (m_streaming) {
        try {
            camera->stopFrameStream();
        } catch (const std::exception &) {
            // Stopping a stream that already failed changes nothing.
        }
    }
    m_streaming = false;
    // Destroying the controller releases the camera.
}

void QrScanner::setPreview(QVideoSink *sink)
{
    m_preview = sink;
    if (m_camera)
        m_camera->setPreview(sink);
}

QCoro::Task<void> QrScanner::start(QByteArray preferred)
{
    QPointer<QrScanner> self(this);
    QString failure;
    try {
        const QList<CameraInfo> cameras = m_backend.cameras();
        if (cameras.isEmpty())
            throw AppError(QStringLiteral("No cameras found"));
        CameraInfo chosen = cameras.first();
        for (const CameraInfo &camera : cameras) {
            if (!preferred.isEmpty() && camera.id == preferred)
                chosen = camera;
        }
        m_cameraId = chosen.id;
        m_camera = m_backend.open(chosen);
        m_camera->setPreview(m_preview);
        CameraController *camera = m_camera.get();
        co_await camera->initialize();
        if (!self || m_disposed)
            co_return;
        connect(camera, &CameraController::frameArrived, this, &QrScanner::processFrame);
        // Queued: releasing the camera inside its own signal would delete the sender.
        connect(
            camera, &CameraController::failed, this,
            [this](const QString &text) {
                if (m_disposed)
                    return;
                dispose();
                Q_EMIT error(text);
                Q_EMIT lost(text);
            },
            Qt::QueuedConnection);
        try {
            camera->startFrameStream();
            m_streaming = true;
        } catch (const std::exception &) {
            m_streaming = false;
            m_captureTimer.start();
        }
        Q_EMIT streamingChanged();
    } catch (const std::exception &e) {
        failure = errorText(e);
    }
    if (!self || m_disposed)
        co_return;
    if (failure.isEmpty()) {
        Q_EMIT ready();
    } else {
        Q_EMIT error(failure);
        Q_EMIT startFailed(failure);
    }
}

void QrScanner::setBusy(bool busy)
{
    if (m_busy == busy)
        return;
    m_busy = busy;
    Q_EMIT busyChanged();
}

void QrScanner::processFrame(const QVideoFrame &frame)
{
    if (m_busy || m_disposed)
        return;
    setBusy(true);
    const QString unsupported = unsupportedFormat(frame);
    if (!unsupported.isEmpty()) {
        finish({}, unsupported);
        return;
    }
    // The frame is shared, not copied; the pool thread maps and reads it.
    whenDecoded(QtConcurrent::run(&decodePool(), decodeFrame, frame));
}

void QrScanner::whenDecoded(QFuture<DecodeOutcome> future)
{
    // The watcher dies with the scanner, so a decode that ends after the page
    // closed reaches nobody.
    auto *watcher = new QFutureWatcher<DecodeOutcome>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher] {
        const DecodeOutcome result = watcher->result();
        watcher->deleteLater();
        finish(result.text, result.failure);
    });
    watcher->setFuture(std::move(future));
}

QCoro::Task<void> QrScanner::captureStep()
{
    if (m_busy || m_disposed || !m_camera)
        co_return;
    QPointer<QrScanner> self(this);
    setBusy(true);
    std::optional<QString> path;
    QString failure;
    try {
        path = co_await m_camera->takePicture(m_captureFolder);
    } catch (const std::exception &e) {
        failure = errorText(e);
    }
    if (!self)
        co_return;
    if (!failure.isEmpty() || !path) {
        finish({}, failure);
        co_return;
    }
    whenDecoded(QtConcurrent::run(&decodePool(), decodePicture, *path));
}

void QrScanner::finish(const QString &text, const QString &failure)
{
    setBusy(false);
    if (m_disposed)
        return;
    if (!failure.isEmpty())
        Q_EMIT error(failure);
    else if (!text.isEmpty())
        Q_EMIT detected(text);
    Q_EMIT frameDone();
}

} // namespace trelvo

/*
 * Lists the attached cameras through Qt Multimedia and runs one of them for preview, frames and
 * still pictures. A controller from open() has to be started with initialize() before it can
 * stream or take pictures. Qt's separate success and error signals are joined into startSettled
 * and captureSettled, which the coroutines await with a time limit. Frames come from one sink at a
 * time, the preview or the controller's own, and connectSink() keeps the session and the frame
 * connection on the same one.
 */
#include "platform/QtCamera.h"

#include "common/AppError.h"

#include <QCoro/QCoroSignal>
#include <QDir>
#include <QMediaDevices>
#include <QUuid>

#include <chrono>
#include <cstdlib>

namespace trelvo {

namespace {

using namespace std::chrono_literals;

// Waits this long for the camera to start or for a still picture to be written.
constexpr auto kStartTimeout = 15s;
constexpr auto kCaptureTimeout = 10s;

// Lower is better: BGRA and BGRX come first, JPEG and invalid formats last, and the rest in
// between.
int formatRank(QVideoFrameFormat::PixelFormat format)
{
    switch (format) {
    case QVideoFrameFormat::Format_BGRA8888:
    case QVideoFrameFormat::Format_BGRX8888:
        return 0;
    case QVideoFrameFormat::Format_Jpeg:
    case QVideoFrameFormat::Format_Invalid:
        return 2;
    default:
        return 1;
    }
}

} // namespace

QtCameraBackend::QtCameraBackend(QObject *parent) : CameraBackend(parent)
{
    connect(&m_devices, &QMediaDevices::videoInputsChanged, this, &CameraBackend::camerasChanged);
}

QList<CameraInfo> QtCameraBackend::cameras()
{
    QList<CameraInfo> list;
    for (const QCameraDevice &device : QMediaDevices::videoInputs())
        list.append({device.id(), device.description()});
    return list;
}

std::unique_ptr<CameraController> QtCameraBackend::open(const CameraInfo &camera)
{
    // The list is read again because the caller's CameraInfo may date from before the camera was
    // unplugged. The id alone decides the match; the description serves only the error text.
    for (const QCameraDevice &device : QMediaDevices::videoInputs()) {
        if (device.id() == camera.id)
            return std::make_unique<QtCameraController>(device);
    }
    throw AppError(QStringLiteral("The camera %1 is no longer attached").arg(camera.description));
}

QCameraFormat QtCameraBackend::mediumFormat(const QList<QCameraFormat> &formats)
{
    constexpr qint64 kMediumArea = 640 * 480;
    QCameraFormat best;
    auto score = [&](const QCameraFormat &f) {
        const QSize size = f.resolution();
        // Pairs compare by rank first and by distance from 640 x 480 second. BGRA at 1280 x 720
        // scores (0, 614400) and beats NV12 at 640 x 480 with (1, 0). On a tie the earlier format
        // stays, and an empty list gives a null format, which leaves the camera's own choice in
        // place.
        return std::pair(formatRank(f.pixelFormat()),
                         std::llabs(qint64(size.width()) * size.height() - kMediumArea));
    };
    for (const QCameraFormat &format : formats) {
        if (best.isNull() || score(format) < score(best))
            best = format;
    }
    return best;
}

QtCameraController::QtCameraController(const QCameraDevice &device, QObject *parent)
    : CameraController(parent), m_camera(device)
{
    const QCameraFormat format = QtCameraBackend::mediumFormat(device.videoFormats());
    if (!format.isNull())
        m_camera.setCameraFormat(format);
    // No audio input: the session records no sound.
    m_session.setCamera(&m_camera);
    m_session.setImageCapture(&m_capture);
    m_session.setVideoSink(&m_ownSink);
    connect(&m_camera, &QCamera::activeChanged, this, &QtCameraController::startSettled);
    connect(&m_camera, &QCamera::errorOccurred, this, &QtCameraController::startSettled);
    // Once running, an error or the camera going inactive means it is lost.
    connect(&m_camera, &QCamera::errorOccurred, this, [this] {
        if (m_initialized)
            Q_EMIT failed(m_camera.errorString());
    });
    connect(&m_camera, &QCamera::activeChanged, this, [this](bool active) {
        if (m_initialized && !active)
            Q_EMIT failed(QStringLiteral("The camera stopped"));
    });
    // Both outcomes of a capture leave through captureSettled; an empty text marks success.
    connect(&m_capture, &QImageCapture::imageSaved, this,
            [this](int id, const QString &path) { Q_EMIT captureSettled(id, path, {}); });
    connect(
        &m_capture, &QImageCapture::errorOccurred, this,
        [this](int id, QImageCapture::Error, const QString &text) { Q_EMIT captureSettled(id, {}, text); });
}

QtCameraController::~QtCameraController()
{
    m_initialized = false; // stopping here is no loss to report
    stopFrameStream();
    m_camera.stop();
}

QCoro::Task<void> QtCameraController::initialize()
{
    if (m_initialized)
        co_return;
    m_camera.start();
    // start() may succeed or fail within the call itself. Its signal would then be over before the
    // wait began, and the wait would last the full 15 seconds, so it is entered only while neither
    // has happened.
    if (m_camera.error() == QCamera::NoError && !m_camera.isActive()) {
        const auto settled = co_await qCoro(this, &QtCameraController::startSettled, kStartTimeout);
        if (!settled && !m_camera.isActive())
            throw AppError(QStringLiteral("The camera did not start"));
    }
    if (m_camera.error() != QCamera::NoError)
        throw AppError(m_camera.errorString());
    if (!m_camera.isActive())
        throw AppError(QStringLiteral("The camera did not start"));
    m_initialized = true;
    Q_EMIT initializedChanged();
}

QVideoSink *QtCameraController::frameSink()
{
    return m_preview ? m_preview.data() : &m_ownSink;
}

void QtCameraController::connectSink()
{
    // Dropping the old connection first keeps at most one, so a repeated start does not deliver
    // each frame twice.
    QObject::disconnect(m_frames);
    m_session.setVideoSink(frameSink());
    if (m_streaming)
        m_frames =
            connect(frameSink(), &QVideoSink::videoFrameChanged, this, &CameraController::frameArrived);
}

void QtCameraController::startFrameStream()
{
    if (!m_camera.isActive())
        throw AppError(QStringLiteral("The camera is not running"));
    // Set before connectSink(), which connects the frames only while this flag is true.
    m_streaming = true;
    connectSink();
}

void QtCameraController::stopFrameStream()
{
    m_streaming = false;
    QObject::disconnect(m_frames);
}

void QtCameraController::setPreview(QVideoSink *sink)
{
    // This removes the old sink's destroyed handler as well as its frame connection. Left in
    // place, the handler would clear the new preview when the old sink was deleted later.
    if (m_preview)
        m_preview->disconnect(this);
    m_preview = sink;
    // A preview that goes away first (the page's picture) hands the frames
    // back to the controller's own sink.
    if (sink)
        connect(sink, &QObject::destroyed, this, [this] {
            m_preview = nullptr;
            connectSink();
        });
    connectSink();
}

QCoro::Task<std::optional<QString>> QtCameraController::takePicture(QString folder)
{
    // Before the camera is ready this returns none instead of throwing, and no folder is made.
    if (!m_capture.isReadyForCapture())
        co_return std::nullopt;
    QDir().mkpath(folder);
    const QString path =
        QDir(folder).filePath(QUuid::createUuid().toString(QUuid::WithoutBraces) + QStringLiteral(".jpg"));
    const int id = m_capture.captureToFile(path);
    if (id < 0)
        throw AppError(m_capture.errorString());
    for (;;) {
        // The signal carries the results of all captures on this controller, so each one is
        // matched by id: a call waiting for 7 skips the result for 6 and waits again. The 10
        // seconds start anew with each wait.
        const auto settled = co_await qCoro(this, &QtCameraController::captureSettled, kCaptureTimeout);
        if (!settled)
            throw AppError(QStringLiteral("The camera did not deliver the picture"));
        const auto &[settledId, savedPath, error] = *settled;
        if (settledId != id)
            continue;
        if (!error.isEmpty())
            throw AppError(error);
        co_return savedPath;
    }
}

} // namespace trelvo

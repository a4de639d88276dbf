/*
 * Opens the first camera, feeds a preview sink and takes photos into the photo folder. Starting
 * needs both the active flag and a completed QML component, whichever comes last. Opening and
 * capturing are coroutines that hold a QPointer to the object, as it may be gone after a wait.
 * m_camera is null before opening and after release(), which the other methods take as no camera.
 */
#include "photos/CameraCapture.h"

#include "common/AppError.h"
#include "data/PhotoFolder.h"
#include "platform/PlatformServices.h"

#include <QDir>
#include <QPointer>

namespace trelvo {

CameraCapture::CameraCapture(QObject *parent) : QObject(parent) {}

CameraCapture::~CameraCapture()
{
    release();
}

QString CameraCapture::photoFolder()
{
    return photofolder::root();
}

void CameraCapture::setPreviewSink(QVideoSink *sink)
{
    if (m_preview == sink)
        return;
    m_preview = sink;
    if (m_camera)
        m_camera->setPreview(sink);
    Q_EMIT previewSinkChanged();
}

void CameraCapture::setActive(bool active)
{
    if (m_active == active)
        return;
    m_active = active;
    Q_EMIT activeChanged();
    if (m_active && m_complete)
        start();
}

void CameraCapture::componentComplete()
{
    // QML has assigned the declared properties by now, so an active: false set there is seen
    // before a camera is opened.
    m_complete = true;
    if (m_active)
        start();
}

void CameraCapture::setStatus(const QString &status, const QString &error)
{
    m_status = status;
    m_errorText = error;
    Q_EMIT statusChanged();
}

void CameraCapture::setCapturing(bool capturing)
{
    if (m_capturing == capturing)
        return;
    m_capturing = capturing;
    Q_EMIT capturingChanged();
}

QCoro::Task<void> CameraCapture::start()
{
    if (m_started)
        co_return;
    // Set before the first wait and never cleared, so a second call opens nothing, even after
    // release().
    m_started = true;
    QPointer<CameraCapture> self(this);
    QString error;
    try {
        CameraBackend &backend = platform::cameraBackend();
        const QList<CameraInfo> cameras = backend.cameras();
        if (cameras.isEmpty()) {
            setStatus(QStringLiteral("noCamera"));
            co_return;
        }
        m_camera = backend.open(cameras.first());
        // A sink set earlier was only remembered and is handed over here; later ones go through
        // setPreviewSink.
        m_camera->setPreview(m_preview);
        CameraController *camera = m_camera.get();
        co_await camera->initialize();
    } catch (const std::exception &e) {
        error = trelvo::errorText(e);
    }
    // self is tested first because m_camera belongs to the object. If release() ran during the
    // wait, the status stays as it was.
    if (!self || !m_camera)
        co_return;
    if (error.isEmpty())
        setStatus(QStringLiteral("ready"));
    else
        setStatus(QStringLiteral("failed"), error);
}

QCoro::QmlTask CameraCapture::capture()
{
    return captureResult();
}

QCoro::Task<QVariant> CameraCapture::captureResult()
{
    if (m_capturing || !m_camera || !m_camera->isInitialized())
        co_return QVariantMap{{QStringLiteral("ok"), false}};
    QPointer<CameraCapture> self(this);
    // Raised before the wait, so a further press meets the check above and is ignored.
    setCapturing(true);
    QString error;
    std::optional<QString> path;
    try {
        path = co_await m_camera->takePicture(photoFolder());
        if (!path)
            throw AppError(QStringLiteral("The camera returned no picture"));
    } catch (const std::exception &e) {
        error = trelvo::errorText(e);
    }
    if (self)
        setCapturing(false);
    if (!error.isEmpty())
        co_return QVariantMap{{QStringLiteral("ok"), false}, {QStringLiteral("error"), error}};
    co_return QVariantMap{{QStringLiteral("ok"), true}, {QStringLiteral("path"), *path}};
}

void CameraCapture::release()
{
    m_camera.reset();
}

} // namespace trelvo

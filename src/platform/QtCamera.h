/*
 * Gives the camera interfaces a Qt Multimedia form: the backend lists devices and opens one as a
 * controller, which the caller owns through the returned unique_ptr. The controller holds its
 * camera, capture session and image capture as direct members, so they live and die with it.
 * Initialising and taking a picture are awaitable tasks, while the stream and preview controls are
 * plain calls.
 */
#pragma once

#include "platform/CameraDevice.h"

#include <QCamera>
#include <QCameraDevice>
#include <QImageCapture>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QPointer>
#include <QVideoSink>

namespace trelvo {

// The camera component over Qt Multimedia.
class QtCameraBackend : public CameraBackend
{
    Q_OBJECT

public:
    explicit QtCameraBackend(QObject *parent = nullptr);
    QList<CameraInfo> cameras() override;
    std::unique_ptr<CameraController> open(const CameraInfo &camera) override;

    // The format nearest to 640x480 ("medium"), preferring 32-bit BGRA frames,
    // then any other uncompressed format; an invalid format when none is listed.
    static QCameraFormat mediumFormat(const QList<QCameraFormat> &formats);

private:
    QMediaDevices m_devices;
};

class QtCameraController : public CameraController
{
    Q_OBJECT

public:
    explicit QtCameraController(const QCameraDevice &device, QObject *parent = nullptr);
    ~QtCameraController() override;

    QCoro::Task<void> initialize() override;
    bool isInitialized() const override { return m_initialized; }
    void startFrameStream() override;
    void stopFrameStream() override;
    QCoro::Task<std::optional<QString>> takePicture(QString folder) override;
    void setPreview(QVideoSink *sink) override;

Q_SIGNALS:
    void startSettled();
    void captureSettled(int id, const QString &path, const QString &error);

private:
    QVideoSink *frameSink();
    void connectSink();

    // Members are destroyed in reverse order, so m_ownSink and m_capture go before m_session, and
    // m_camera goes last; keep that in mind when reordering.
    QCamera m_camera;
    QMediaCaptureSession m_session;
    QImageCapture m_capture;
    QVideoSink m_ownSink;
    // Holds no ownership: it reads as null once the sink is destroyed elsewhere.
    QPointer<QVideoSink> m_preview;
    QMetaObject::Connection m_frames;
    bool m_initialized = false;
    bool m_streaming = false;
};

} // namespace trelvo

#pragma once

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <QVideoFrame>

#include <memory>
#include <optional>

#include <QVideoSink>

namespace trelvo {

// One camera attached to the PC.
struct CameraInfo
{
    QByteArray id;
    QString description;
};

// A camera opened at medium resolution without sound: live preview, a frame
// stream and single still pictures. Destroying it releases the camera.
class CameraController : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // Starts the camera; completes once it runs. Throws AppError when it
    // cannot start.
    virtual QCoro::Task<void> initialize() = 0;
    virtual bool isInitialized() const = 0;

    // Frames arrive through frameArrived() until stopFrameStream(). Throws
    // AppError when the camera cannot deliver a frame stream.
    virtual void startFrameStream() = 0;
    virtual void stopFrameStream() = 0;

    // Takes one still picture into a new file in `folder` and returns its
    // path, or none when the camera returned nothing. Throws AppError.
    virtual QCoro::Task<std::optional<QString>> takePicture(QString folder) = 0;

    // Where the live picture is shown; nullptr detaches the preview.
    virtual void setPreview(QVideoSink *sink) = 0;

Q_SIGNALS:
    void frameArrived(const QVideoFrame &frame);
    void initializedChanged();
    // A running camera stopped working (unplugged, taken by another program).
    void failed(const QString &text);
};

// The camera component: the cameras attached to the PC, and a controller for one.
class CameraBackend : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;
    virtual QList<CameraInfo> cameras() = 0;
    virtual std::unique_ptr<CameraController> open(const CameraInfo &camera) = 0;

Q_SIGNALS:
    // A camera was plugged in or removed.
    void camerasChanged();
};

} // namespace trelvo

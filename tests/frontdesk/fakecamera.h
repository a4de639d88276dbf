#pragma once

// A camera for a machine without one: frames and still pictures are whatever
// the test hands it.

#include "common/AppError.h"
#include "platform/CameraDevice.h"

#include <QDir>
#include <QImage>
#include <QUuid>

namespace trelvo::test {

struct FakeCameraScript
{
    bool streamFails = false; // startFrameStream throws
    QString initFailure;      // initialize throws this
    QImage still;             // what takePicture writes (none: no picture)
    int pictures = 0;         // pictures taken so far
    int controllersAlive = 0; // controllers not yet destroyed
    bool streaming = false;
    QByteArray openedId;                        // the camera of the last controller opened
    class FakeCameraController *live = nullptr; // the newest controller alive
};

class FakeCameraController : public CameraController
{
public:
    explicit FakeCameraController(FakeCameraScript &script) : m_script(script)
    {
        ++m_script.controllersAlive;
        m_script.live = this;
    }
    ~FakeCameraController() override
    {
        --m_script.controllersAlive;
        if (m_script.live == this)
            m_script.live = nullptr;
    }

    QCoro::Task<void> initialize() override
    {
        if (!m_script.initFailure.isEmpty())
            throw AppError(m_script.initFailure);
        m_initialized = true;
        Q_EMIT initializedChanged();
        co_return;
    }
    bool isInitialized() const override { return m_initialized; }
    void startFrameStream() override
    {
        if (m_script.streamFails)
            throw AppError(QStringLiteral("Frame stream not supported"));
        m_script.streaming = true;
    }
    void stopFrameStream() override { m_script.streaming = false; }
    QCoro::Task<std::optional<QString>> takePicture(QString folder) override
    {
        ++m_script.pictures;
        if (m_script.still.isNull())
            co_return std::nullopt;
        QDir().mkpath(folder);
        const QString path =
            QDir(folder).filePath(QUuid::createUuid().toString(QUuid::WithoutBraces) + ".png");
        m_script.still.save(path);
        co_return path;
    }
    void setPreview(QVideoSink *) override {}

    // Hands a frame to whoever listens, as the camera's stream would.
    void deliver(const QVideoFrame &frame) { Q_EMIT frameArrived(frame); }
    // The running camera is lost (unplugged).
    void lose(const QString &text) { Q_EMIT failed(text); }

private:
    FakeCameraScript &m_script;
    bool m_initialized = false;
};

class FakeCameraBackend : public CameraBackend
{
public:
    explicit FakeCameraBackend(FakeCameraScript &script, int cameras = 1)
        : m_script(script), m_cameras(cameras)
    {
    }
    QList<CameraInfo> cameras() override
    {
        QList<CameraInfo> list;
        for (int i = 0; i < m_cameras; ++i)
            list.append({QByteArray::number(i), QStringLiteral("Fake camera %1").arg(i)});
        return list;
    }
    std::unique_ptr<CameraController> open(const CameraInfo &camera) override
    {
        m_script.openedId = camera.id;
        return std::make_unique<FakeCameraController>(m_script);
    }
    // Cameras plugged in or removed while the program runs.
    void setCameraCount(int cameras)
    {
        m_cameras = cameras;
        Q_EMIT camerasChanged();
    }

private:
    FakeCameraScript &m_script;
    int m_cameras;
};

} // namespace trelvo::test

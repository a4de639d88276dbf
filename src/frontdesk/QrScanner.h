#pragma once

#include "frontdesk/QrCode.h"
#include "platform/CameraDevice.h"

#include <QCoro/QCoroTask>
#include <QFuture>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <memory>

#include <QVideoSink>

namespace trelvo {

// What decoding one frame or picture gave: a text (empty: no code) or a failure.
struct DecodeOutcome
{
    QString text;
    QString failure;
};

// Reads QR codes from the first camera. Frames come from the camera's frame
// stream, or, when that cannot start, from a still picture every 600 ms.
// Each frame is decoded on a pool thread, one at a time; frames arriving
// while one is decoded are skipped. Decoded texts go out through detected()
// (the repeat filter is the page's), failures through error().
class QrScanner : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isBusy READ isBusy NOTIFY busyChanged)
    Q_PROPERTY(bool isStreaming READ isStreaming NOTIFY streamingChanged)

public:
    static constexpr int kCaptureIntervalMs = 600;

    explicit QrScanner(CameraBackend &backend, QObject *parent = nullptr);
    // Disposal: detaches and releases the camera, stops the capture timer.
    ~QrScanner() override;

    // Starts the camera with id `preferred`, or the first one when it is not
    // attached: error("No cameras found") when there is none; ready() once
    // it runs, or error() and startFailed() with the failure's text.
    QCoro::Task<void> start(QByteArray preferred = {});
    // Releases the camera and stops the timer; nothing runs afterwards.
    void dispose();

    CameraController *camera() const { return m_camera.get(); }
    // The camera being started or running (empty before start()).
    QByteArray cameraId() const { return m_cameraId; }
    bool isBusy() const { return m_busy; }
    bool isStreaming() const { return m_streaming; }
    bool isCapturing() const { return m_captureTimer.isActive(); }
    // Where the live picture goes (may be set before or after start()).
    void setPreview(QVideoSink *sink);

    // One frame of the stream (skipped while busy).
    void processFrame(const QVideoFrame &frame);
    // One tick of the capture timer (skipped while busy).
    QCoro::Task<void> captureStep();

Q_SIGNALS:
    void detected(const QString &text);
    void error(const QString &text);
    void ready();
    // start() failed; error() carries the same text for the log.
    void startFailed(const QString &text);
    // The running camera stopped working; the scanner has released it.
    void lost(const QString &text);
    void busyChanged();
    void streamingChanged();
    // A frame or picture has been dealt with (decoded, found empty, or failed).
    void frameDone();

private:
    void setBusy(bool busy);
    void whenDecoded(QFuture<DecodeOutcome> future);
    // finish() runs back on this thread once the pool is done, unless the
    // scanner is gone by then.
    void finish(const QString &text, const QString &failure);

    CameraBackend &m_backend;
    std::unique_ptr<CameraController> m_camera;
    QByteArray m_cameraId;
    QPointer<QVideoSink> m_preview;
    QTimer m_captureTimer;
    QString m_captureFolder;
    bool m_busy = false;
    bool m_streaming = false;
    bool m_disposed = false;
};

} // namespace trelvo

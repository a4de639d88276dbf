#pragma once

#include "platform/CameraDevice.h"

#include <QCoro/QCoroQmlTask>
#include <QObject>
#include <QQmlParserStatus>
#include <QVideoSink>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace trelvo {

// The camera of CameraCapturePage: started when the page opens, one picture
// at a time, released whenever the page goes away.
class CameraCapture : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    // "starting", "ready", "noCamera" or "failed".
    Q_PROPERTY(QString status READ status NOTIFY statusChanged)
    // The failure's text when status is "failed".
    Q_PROPERTY(QString errorText READ errorText NOTIFY statusChanged)
    Q_PROPERTY(bool capturing READ capturing NOTIFY capturingChanged)
    Q_PROPERTY(QVideoSink *previewSink READ previewSink WRITE setPreviewSink NOTIFY previewSinkChanged)
    // False keeps the camera off (pictures of the page).
    Q_PROPERTY(bool active READ active WRITE setActive NOTIFY activeChanged)

public:
    explicit CameraCapture(QObject *parent = nullptr);
    ~CameraCapture() override;

    QString status() const { return m_status; }
    QString errorText() const { return m_errorText; }
    bool capturing() const { return m_capturing; }
    QVideoSink *previewSink() const { return m_preview; }
    void setPreviewSink(QVideoSink *sink);
    bool active() const { return m_active; }
    void setActive(bool active);

    // Step 1 of the page: the first camera, initialized.
    QCoro::Task<void> start();
    // Takes one picture (only when ready and not already taking one);
    // resolves with {ok, path}, {ok: false, error}, or {ok: false} when the
    // press was ignored.
    Q_INVOKABLE QCoro::QmlTask capture();
    // Releases the camera; the page calls it when it closes.
    Q_INVOKABLE void release();

    // Where captured photos are written (they stay there as the form's photo).
    static QString photoFolder();

    void classBegin() override {}
    void componentComplete() override;

Q_SIGNALS:
    void statusChanged();
    void capturingChanged();
    void previewSinkChanged();
    void activeChanged();

private:
    QCoro::Task<QVariant> captureResult();
    void setStatus(const QString &status, const QString &error = {});
    void setCapturing(bool capturing);

    std::unique_ptr<CameraController> m_camera;
    QPointer<QVideoSink> m_preview;
    QString m_status = QStringLiteral("starting");
    QString m_errorText;
    bool m_capturing = false;
    bool m_active = true;
    bool m_started = false;
    bool m_complete = false;
};

} // namespace trelvo

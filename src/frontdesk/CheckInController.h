#pragma once

#include "frontdesk/QrScanner.h"
#include "frontdesk/RepeatFilter.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>

#include <QVideoSink>

namespace trelvo {

class CheckInService;

// The check-in page's own state: its scanner (created when the page opens,
// disposed with it), the camera's state and choice, and the 2-second repeat
// filter between codes (decoded or typed) and CheckInService.
class CheckInController : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(bool isCameraReady READ isCameraReady NOTIFY cameraReadyChanged)
    Q_PROPERTY(CameraState cameraState READ cameraState NOTIFY cameraStateChanged)
    // Why the camera is not running (cameraState Failed).
    Q_PROPERTY(QString cameraError READ cameraError NOTIFY cameraStateChanged)
    // The attached cameras as {id, name}, and the id of the one in use.
    Q_PROPERTY(QVariantList cameras READ cameras NOTIFY camerasChanged)
    Q_PROPERTY(QString currentCamera READ currentCamera NOTIFY camerasChanged)
    // The camera's live picture goes here (VideoOutput.videoSink).
    Q_PROPERTY(QVideoSink *previewSink READ previewSink WRITE setPreviewSink NOTIFY previewSinkChanged)
    // False keeps the camera off (pictures of the page, tests of its states).
    Q_PROPERTY(bool scanning READ scanning WRITE setScanning NOTIFY scanningChanged)

public:
    enum class CameraState
    {
        Starting,
        Running,
        NoCamera,
        Failed
    };
    Q_ENUM(CameraState)

    // Longer texts are no card code; they are checked as they are but never
    // kept whole in the field.
    static constexpr int kMaxTypedCode = 512;

    explicit CheckInController(QObject *parent = nullptr);
    // The service and clock of a test; nullptr/empty: the program's.
    CheckInController(CheckInService *service, std::function<QDateTime()> clock, QObject *parent = nullptr);
    ~CheckInController() override;

    bool isCameraReady() const { return m_state == CameraState::Running; }
    CameraState cameraState() const { return m_state; }
    QString cameraError() const { return m_error; }
    QVariantList cameras() const;
    QString currentCamera() const;
    QVideoSink *previewSink() const { return m_preview; }
    void setPreviewSink(QVideoSink *sink);
    bool scanning() const { return m_scanning; }
    void setScanning(bool scanning);

    // Reads the chosen camera from the preferences, then starts it (once).
    void start();
    QrScanner *scanner() const { return m_scanner.get(); }
    const RepeatFilter &filter() const { return m_filter; }

    // Through the repeat filter: a new code goes to processCode, the same
    // one again within 2 s to noteRepeat.
    void onDetected(const QString &text);

    // A code typed, or sent by a keyboard scanner, into the page's field:
    // cleaned (normalizeTypedCode), then the same path as a decoded frame.
    Q_INVOKABLE void submitTyped(const QString &text);
    // A member picked by name: checked in by its card code, through the
    // same service (and rules), without the repeat filter (which remembers
    // the code, so the card shown to the camera next is a repeat).
    Q_INVOKABLE void checkInMember(const QString &cardCode);
    // Starts the camera again (after a failure, or with another camera).
    Q_INVOKABLE void retry();
    // Uses the camera with this id from now on, here and on later visits.
    Q_INVOKABLE void chooseCamera(const QString &id);

    // What a keyboard or scanner typed, as a card code: control and format
    // characters dropped (a scanner's tab, CR/LF, STX/ETX), Persian and
    // Arabic-Indic digits read as 0-9, spaces trimmed.
    static QString normalizeTypedCode(const QString &text);

    void classBegin() override {}
    void componentComplete() override;

Q_SIGNALS:
    void cameraReadyChanged();
    void cameraStateChanged();
    void camerasChanged();
    void previewSinkChanged();
    void scanningChanged();

private:
    CheckInService &service() const;
    void startScanner();
    void setState(CameraState state, const QString &error = {});
    void onCamerasChanged();

    QPointer<CheckInService> m_service;
    std::function<QDateTime()> m_clock;
    std::unique_ptr<QrScanner> m_scanner;
    RepeatFilter m_filter;
    QPointer<QVideoSink> m_preview;
    QList<CameraInfo> m_cameras;
    QByteArray m_preferred;
    CameraState m_state = CameraState::Starting;
    QString m_error;
    bool m_started = false;
    bool m_scanning = true;
    bool m_complete = false;
};

} // namespace trelvo

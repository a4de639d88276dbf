#pragma once

#include "frontdesk/QrScanner.h"
#include "frontdesk/RepeatFilter.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>

#include <QVideoSink>

namespace trelvo {

class CheckInService;

// The check-in page's own state: its scanner (created when the page opens,
// disposed with it), whether the camera is ready, and the 2-second repeat
// filter between decoded texts and CheckInService::processCode.
class CheckInController : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(bool isCameraReady READ isCameraReady NOTIFY cameraReadyChanged)
    // The camera's live picture goes here (VideoOutput.videoSink).
    Q_PROPERTY(QVideoSink *previewSink READ previewSink WRITE setPreviewSink NOTIFY previewSinkChanged)
    // False keeps the camera off (pictures of the page, tests of its states).
    Q_PROPERTY(bool scanning READ scanning WRITE setScanning NOTIFY scanningChanged)

public:
    explicit CheckInController(QObject *parent = nullptr);
    // The service and clock of a test; nullptr/empty: the program's.
    CheckInController(CheckInService *service, std::function<QDateTime()> clock, QObject *parent = nullptr);
    ~CheckInController() override;

    bool isCameraReady() const { return m_cameraReady; }
    QVideoSink *previewSink() const { return m_preview; }
    void setPreviewSink(QVideoSink *sink);
    bool scanning() const { return m_scanning; }
    void setScanning(bool scanning);

    // Creates the scanner and starts the camera (once).
    void start();
    QrScanner *scanner() const { return m_scanner.get(); }
    const RepeatFilter &filter() const { return m_filter; }

    // The repeat filter: passes the text to processCode at most once per 2 s.
    void onDetected(const QString &text);

    void classBegin() override {}
    void componentComplete() override;

Q_SIGNALS:
    void cameraReadyChanged();
    void previewSinkChanged();
    void scanningChanged();

private:
    CheckInService &service() const;

    QPointer<CheckInService> m_service;
    std::function<QDateTime()> m_clock;
    std::unique_ptr<QrScanner> m_scanner;
    RepeatFilter m_filter;
    QPointer<QVideoSink> m_preview;
    bool m_cameraReady = false;
    bool m_scanning = true;
    bool m_complete = false;
};

} // namespace trelvo

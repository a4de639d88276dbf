/*
 * Feeds two kinds of input, decoded frames and typed text, through one repeat filter into the
 * check-in service, and runs the camera that supplies the frames. Nothing starts until the page is
 * complete and scanning is on; then start() reads the preferred camera and its callback builds the
 * scanner. Each restart goes through startScanner(), which replaces the scanner and refreshes the
 * camera list. The scanner's signals come back as camera states for the page or as codes for
 * onDetected().
 */
#include "frontdesk/CheckInController.h"

#include "frontdesk/CheckInService.h"
#include "frontdesk/DiagnosticLog.h"
#include "platform/PlatformServices.h"
#include "settings/AppSettings.h"
#include "settings/PreferenceTasks.h"

#include <QVideoSink>

namespace trelvo {

CheckInController::CheckInController(QObject *parent) : CheckInController(nullptr, {}, parent) {}

CheckInController::CheckInController(CheckInService *service, std::function<QDateTime()> clock,
                                     QObject *parent)
    : QObject(parent), m_service(service), m_clock(std::move(clock))
{
    // The clock is called for each code that reaches the filter, and calling an empty
    // std::function would throw.
    if (!m_clock)
        m_clock = [] { return QDateTime::currentDateTime(); };
}

CheckInController::~CheckInController() = default;

CheckInService &CheckInController::service() const
{
    // m_service is a QPointer, so it is null when no service was given and also once the given one
    // is destroyed; both cases use the program's instance.
    return m_service ? *m_service : CheckInService::instance();
}

QVariantList CheckInController::cameras() const
{
    QVariantList list;
    for (const CameraInfo &camera : m_cameras)
        list.append(QVariantMap{{QStringLiteral("id"), QString::fromUtf8(camera.id)},
                                {QStringLiteral("name"), camera.description}});
    return list;
}

QString CheckInController::currentCamera() const
{
    return m_scanner ? QString::fromUtf8(m_scanner->cameraId()) : QString();
}

void CheckInController::setPreviewSink(QVideoSink *sink)
{
    if (m_preview == sink)
        return;
    // Kept even without a scanner, because startScanner() hands the stored sink to each scanner it
    // builds.
    m_preview = sink;
    if (m_scanner)
        m_scanner->setPreview(sink);
    Q_EMIT previewSinkChanged();
}

// While QML is still assigning properties m_complete is false, so a change here is only stored and
// componentComplete() acts on the final value.
void CheckInController::setScanning(bool scanning)
{
    if (m_scanning == scanning)
        return;
    m_scanning = scanning;
    Q_EMIT scanningChanged();
    if (m_scanning && m_complete)
        start();
}

void CheckInController::componentComplete()
{
    m_complete = true;
    // The page opens ready for the next member, not on the outcome of
    // someone who left minutes ago.
    service().reset();
    if (m_scanning)
        start();
}

void CheckInController::start()
{
    if (m_started)
        return;
    // Set before the preference is read, so a second call in the meantime cannot connect
    // camerasChanged twice.
    m_started = true;
    connect(&platform::cameraBackend(), &CameraBackend::camerasChanged, this,
            &CheckInController::onCamerasChanged);
    runPreferenceTask(
        this, [] { return AppSettings::instance().checkInCamera(); },
        [this](const QByteArray &preferred) {
            m_preferred = preferred;
            startScanner();
        });
}

void CheckInController::setState(CameraState state, const QString &error)
{
    // Taken before m_state changes, since readiness is derived from it. Starting to Running emits
    // both signals; a new error text while Failed emits only cameraStateChanged.
    const bool wasReady = isCameraReady();
    if (m_state == state && m_error == error)
        return;
    m_state = state;
    m_error = error;
    Q_EMIT cameraStateChanged();
    if (wasReady != isCameraReady())
        Q_EMIT cameraReadyChanged();
}

void CheckInController::startScanner()
{
    // The old scanner is destroyed before the next one is built, so the two never exist side by
    // side.
    m_scanner.reset();
    // Listed before the start, because the startFailed handler tells NoCamera from Failed by
    // whether this list is empty.
    m_cameras = platform::cameraBackend().cameras();
    setState(CameraState::Starting);
    m_scanner = std::make_unique<QrScanner>(platform::cameraBackend());
    m_scanner->setPreview(m_preview);
    connect(m_scanner.get(), &QrScanner::detected, this, &CheckInController::onDetected);
    connect(m_scanner.get(), &QrScanner::error, this,
            [](const QString &text) { diagnostics::logLine(QStringLiteral("Scanner error: ") + text); });
    connect(m_scanner.get(), &QrScanner::ready, this, [this] { setState(CameraState::Running); });
    connect(m_scanner.get(), &QrScanner::startFailed, this, [this](const QString &text) {
        if (m_cameras.isEmpty())
            setState(CameraState::NoCamera);
        else
            setState(CameraState::Failed, text);
    });
    connect(m_scanner.get(), &QrScanner::lost, this,
            [this](const QString &text) { setState(CameraState::Failed, text); });
    // Started after the connections are made, so a signal emitted during start() is not missed.
    m_scanner->start(m_preferred);
    // Comes last because currentCamera shares this signal and is read from the new scanner.
    Q_EMIT camerasChanged();
}

void CheckInController::onCamerasChanged()
{
    // Without a scanner there is nothing to hand over; startScanner() will list the cameras
    // itself.
    if (!m_scanner)
        return;
    const QList<CameraInfo> now = platform::cameraBackend().cameras();
    bool currentAttached = false;
    for (const CameraInfo &camera : now)
        currentAttached = currentAttached || camera.id == m_scanner->cameraId();
    // A camera that appears helps a page without one; one that vanishes
    // while in use hands over to another, or to "No cameras found".
    if (m_state == CameraState::NoCamera || m_state == CameraState::Failed || !currentAttached) {
        startScanner();
        return;
    }
    // The camera in use is still attached and starting or running, so only the list changes and
    // the picture is not interrupted.
    m_cameras = now;
    Q_EMIT camerasChanged();
}

void CheckInController::retry()
{
    if (m_started)
        startScanner();
}

void CheckInController::chooseCamera(const QString &id)
{
    const QByteArray chosen = id.toUtf8();
    // Held in memory as well, so the restart below does not depend on the preference having been
    // written.
    m_preferred = chosen;
    runPreferenceTask([chosen] { AppSettings::instance().setCheckInCamera(chosen); });
    if (m_started && (!m_scanner || m_scanner->cameraId() != chosen))
        startScanner();
}

void CheckInController::onDetected(const QString &text)
{
    // Trimmed before filtering, as the service trims too: both must compare the same text for a
    // repeat to be recognised.
    const QString code = text.trimmed();
    if (m_filter.accept(code, m_clock()))
        service().submitCode(code);
    else
        service().noteRepeat(code);
}

QString CheckInController::normalizeTypedCode(const QString &text)
{
    QString code;
    code.reserve(qMin(text.size(), qsizetype(kMaxTypedCode) + 1));
    for (const QChar c : text) {
        // Stops one character past the limit, so an overlong text stays recognisably overlong: 600
        // letters give 513. Dropped characters do not count towards it.
        if (code.size() > kMaxTypedCode)
            break;
        const QChar::Category category = c.category();
        if (category == QChar::Other_Control || category == QChar::Other_Format)
            continue;
        // Each digit keeps its distance from its own zero: U+06F5 minus U+06F0 is 5, which added
        // to '0' gives '5'.
        const char16_t u = c.unicode();
        if (u >= 0x06F0 && u <= 0x06F9)
            code.append(QChar(u - 0x06F0 + '0'));
        else if (u >= 0x0660 && u <= 0x0669)
            code.append(QChar(u - 0x0660 + '0'));
        else
            code.append(c);
    }
    return code.trimmed();
}

void CheckInController::submitTyped(const QString &text)
{
    const QString code = normalizeTypedCode(text);
    // Enter pressed in an empty field ends here instead of being refused as an unknown code.
    if (code.isEmpty())
        return;
    onDetected(code);
}

void CheckInController::checkInMember(const QString &cardCode)
{
    if (cardCode.isEmpty())
        return;
    // The filter learns the code in the trimmed form that onDetected() later compares.
    m_filter.passed(cardCode.trimmed(), m_clock());
    service().submitCode(cardCode);
}

} // namespace trelvo

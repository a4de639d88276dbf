#include "frontdesk/CheckInController.h"

#include "frontdesk/CheckInService.h"
#include "frontdesk/DiagnosticLog.h"
#include "platform/PlatformServices.h"

#include <QVideoSink>

namespace trelvo {

CheckInController::CheckInController(QObject *parent) : CheckInController(nullptr, {}, parent) {}

CheckInController::CheckInController(CheckInService *service, std::function<QDateTime()> clock, QObject *parent)
    : QObject(parent), m_service(service), m_clock(std::move(clock))
{
    if (!m_clock)
        m_clock = [] { return QDateTime::currentDateTime(); };
}

CheckInController::~CheckInController() = default;

CheckInService &CheckInController::service() const
{
    return m_service ? *m_service : CheckInService::instance();
}

void CheckInController::setPreviewSink(QVideoSink *sink)
{
    if (m_preview == sink)
        return;
    m_preview = sink;
    if (m_scanner)
        m_scanner->setPreview(sink);
    Q_EMIT previewSinkChanged();
}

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
    if (m_scanning)
        start();
}

void CheckInController::start()
{
    if (m_scanner)
        return;
    m_scanner = std::make_unique<QrScanner>(platform::cameraBackend());
    m_scanner->setPreview(m_preview);
    connect(m_scanner.get(), &QrScanner::detected, this, &CheckInController::onDetected);
    connect(m_scanner.get(), &QrScanner::error, this, [](const QString &text) {
        diagnostics::logLine(QStringLiteral("Windows scanner error: ") + text);
    });
    connect(m_scanner.get(), &QrScanner::ready, this, [this] {
        m_cameraReady = true;
        Q_EMIT cameraReadyChanged();
    });
    m_scanner->start();
}

void CheckInController::onDetected(const QString &text)
{
    if (!m_filter.accept(m_clock()))
        return;
    service().submitCode(text);
}

} // namespace trelvo

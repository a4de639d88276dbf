/*
 * Turns the platform's reachability and transport medium into a report of one connection kind, and
 * signals it when it differs from the last one. current() does the mapping; the constructor and
 * check() keep its result in m_last, which publishIfChanged() compares against. Without a backend
 * nothing is connected, so this class emits no changed() and check() answers Other.
 */
#include "platform/Connectivity.h"

#include <QNetworkInformation>

namespace trelvo {

QString connectionKindName(ConnectionKind kind)
{
    switch (kind) {
    case ConnectionKind::Bluetooth:
        return QStringLiteral("bluetooth");
    case ConnectionKind::Wifi:
        return QStringLiteral("wifi");
    case ConnectionKind::Ethernet:
        return QStringLiteral("ethernet");
    case ConnectionKind::Mobile:
        return QStringLiteral("mobile");
    case ConnectionKind::Vpn:
        return QStringLiteral("vpn");
    case ConnectionKind::Other:
        return QStringLiteral("other");
    case ConnectionKind::None:
        return QStringLiteral("none");
    }
    // The switch has no default, so a compiler can warn about a new kind left out; this line
    // catches values outside the enumerators.
    return QStringLiteral("none");
}

bool isOnline(const ConnectivityReport &report)
{
    for (ConnectionKind kind : report) {
        if (kind != ConnectionKind::None)
            return true;
    }
    return false;
}

SystemConnectivity::SystemConnectivity(QObject *parent) : Connectivity(parent)
{
    m_hasBackend = QNetworkInformation::instance() || QNetworkInformation::loadDefaultBackend();
    if (!m_hasBackend)
        return;
    auto *info = QNetworkInformation::instance();
    connect(info, &QNetworkInformation::reachabilityChanged, this, &SystemConnectivity::publishIfChanged);
    connect(info, &QNetworkInformation::transportMediumChanged, this, &SystemConnectivity::publishIfChanged);
    m_last = current();
}

ConnectivityReport SystemConnectivity::current() const
{
    if (!m_hasBackend)
        return {ConnectionKind::Other};
    const auto *info = QNetworkInformation::instance();
    // Reachability is asked first, so a disconnected machine reports None whatever its medium. A
    // network with only local reach goes on to the second switch: on a cable it gives Ethernet,
    // which isOnline() counts as online.
    switch (info->reachability()) {
    case QNetworkInformation::Reachability::Disconnected:
        return {ConnectionKind::None};
    case QNetworkInformation::Reachability::Unknown:
        // The backend has not made up its mind; do not hold synchronisation back.
        return {ConnectionKind::Other};
    default:
        break;
    }
    switch (info->transportMedium()) {
    case QNetworkInformation::TransportMedium::Ethernet:
        return {ConnectionKind::Ethernet};
    case QNetworkInformation::TransportMedium::WiFi:
        return {ConnectionKind::Wifi};
    case QNetworkInformation::TransportMedium::Cellular:
        return {ConnectionKind::Mobile};
    case QNetworkInformation::TransportMedium::Bluetooth:
        return {ConnectionKind::Bluetooth};
    default:
        return {ConnectionKind::Other};
    }
}

QCoro::Task<ConnectivityReport> SystemConnectivity::check()
{
    // Keeping the result here means that a change first seen by check() is not signalled by
    // publishIfChanged() afterwards.
    m_last = current();
    co_return m_last;
}

void SystemConnectivity::publishIfChanged()
{
    const ConnectivityReport report = current();
    if (report == m_last)
        return;
    m_last = report;
    Q_EMIT changed(report);
}

} // namespace trelvo

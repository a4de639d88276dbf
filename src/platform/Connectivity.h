#pragma once

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QString>

namespace trelvo {

// One kind of network connection the machine currently has.
enum class ConnectionKind
{
    Bluetooth,
    Wifi,
    Ethernet,
    Mobile,
    Vpn,
    Other,
    None
};

// The current connection kinds, as one report of the connectivity monitor.
using ConnectivityReport = QList<ConnectionKind>;

// "bluetooth", "wifi", "ethernet", "mobile", "vpn", "other", "none".
QString connectionKindName(ConnectionKind kind);
// Online: at least one kind other than None.
bool isOnline(const ConnectivityReport &report);

// The network-connectivity monitor: a one-time check and a signal for every
// change of the set of connection kinds. The sync service depends on this
// adapter only, so tests can stand in for the platform.
class Connectivity : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    virtual QCoro::Task<ConnectivityReport> check() = 0;

Q_SIGNALS:
    void changed(const trelvo::ConnectivityReport &report);
};

// The platform's monitor through QNetworkInformation. When the platform has
// no usable backend the state cannot be known; the report is then "other", so
// that synchronisation is tried rather than never started.
class SystemConnectivity : public Connectivity
{
    Q_OBJECT

public:
    explicit SystemConnectivity(QObject *parent = nullptr);

    QCoro::Task<ConnectivityReport> check() override;

private:
    ConnectivityReport current() const;
    void publishIfChanged();

    bool m_hasBackend = false;
    ConnectivityReport m_last;
};

} // namespace trelvo

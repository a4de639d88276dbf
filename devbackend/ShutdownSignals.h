#pragma once

#include <QObject>

class QSocketNotifier;

namespace trelvo::devbackend {

// Turns SIGINT and SIGTERM into a Qt signal on the main thread (the handler
// only writes a byte to a socket pair).
class ShutdownSignals : public QObject
{
    Q_OBJECT
public:
    explicit ShutdownSignals(QObject *parent = nullptr);

signals:
    void shutdownRequested();

private:
    QSocketNotifier *m_notifier = nullptr;
};

} // namespace trelvo::devbackend

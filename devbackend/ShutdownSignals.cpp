/*
 * Carries SIGINT, SIGTERM and SIGHUP from the signal handler into the Qt event loop. The handler
 * writes a byte to one end of a socket pair, and a notifier on the other end reads it and emits
 * shutdownRequested(). The pair is global because a signal handler gets no object pointer.
 */
#include "ShutdownSignals.h"

#include "common/AppError.h"

#include <QSocketNotifier>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace trelvo::devbackend {

namespace {

int g_signalPipe[2] = {-1, -1};

extern "C" void onSignal(int)
{
    // write() is among the few calls allowed inside a signal handler; emitting a Qt signal here is
    // not.
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write(g_signalPipe[0], &byte, 1);
}

} // namespace

ShutdownSignals::ShutdownSignals(QObject *parent) : QObject(parent)
{
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, g_signalPipe) != 0)
        throw AppError(QStringLiteral("Could not set up signal handling."));
    m_notifier = new QSocketNotifier(g_signalPipe[1], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, [this]() {
        char byte;
        // The byte has to be taken out, or the notifier would fire again at once.
        [[maybe_unused]] const auto n = ::read(g_signalPipe[1], &byte, 1);
        emit shutdownRequested();
    });
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGINT, &action, nullptr);
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGHUP, &action, nullptr);
    // A client that hangs up mid-answer must not end the process.
    ::signal(SIGPIPE, SIG_IGN);
}

} // namespace trelvo::devbackend

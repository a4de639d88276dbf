/*
 * Writes each line as UTF-8 and flushes it under one mutex, which also guards the observer. The
 * observer runs with that mutex held, and QMutex is not recursive, so an observer must not call
 * logLine or setObserver itself.
 */
#include "frontdesk/DiagnosticLog.h"

#include <QMutex>

#include <cstdio>

namespace trelvo::diagnostics {

namespace {

QMutex &mutex()
{
    static QMutex m;
    return m;
}

std::function<void(const QString &)> &observer()
{
    static std::function<void(const QString &)> o;
    return o;
}

} // namespace

void logLine(const QString &line)
{
    QMutexLocker lock(&mutex());
    const QByteArray utf8 = line.toUtf8();
    std::fwrite(utf8.constData(), 1, size_t(utf8.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
    if (observer())
        observer()(line);
}

void setObserver(std::function<void(const QString &)> o)
{
    QMutexLocker lock(&mutex());
    observer() = std::move(o);
}

} // namespace trelvo::diagnostics

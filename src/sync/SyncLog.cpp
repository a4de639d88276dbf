#include "sync/SyncLog.h"

#include <cstdio>

namespace trelvo::synclog {

namespace {
Observer &observer()
{
    static Observer current;
    return current;
}
} // namespace

void line(const QString &text)
{
    std::printf("%s\n", text.toUtf8().constData());
    std::fflush(stdout);
    if (observer())
        observer()(text);
}

void setObserver(Observer o)
{
    observer() = std::move(o);
}

} // namespace trelvo::synclog

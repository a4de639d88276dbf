#include "frontdesk/RepeatFilter.h"

namespace trelvo {

bool RepeatFilter::accept(const QDateTime &now)
{
    if (m_lastScanAt && m_lastScanAt->msecsTo(now) < kIntervalMs)
        return false;
    m_lastScanAt = now;
    return true;
}

} // namespace trelvo

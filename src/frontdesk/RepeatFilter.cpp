/*
 * Refuses the code that passed last until 2000 ms have gone by. A refusal leaves the remembered
 * time alone, so a card held in view passes again after that.
 */
#include "frontdesk/RepeatFilter.h"

namespace trelvo {

bool RepeatFilter::accept(const QString &code, const QDateTime &now)
{
    if (code == m_lastCode && m_lastScanAt && m_lastScanAt->msecsTo(now) < kIntervalMs)
        return false;
    passed(code, now);
    return true;
}

void RepeatFilter::passed(const QString &code, const QDateTime &now)
{
    m_lastCode = code;
    m_lastScanAt = now;
}

} // namespace trelvo

/*
 * Keeps the times of recent failed sign-ins per pair of e-mail and client address, and refuses an
 * attempt while that list is full. A caller asks allows() before checking the password and reports
 * the outcome with failed() or succeeded(). One mutex guards the map.
 */
#include "SignInLimiter.h"

namespace trelvo::devbackend {

namespace {

// Past this many tracked keys, a failure first sweeps out the stale ones.
constexpr qsizetype kSweepAbove = 4096;

} // namespace

SignInLimiter::SignInLimiter(int maxFailures, std::chrono::seconds window)
    : m_maxFailures(maxFailures), m_window(window)
{
}

SignInLimiter::Key SignInLimiter::keyOf(const QString &email, const QString &address)
{
    return {email.trimmed().toLower(), address};
}

bool SignInLimiter::allows(const QString &email, const QString &address)
{
    if (m_maxFailures <= 0)
        return true;
    const QMutexLocker lock(&m_mutex);
    const auto it = m_failures.find(keyOf(email, address));
    if (it == m_failures.end())
        return true;
    const Clock::time_point since = Clock::now() - m_window;
    // Times are oldest first, so the scan can stop at the first one inside the window. With 3
    // failures at 0, 10 and 20 s and a window of 60 s, an attempt at 50 s is refused; at 60 s the
    // first has left and it is allowed.
    while (!it->isEmpty() && it->constFirst() <= since)
        it->removeFirst();
    const bool allowed = it->size() < m_maxFailures;
    if (it->isEmpty())
        m_failures.erase(it);
    return allowed;
}

void SignInLimiter::failed(const QString &email, const QString &address)
{
    if (m_maxFailures <= 0)
        return;
    const QMutexLocker lock(&m_mutex);
    const Clock::time_point now = Clock::now();
    if (m_failures.size() > kSweepAbove)
        forgetOld(now);
    QList<Clock::time_point> &times = m_failures[keyOf(email, address)];
    times.append(now);
    // Only the newest maxFailures decide when the next attempt may come.
    while (times.size() > m_maxFailures)
        times.removeFirst();
}

void SignInLimiter::succeeded(const QString &email, const QString &address)
{
    const QMutexLocker lock(&m_mutex);
    m_failures.remove(keyOf(email, address));
}

int SignInLimiter::age(const QString &email, std::chrono::seconds by)
{
    const QMutexLocker lock(&m_mutex);
    const QString account = keyOf(email, QString()).first;
    int moved = 0;
    for (auto it = m_failures.begin(); it != m_failures.end(); ++it) {
        if (it.key().first != account)
            continue;
        // Shifting the times in a list by the same amount keeps them in order.
        for (Clock::time_point &t : *it)
            t -= by;
        moved += int(it->size());
    }
    return moved;
}

// The caller must already hold m_mutex, which is not recursive. The newest time decides: once it
// has left the window, so have those before it.
void SignInLimiter::forgetOld(Clock::time_point now)
{
    const Clock::time_point since = now - m_window;
    for (auto it = m_failures.begin(); it != m_failures.end();) {
        if (it->isEmpty() || it->constLast() <= since)
            it = m_failures.erase(it);
        else
            ++it;
    }
}

} // namespace trelvo::devbackend

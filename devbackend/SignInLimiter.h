#pragma once

#include <QHash>
#include <QList>
#include <QMutex>
#include <QPair>
#include <QString>

#include <chrono>

namespace trelvo::devbackend {

// Slows password guessing as a hosted project's auth service does: once an
// account has failed `maxFailures` times from one client address within
// `window`, further attempts from there are refused, the right password
// included, until the oldest of those failures is older than the window. A
// success clears the account's count for that address. Unknown addresses are
// counted like accounts, so the answer never tells whether one exists.
// Shared by the worker threads.
class SignInLimiter
{
public:
    using Clock = std::chrono::steady_clock;

    // maxFailures 0: no limit.
    SignInLimiter(int maxFailures, std::chrono::seconds window);

    bool allows(const QString &email, const QString &address);
    void failed(const QString &email, const QString &address);
    void succeeded(const QString &email, const QString &address);
    // Makes the account's failures (from every address) that much older, for
    // tests of the window. Returns how many were moved.
    int age(const QString &email, std::chrono::seconds by);

private:
    using Key = QPair<QString, QString>; // e-mail in lower case, address
    static Key keyOf(const QString &email, const QString &address);
    // Drops the failures that have left the window; empty lists go.
    void forgetOld(Clock::time_point now);

    const int m_maxFailures;
    const Clock::duration m_window;
    QMutex m_mutex;
    QHash<Key, QList<Clock::time_point>> m_failures; // oldest first
};

} // namespace trelvo::devbackend

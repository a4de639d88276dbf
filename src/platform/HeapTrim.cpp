/*
 * Waits for a pause in drawing, then runs malloc_trim() on a pool thread. Each swapped frame sets
 * m_drawn and restarts the timer; idle() trims only when something was drawn since the last trim
 * began, no trim is running and the gap has passed. The worker shares State with the object, so it
 * can outlive it.
 */
#include "platform/HeapTrim.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>
#include <QQuickWindow>
#include <QThreadPool>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace trelvo {

HeapTrim::HeapTrim(QQuickWindow *window, Timing timing) : QObject(window), m_timing(timing)
{
    m_idle.setSingleShot(true);
    connect(&m_idle, &QTimer::timeout, this, &HeapTrim::idle);
    if (supported()) {
        // frameSwapped comes from the render thread under the threaded loop.
        connect(
            window, &QQuickWindow::frameSwapped, this,
            [this] {
                m_drawn = true;
                m_idle.start(m_timing.idle);
            },
            Qt::QueuedConnection);
    }
}

bool HeapTrim::supported()
{
#if defined(__GLIBC__)
    return true;
#else
    return false;
#endif
}

void HeapTrim::idle()
{
#if defined(__GLIBC__)
    if (!m_drawn || m_state->running)
        return;
    if (m_sinceTrim.isValid() && m_sinceTrim.elapsed() < m_timing.gap.count()) {
        // With a gap of 3000 ms and a trim begun 1000 ms ago, the timer runs for the remaining
        // 2000 ms; m_drawn stays set meanwhile.
        m_idle.start(m_timing.gap - std::chrono::milliseconds(m_sinceTrim.elapsed()));
        return;
    }
    m_drawn = false;
    m_sinceTrim.start();
    m_state->running = true;
    // A walk over every arena's free chunks: a few milliseconds, kept off the
    // UI thread.
    QThreadPool::globalInstance()->start([self = QPointer<HeapTrim>(this), state = m_state] {
        malloc_trim(0);
        ++state->trims;
        state->running = false;
        // The pointer is tested on the application's thread, since the window may be gone by then.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self] {
                if (self)
                    emit self->trimmed();
            },
            Qt::QueuedConnection);
    });
#endif
}

} // namespace trelvo

#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <memory>

class QQuickWindow;

namespace trelvo {

// Gives the heap pages freed by a burst of work (a section closed, a list
// scrolled through, a dialog shut) back to the system once the window has
// drawn nothing for a moment. glibc's malloc returns only the top of its
// heaps by itself; free pages in the middle stay resident until
// malloc_trim, which is what a desk PC running the program all day would
// otherwise keep. Elsewhere the system allocator does this on its own, and
// the watch does nothing.
class HeapTrim : public QObject
{
    Q_OBJECT

public:
    struct Timing
    {
        // How long the window must have drawn nothing.
        std::chrono::milliseconds idle{400};
        // The least time between two trims: a text cursor blinking draws
        // a frame every half second, so "idle" alone comes round often.
        std::chrono::milliseconds gap{3000};
    };

    // Watches `window` for as long as it lives (the window is its parent).
    explicit HeapTrim(QQuickWindow *window, Timing timing);
    explicit HeapTrim(QQuickWindow *window) : HeapTrim(window, Timing{}) {}

    static bool supported();
    // Trims finished so far.
    int trims() const { return m_state->trims.load(); }

signals:
    void trimmed();

private:
    void idle();

    // Shared with a trim still running when the window goes.
    struct State
    {
        std::atomic<int> trims{0};
        std::atomic<bool> running{false};
    };

    Timing m_timing;
    QTimer m_idle;
    QElapsedTimer m_sinceTrim;
    bool m_drawn = false;
    std::shared_ptr<State> m_state = std::make_shared<State>();
};

} // namespace trelvo

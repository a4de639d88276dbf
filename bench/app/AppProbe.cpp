#include "AppProbe.h"

#include "BenchScales.h"
#include "QuickItems.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QTimer>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <functional>
#include <utility>

namespace trelvo::bench {

namespace {

using tools::findItem;

enum class Mode
{
    FirstFrame,
    Memory
};

struct ChildOptions
{
    Mode mode = Mode::FirstFrame;
    QString expect = QStringLiteral("loginScreen");
    int scroll = 10000;
};
ChildOptions g_options;

// The screens a start can end on, as Startup's --quit-after-start names them.
const char *const kScreens[] = {"loginScreen", "mainLayout"};
// Members: the second of MainLayout's sections.
constexpr int kMembersTab = 1;
// A section has settled when the window has drawn nothing for this long (a
// list being read shows a busy indicator, which keeps drawing).
constexpr int kQuietMs = 1000;
constexpr int kSettleLimitMs = 30000;
constexpr int kStartLimitMs = 120000;

qint64 nowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

class Probe : public QObject
{
public:
    explicit Probe(QObject *parent) : QObject(parent)
    {
        parent->installEventFilter(this);
        m_poll.setInterval(50);
        connect(&m_poll, &QTimer::timeout, this, [this] { pollSettled(); });
        m_stepFallback.setSingleShot(true);
        m_stepFallback.setInterval(1000);
        connect(&m_stepFallback, &QTimer::timeout, this, [this] { scrollStep(); });
    }

protected:
    // The window is caught when its platform window is made, before it can draw.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::PlatformSurface && !m_window) {
            if (auto *window = qobject_cast<QQuickWindow *>(watched))
                attach(window);
        }
        return false;
    }

private:
    enum class Phase
    {
        Starting,
        Sections,
        Scrolling,
        Done
    };

    void attach(QQuickWindow *window)
    {
        m_window = window;
        QCoreApplication::instance()->removeEventFilter(this);
        // Both come on the render thread under the threaded render loop.
        // While the scene is synchronised the UI thread waits, so the item
        // tree may be read then; the rest is atomics.
        connect(
            window, &QQuickWindow::afterSynchronizing, this, [this] { noteScreen(); }, Qt::DirectConnection);
        connect(
            window, &QQuickWindow::frameSwapped, this, [this] { noteFrame(); }, Qt::DirectConnection);
        connect(
            window, &QQuickWindow::frameSwapped, this, [this] { onFrame(); }, Qt::QueuedConnection);
        QTimer::singleShot(kStartLimitMs, this, [this] {
            if (m_phase == Phase::Starting)
                finish();
        });
    }

    void noteScreen()
    {
        if (m_screenNs.load() != 0)
            return;
        int shown = 0;
        for (int i = 0; i < int(std::size(kScreens)); ++i) {
            QQuickItem *item = findItem(m_window->contentItem(), QLatin1String(kScreens[i]));
            if (item && item->isVisible())
                shown = i + 1;
        }
        m_synced.store(shown);
    }

    void noteFrame()
    {
        const qint64 now = nowNs();
        const int shown = m_synced.load();
        if (m_firstNs.load() == 0) {
            m_firstCpuUs.store(qint64(processCpuMicros()));
            m_firstScreen.store(shown);
            m_firstNs.store(now);
        }
        if (m_screenNs.load() == 0 && shown > 0 && g_options.expect == QLatin1String(kScreens[shown - 1]))
            m_screenNs.store(now);
    }

    void onFrame()
    {
        ++m_frames;
        m_sinceFrame.restart();
        if (m_phase == Phase::Scrolling && m_stepFallback.isActive()) {
            m_stepFallback.stop();
            scrollStep();
            return;
        }
        if (m_phase != Phase::Starting || m_screenNs.load() == 0)
            return;
        if (g_options.mode == Mode::FirstFrame) {
            finish();
            return;
        }
        m_shownKb = statusKb("VmRSS");
        m_phase = Phase::Sections;
        m_tabs = findItem(m_window->contentItem(), QStringLiteral("sectionTabs"));
        nextSection();
    }

    // Every section once, as a user clicking through the tabs would.
    void nextSection()
    {
        if (m_tab > 0)
            m_sectionKb << QByteArray::number(statusKb("VmRSS"));
        if (!m_tabs || m_tab >= m_tabs->property("count").toInt()) {
            m_sectionsKb = statusKb("VmRSS");
            if (m_tabs)
                m_tabs->setProperty("currentIndex", kMembersTab);
            settle([this] { startScroll(); });
            return;
        }
        m_tabs->setProperty("currentIndex", m_tab++);
        settle([this] { nextSection(); });
    }

    void settle(std::function<void()> next)
    {
        m_afterSettle = std::move(next);
        m_settling.start();
        m_sinceFrame.restart();
        m_poll.start();
    }

    void pollSettled()
    {
        if (m_sinceFrame.elapsed() < kQuietMs && m_settling.elapsed() < kSettleLimitMs)
            return;
        m_poll.stop();
        std::exchange(m_afterSettle, {})();
    }

    void startScroll()
    {
        m_phase = Phase::Scrolling;
        m_grid = findItem(m_window->contentItem(), QStringLiteral("membersGrid"));
        m_scrolling.start();
        m_stalled.start();
        scrollStep();
    }

    // A screenful further down per frame, as paging down would; at the end of
    // the rows read so far the grid asks for the next page itself.
    void scrollStep()
    {
        if (!m_grid) {
            endScroll();
            return;
        }
        const int columns = std::max(1, m_grid->property("columns").toInt());
        const double cell = m_grid->property("cellHeight").toDouble();
        const double y = m_grid->property("contentY").toDouble();
        const double top = m_grid->property("originY").toDouble();
        const double end = m_grid->property("contentHeight").toDouble() + top +
                           m_grid->property("bottomMargin").toDouble() - m_grid->height();
        const int count = m_grid->property("count").toInt();
        const double bottom = y - top + m_grid->height();
        m_members = std::min(count, int(bottom / cell) * columns);
        if (cell > 0 && count >= g_options.scroll &&
            bottom >= std::ceil(double(g_options.scroll) / columns) * cell) {
            endScroll();
            return;
        }
        if (y < end) {
            m_grid->setProperty("contentY", std::min(y + m_grid->height(), end));
            m_stalled.restart();
        } else if (m_stalled.elapsed() > kSettleLimitMs) {
            endScroll(); // the list ended, or stopped reading further pages
            return;
        }
        m_stepFallback.start();
    }

    void endScroll()
    {
        m_scrollMs = m_scrolling.elapsed();
        settle([this] { finish(); });
    }

    void finish()
    {
        m_phase = Phase::Done;
        const int first = m_firstScreen.load();
        const auto api =
            m_window ? m_window->rendererInterface()->graphicsApi() : QSGRendererInterface::Unknown;
        const char *backend = api == QSGRendererInterface::Software ? "software"
                              : api == QSGRendererInterface::OpenGL ? "opengl"
                                                                    : "other";
        std::printf(
            "%sfirst_frame_ns=%lld first_frame_cpu_us=%lld screen_frame_ns=%lld first_screen=%s "
            "backend=%s frames=%d "
            "rss_kb=%lld hwm_kb=%lld anon_kb=%lld file_kb=%lld shown_rss_kb=%lld sections_rss_kb=%lld "
            "section_rss_kb=%s members=%d scroll_ms=%lld\n",
            kChildLinePrefix, m_firstNs.load(), m_firstCpuUs.load(), m_screenNs.load(),
            first > 0 ? kScreens[first - 1] : "none", backend, m_frames, statusKb("VmRSS"), statusKb("VmHWM"),
            statusKb("RssAnon"), statusKb("RssFile"), m_shownKb, m_sectionsKb,
            m_sectionKb.isEmpty() ? "-" : m_sectionKb.join(',').constData(), m_members, m_scrollMs);
        std::fflush(stdout);
        QCoreApplication::exit(0);
    }

    QPointer<QQuickWindow> m_window;
    Phase m_phase = Phase::Starting;
    std::atomic<int> m_synced{0};
    std::atomic<int> m_firstScreen{0};
    std::atomic<qint64> m_firstNs{0};
    std::atomic<qint64> m_firstCpuUs{0}; // the whole process's, every thread
    std::atomic<qint64> m_screenNs{0};

    int m_frames = 0;
    QElapsedTimer m_sinceFrame;
    QElapsedTimer m_settling;
    QTimer m_poll;
    std::function<void()> m_afterSettle;

    QPointer<QQuickItem> m_tabs;
    int m_tab = 0;
    QByteArrayList m_sectionKb; // VmRSS once each section has settled
    QPointer<QQuickItem> m_grid;
    QElapsedTimer m_scrolling;
    QElapsedTimer m_stalled;
    QTimer m_stepFallback;
    int m_members = 0;
    qint64 m_scrollMs = 0;
    qint64 m_shownKb = 0;
    qint64 m_sectionsKb = 0;
};

// Reads the mode from the environment; without one the program runs untouched.
void installProbe()
{
    const QByteArray mode = qgetenv(kProbeVariable);
    if (mode.isEmpty())
        return;
    g_options.mode = mode == "memory" ? Mode::Memory : Mode::FirstFrame;
    if (qEnvironmentVariableIsSet(kExpectVariable))
        g_options.expect = qEnvironmentVariable(kExpectVariable);
    if (qEnvironmentVariableIsSet(kScrollVariable))
        g_options.scroll = qEnvironmentVariableIntValue(kScrollVariable);
    new Probe(QCoreApplication::instance());
}

// Run from the constructor of the program's application object, before its
// window exists.
Q_COREAPP_STARTUP_FUNCTION(installProbe)

} // namespace

} // namespace trelvo::bench

#include "AppProbe.h"

#include "BenchScales.h"
#include "QuickItems.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPointer>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QTimer>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <functional>
#include <malloc.h>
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
constexpr int kDashboardCharts = 4;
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

    // Whether the section on this tab is built and shows no running busy
    // indicator: its first page (or its empty state) is on screen.
    bool sectionShown(int tab) const
    {
        QQuickItem *stack = findItem(m_window->contentItem(), QStringLiteral("sectionStack"));
        if (!stack)
            return false;
        for (QQuickItem *loader : stack->childItems()) {
            if (!loader->property("index").isValid() || loader->property("index").toInt() != tab)
                continue;
            auto *item = loader->property("item").value<QQuickItem *>();
            return item && item->isVisible() && !busy(item);
        }
        return false;
    }

    // Why a click was never timed: the indicators still turning, by the
    // names of the items they sit in.
    void reportBusy(int tab) const
    {
        QQuickItem *stack = findItem(m_window->contentItem(), QStringLiteral("sectionStack"));
        QList<QQuickItem *> turning;
        if (stack)
            turningIn(stack, turning);
        std::fprintf(stderr, "probe: tab %d never shown; %d indicator(s) turning\n", tab,
                     int(turning.size()));
        for (QQuickItem *item : std::as_const(turning)) {
            QByteArrayList path;
            for (QQuickItem *at = item; at && at != stack; at = at->parentItem()) {
                if (!at->objectName().isEmpty())
                    path.prepend(at->objectName().toUtf8());
            }
            const QRectF inWindow = item->mapRectToScene(item->boundingRect());
            std::fprintf(stderr, "probe:   %s at %.0f,%.0f\n", path.join('/').constData(), inWindow.x(),
                         inWindow.y());
        }
    }

    // The control, not its style's drawing: Material's drawing reports
    // itself running until its fade-out has ended, which an indicator out
    // of sight may never draw.
    static bool turningIndicator(QQuickItem *item)
    {
        return item->inherits("QQuickBusyIndicator") && item->property("running").toBool();
    }

    // The turning indicators shown in this item; the first one only when
    // `all` is false.
    static void turningIn(QQuickItem *item, QList<QQuickItem *> &found, bool all = true)
    {
        if (!item->isVisible() || (!all && !found.isEmpty()))
            return;
        if (turningIndicator(item))
            found << item;
        for (QQuickItem *child : item->childItems())
            turningIn(child, found, all);
    }

    static bool busy(QQuickItem *item)
    {
        QList<QQuickItem *> found;
        turningIn(item, found, false);
        return !found.isEmpty();
    }

    static int countItems(QQuickItem *item, const QString &name)
    {
        int count = item->objectName() == name ? 1 : 0;
        for (QQuickItem *child : item->childItems())
            count += countItems(child, name);
        return count;
    }

    void noteScreen()
    {
        const int target = m_target.load();
        // The dashboard's charts are built after the first frame: when the
        // start shows them all.
        if (!m_clicked.load() && m_screenNs.load() != 0 && !m_chartsShown.load() &&
            countItems(m_window->contentItem(), QStringLiteral("reportChartView")) >= kDashboardCharts)
            m_chartsShown.store(true);
        if (target >= 0 && !m_targetShown.load() && sectionShown(target))
            m_targetShown.store(true);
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
        if (m_targetShown.load() && m_targetShownNs.load() == 0)
            m_targetShownNs.store(now);
        if (m_chartsShown.load() && m_chartsNs.load() == 0)
            m_chartsNs.store(now);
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
        // The first click waits, like every later one, until the window has
        // settled: the start's own reads (the dashboard's figures) are done.
        settle([this] {
            m_tabs = findItem(m_window->contentItem(), QStringLiteral("sectionTabs"));
            nextSection();
        });
    }

    // Every section twice, as a user clicking through the tabs would: the
    // first round builds each section's list, the second comes back to it.
    // Each round clicks the second tab to the last, then the first (shown at
    // start), so every click changes the section; each click is timed to the
    // first frame that shows the section's page.
    void nextSection()
    {
        const int count = m_tabs ? m_tabs->property("count").toInt() : 0;
        const int done = m_target.load();
        if (done >= 0) {
            const qint64 shown = m_targetShownNs.load();
            QByteArrayList &times = m_round == 0 ? m_firstShowMs : m_againShowMs;
            times[done] = QByteArray::number(shown > 0 ? double(shown - m_switchNs) / 1e6 : -1.0, 'f', 1);
            if (shown <= 0)
                reportBusy(done);
            if (m_round == 0)
                m_sectionKb << QByteArray::number(statusKb("VmRSS"));
            if (done == 0) {
                if (m_round == 0)
                    m_sectionsKb = statusKb("VmRSS");
                ++m_round;
            }
        } else {
            m_firstShowMs = m_againShowMs = QByteArrayList(count, "-");
        }
        if (count == 0 || m_round == 2) {
            m_target.store(-1);
            if (m_tabs)
                m_tabs->setProperty("currentIndex", kMembersTab);
            settle([this] { startScroll(); });
            return;
        }
        const int tab = done < 0 || done == 0 ? std::min(1, count - 1) : (done + 1) % count;
        m_targetShown.store(false);
        m_targetShownNs.store(0);
        m_clicked.store(true);
        m_target.store(tab);
        m_switchNs = nowNs();
        m_tabs->setProperty("currentIndex", tab);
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
        if (m_sinceFrame.elapsed() < kQuietMs)
            std::fprintf(stderr, "probe: still drawing after %d ms (phase %d, tab %d)\n", kSettleLimitMs,
                         int(m_phase), m_target.load());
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
        const qint64 rss = statusKb("VmRSS"), hwm = statusKb("VmHWM"), anon = statusKb("RssAnon"),
                     file = statusKb("RssFile");
        // How much of that is heap malloc keeps without using it.
        const struct mallinfo2 heap = mallinfo2();
        malloc_trim(0);
        if (const QByteArray to = qgetenv("BENCH_APP_SMAPS"); !to.isEmpty()) {
            QFile in(QStringLiteral("/proc/self/smaps")), out(QString::fromLocal8Bit(to));
            if (in.open(QIODevice::ReadOnly) && out.open(QIODevice::WriteOnly))
                out.write(in.readAll());
        }
        std::printf(
            "%sfirst_frame_ns=%lld first_frame_cpu_us=%lld screen_frame_ns=%lld charts_frame_ns=%lld "
            "first_screen=%s "
            "backend=%s frames=%d "
            "rss_kb=%lld hwm_kb=%lld anon_kb=%lld file_kb=%lld shown_rss_kb=%lld sections_rss_kb=%lld "
            "section_rss_kb=%s members=%d scroll_ms=%lld heap_used_kb=%lld heap_free_kb=%lld "
            "trimmed_rss_kb=%lld section_first_ms=%s section_again_ms=%s\n",
            kChildLinePrefix, m_firstNs.load(), m_firstCpuUs.load(), m_screenNs.load(), m_chartsNs.load(),
            first > 0 ? kScreens[first - 1] : "none", backend, m_frames, rss, hwm, anon, file, m_shownKb,
            m_sectionsKb, m_sectionKb.isEmpty() ? "-" : m_sectionKb.join(',').constData(), m_members,
            m_scrollMs, qint64(heap.uordblks / 1024), qint64(heap.fordblks / 1024), statusKb("VmRSS"),
            m_firstShowMs.isEmpty() ? "-" : m_firstShowMs.join(',').constData(),
            m_againShowMs.isEmpty() ? "-" : m_againShowMs.join(',').constData());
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
    std::atomic<bool> m_clicked{false}; // the first section was clicked
    std::atomic<bool> m_chartsShown{false};
    std::atomic<qint64> m_chartsNs{0}; // the frame that first shows the dashboard's charts

    int m_frames = 0;
    QElapsedTimer m_sinceFrame;
    QElapsedTimer m_settling;
    QTimer m_poll;
    std::function<void()> m_afterSettle;

    QPointer<QQuickItem> m_tabs;
    int m_round = 0;
    std::atomic<int> m_target{-1}; // the tab clicked last, while its click is timed
    std::atomic<bool> m_targetShown{false};
    std::atomic<qint64> m_targetShownNs{0};
    qint64 m_switchNs = 0;
    QByteArrayList m_firstShowMs; // click to first frame showing the section, per tab
    QByteArrayList m_againShowMs;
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

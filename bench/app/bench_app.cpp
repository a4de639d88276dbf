// Start-up and resident memory of the program itself: each run starts the
// built trelvo executable in a fresh process, as a user would, with a probe
// library preloaded that watches its window (AppProbe.h):
//   StartUp/empty/<platform>             from starting the process to the
//                                        window's first frameSwapped, on an
//                                        empty data folder and a preference
//                                        store never used: the login screen
//   StartUp/signed_in/<platform>/<n>     the same, signed in, the data folder
//                                        holding a gym of n members
//   Memory/<platform>/<n>                VmRSS and VmHWM once every section of
//                                        the main layout has been shown and
//                                        the members list scrolled through
//                                        --scroll= members (default 10,000);
//                                        on the way, each click on a section
//                                        timed to the first frame that shows
//                                        its page (show_first_max_ms, and
//                                        show_again_max_ms on coming back)
// "ours" is the median over --runs= starts (default 7, after one start that
// is not counted) and --memory-runs= memory runs (default 1); beside it the
// figures measured by hand that the program must stay at or below
// (ref_low_*, ref_high_*). screen_ms is the first frame that shows the
// screen the start leads to (login screen, main layout).
//
// Platforms: --platforms=offscreen,xvfb (default both; xvfb needs Xvfb on
// the PATH, started once with the screen tools/run-demo.sh gives it).
// --scales= gives the members of the signed-in gym (default 100000);
// --files=DIR keeps the generated gym for the next run. Benchmarks report;
// they never fail. BENCH_APP_WRAPPER=PROGRAM starts each run through that
// program (heaptrack, perf record…) with the executable and its arguments;
// BENCH_APP_SMAPS=FILE has a memory run write its /proc/self/smaps there
// once it has read its figures (which mappings the resident memory is).

#include "AppProbe.h"
#include "BenchScales.h"
#include "DemoData.h"

#include "auth/SessionStore.h"
#include "data/DataFolder.h"
#include "data/LocalDatabase.h"
#include "testsupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

using namespace trelvo;

namespace {

using bench::Clock;
using bench::median;

// The owner of the generated rows and the user the stored sign-in names.
const QString kBenchUser = QStringLiteral("00000000-0000-4000-8000-0000000be4c4");
constexpr int kStartWait = 180'000;
constexpr int kMemoryWait = 3'600'000;

struct Reference
{
    double low;
    double high;
};

struct Platform
{
    QString name;
    QString display; // empty: offscreen
    Reference startMs;
    Reference memoryMb;
};

QList<double> scales{100000};
QString filesDir;
int runs = 7;
int memoryRuns = 1;
int scroll = 10000;
QStringList platformNames{QStringLiteral("offscreen"), QStringLiteral("xvfb")};
QTemporaryDir *workDir = nullptr;

QString workPath(const QString &name)
{
    return QDir(workDir->path()).filePath(name);
}

// The data folder of a gym of this many members, made once per files folder
// by the generator the other benchmarks use, owned by the signed-in user.
QString gymFolder(int members)
{
    const QDir root(filesDir.isEmpty() ? workDir->path() : filesDir);
    // Absolute: the program runs in a working folder of its own.
    const QString folder = root.absoluteFilePath(QStringLiteral("app-gym-%1").arg(members));
    datafolder::setLocation(folder);
    const QString database = datafolder::databasePath();
    datafolder::setLocation({});
    if (QFile::exists(database))
        return folder;
    std::fprintf(stderr, "generating a gym of %d members...\n", members);
    QDir().mkpath(folder);
    bench::DemoOptions options;
    options.sizes.members = members;
    options.sizes.memberships = members * 2;
    options.sizes.attendance = members * 5;
    options.sizes.sales = members;
    options.userId = kBenchUser;
    LocalDatabase db(database);
    auto job = [options](SqlConnection &c) { return bench::writeDemoData(c, options); };
    test::await(db.transaction(std::move(job)), kMemoryWait);
    return folder;
}

// The preference store of a PC that has signed in, written by the program's
// own SessionStore. On this machine that is all a later start finds: the
// backend session's tokens go to the system's credential store, and without
// one they live in memory for the run that signed in only.
void prepareSignedInPreferences()
{
    test::await(SessionStore::setLoggedIn());
    test::await(SessionStore::setUserId(kBenchUser));
}

// What a start sees: its preference store, the platform, and the probe.
QProcessEnvironment childEnvironment(const Platform &platform, const QString &config, const char *mode,
                                     const char *expect)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    QStringList preload{QStringLiteral(TRELVO_BENCH_PROBE_LIB)};
    if (env.contains(QStringLiteral("LD_PRELOAD")))
        preload << env.value(QStringLiteral("LD_PRELOAD"));
    env.insert(QStringLiteral("LD_PRELOAD"), preload.join(QLatin1Char(':')));
    env.insert(QLatin1String(bench::kProbeVariable), QLatin1String(mode));
    env.insert(QLatin1String(bench::kExpectVariable), QLatin1String(expect));
    env.insert(QLatin1String(bench::kScrollVariable), QString::number(scroll));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
    env.insert(QStringLiteral("XDG_CACHE_HOME"), workPath(QStringLiteral("cache")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), workPath(QStringLiteral("data")));
    if (platform.display.isEmpty()) {
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    } else {
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("DISPLAY"), platform.display);
    }
    return env;
}

// The key=value pairs of the probe's line in the program's output; empty without one.
QMap<QByteArray, QByteArray> childFigures(const QByteArray &output)
{
    QMap<QByteArray, QByteArray> figures;
    const qsizetype at = output.lastIndexOf(bench::kChildLinePrefix);
    if (at < 0)
        return figures;
    const qsizetype start = at + qsizetype(sizeof(bench::kChildLinePrefix) - 1);
    const qsizetype lineEnd = output.indexOf('\n', start);
    for (const QByteArray &pair : output.mid(start, lineEnd < 0 ? -1 : lineEnd - start).split(' ')) {
        const qsizetype eq = pair.indexOf('=');
        if (eq > 0)
            figures.insert(pair.left(eq), pair.mid(eq + 1));
    }
    return figures;
}

struct ChildRun
{
    bool ok = false;
    double firstMs = 0;
    double screenMs = 0;
    double wallMs = 0;
    QMap<QByteArray, QByteArray> figures;

    qint64 number(const char *key) const { return figures.value(key).toLongLong(); }
};

// The largest of the probe's comma-separated times; a section never shown
// ("-1") counts as the probe's settle limit.
double slowest(const QByteArray &list)
{
    double most = 0;
    for (const QByteArray &item : list.split(',')) {
        bool ok = false;
        const double ms = item.toDouble(&ok);
        most = std::max(most, !ok || ms < 0 ? 30000.0 : ms);
    }
    return most;
}

// One start of the program, the built executable itself, in a process of
// its own. The probe notes the frames on the steady clock, which this process
// shares, so the time counts from just before the process is made.
ChildRun runProgram(const QString &dataFolder, const QProcessEnvironment &env, int waitMs)
{
    QProcess process;
    const QString wrapper = qEnvironmentVariable("BENCH_APP_WRAPPER");
    if (wrapper.isEmpty()) {
        process.setProgram(QStringLiteral(TRELVO_EXE));
        process.setArguments({QStringLiteral("--data-dir"), dataFolder});
    } else {
        process.setProgram(wrapper);
        process.setArguments({QStringLiteral(TRELVO_EXE), QStringLiteral("--data-dir"), dataFolder});
    }
    process.setProcessEnvironment(env);
    // An empty working folder: no database of an earlier release to bring over.
    process.setWorkingDirectory(workPath(QStringLiteral("cwd")));
    process.setProcessChannelMode(QProcess::MergedChannels);
    const Clock::time_point started = Clock::now();
    process.start();
    ChildRun run;
    if (!process.waitForFinished(waitMs)) {
        process.kill();
        process.waitForFinished();
    }
    run.wallMs = bench::micros(Clock::now() - started) / 1000;
    const QByteArray output = process.readAll();
    run.figures = childFigures(output);
    for (const QByteArray &line : output.split('\n')) {
        if (line.startsWith("probe:"))
            std::fprintf(stderr, "  %s\n", line.constData());
    }
    const qint64 startNs =
        std::chrono::duration_cast<std::chrono::nanoseconds>(started.time_since_epoch()).count();
    const qint64 first = run.number("first_frame_ns");
    const qint64 screen = run.number("screen_frame_ns");
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0 || first == 0 ||
        screen == 0) {
        std::fprintf(stderr, "the program did not show its screen (exit %d); its last output:\n%s\n",
                     process.exitCode(), output.right(2000).constData());
        return run;
    }
    run.ok = true;
    run.firstMs = double(first - startNs) / 1e6;
    run.screenMs = double(screen - startNs) / 1e6;
    return run;
}

void StartUp(benchmark::State &state, const Platform &platform, int members)
{
    const QString signedInConfig = workPath(QStringLiteral("signed-in-config"));
    const QString gym = members > 0 ? gymFolder(members) : QString();
    auto once = [&] {
        if (members > 0)
            return runProgram(gym, childEnvironment(platform, signedInConfig, "first-frame", "mainLayout"),
                              kStartWait);
        // A PC the program has never run on: no preferences, an empty data folder.
        QTemporaryDir fresh;
        const QDir folder(fresh.path());
        folder.mkpath(QStringLiteral("data"));
        return runProgram(folder.filePath(QStringLiteral("data")),
                          childEnvironment(platform, folder.filePath(QStringLiteral("config")), "first-frame",
                                           "loginScreen"),
                          kStartWait);
    };
    // Not counted: brings the program's files into the system's cache.
    if (!once().ok) {
        state.SkipWithError("the program did not start");
        return;
    }
    std::vector<double> first, screen, cpu, rss;
    int firstShowsScreen = 0;
    for (auto _ : state) {
        const ChildRun run = once();
        if (!run.ok) {
            state.SkipWithError("the program did not start");
            break;
        }
        first.push_back(run.firstMs);
        screen.push_back(run.screenMs);
        cpu.push_back(double(run.number("first_frame_cpu_us")) / 1000);
        rss.push_back(double(run.number("rss_kb")) / 1024);
        const bool same = run.firstMs == run.screenMs;
        firstShowsScreen += same ? 1 : 0;
        state.SetIterationTime(run.firstMs / 1000);
        std::fprintf(stderr,
                     "  %s: first frame %.0f ms (%s, %s; CPU %.0f ms), screen shown %.0f ms, VmRSS %.1f MB\n",
                     qPrintable(platform.name), run.firstMs, run.figures.value("first_screen").constData(),
                     run.figures.value("backend").constData(), cpu.back(), run.screenMs, rss.back());
    }
    if (first.empty())
        return;
    state.counters["ours_ms"] = median(first);
    state.counters["screen_ms"] = median(screen);
    state.counters["min_ms"] = *std::min_element(first.begin(), first.end());
    state.counters["max_ms"] = *std::max_element(first.begin(), first.end());
    state.counters["first_frame_is_screen"] = double(firstShowsScreen) / double(first.size());
    state.counters["cpu_ms"] = median(cpu);
    state.counters["rss_mb"] = median(rss);
    state.counters["ref_low_ms"] = platform.startMs.low;
    state.counters["ref_high_ms"] = platform.startMs.high;
}

void Memory(benchmark::State &state, const Platform &platform, int members)
{
    const QString gym = gymFolder(members);
    std::vector<double> rss, hwm, shown, sections, scrolled, showFirst, showAgain;
    for (auto _ : state) {
        const ChildRun run = runProgram(
            gym,
            childEnvironment(platform, workPath(QStringLiteral("signed-in-config")), "memory", "mainLayout"),
            kMemoryWait);
        if (!run.ok) {
            state.SkipWithError("the program did not start");
            break;
        }
        rss.push_back(double(run.number("rss_kb")) / 1024);
        hwm.push_back(double(run.number("hwm_kb")) / 1024);
        shown.push_back(double(run.number("shown_rss_kb")) / 1024);
        sections.push_back(double(run.number("sections_rss_kb")) / 1024);
        scrolled.push_back(double(run.number("members")));
        state.SetIterationTime(run.wallMs / 1000);
        std::fprintf(
            stderr,
            "  %s: VmRSS %.1f MB (anonymous %.1f, files %.1f; shown %.1f, every section %.1f), VmHWM "
            "%.1f MB, %lld members scrolled in %.1f s, backend %s; VmRSS (kB) after each section: %s\n",
            qPrintable(platform.name), rss.back(), double(run.number("anon_kb")) / 1024,
            double(run.number("file_kb")) / 1024, shown.back(), sections.back(), hwm.back(),
            run.number("members"), double(run.number("scroll_ms")) / 1000,
            run.figures.value("backend").constData(), run.figures.value("section_rss_kb").constData());
        std::fprintf(stderr,
                     "    heap in use %.1f MB, free in the heap %.1f MB, VmRSS after malloc_trim %.1f MB\n"
                     "    click to the section's first page (ms), per tab: first visit %s, again %s\n",
                     double(run.number("heap_used_kb")) / 1024, double(run.number("heap_free_kb")) / 1024,
                     double(run.number("trimmed_rss_kb")) / 1024,
                     run.figures.value("section_first_ms").constData(),
                     run.figures.value("section_again_ms").constData());
        const qint64 charts = run.number("charts_frame_ns");
        if (charts > 0)
            std::fprintf(stderr, "    the dashboard's charts drawn %.0f ms after the first frame\n",
                         double(charts - run.number("first_frame_ns")) / 1e6);
        else
            std::fprintf(stderr, "    the dashboard's charts never drawn before the first click\n");
        showFirst.push_back(slowest(run.figures.value("section_first_ms")));
        showAgain.push_back(slowest(run.figures.value("section_again_ms")));
    }
    if (rss.empty())
        return;
    state.counters["rss_mb"] = median(rss);
    state.counters["hwm_mb"] = median(hwm);
    state.counters["shown_rss_mb"] = median(shown);
    state.counters["sections_rss_mb"] = median(sections);
    state.counters["show_first_max_ms"] = median(showFirst);
    state.counters["show_again_max_ms"] = median(showAgain);
    state.counters["members_scrolled"] = median(scrolled);
    state.counters["ref_low_mb"] = platform.memoryMb.low;
    state.counters["ref_high_mb"] = platform.memoryMb.high;
}

// An X server of its own for the xvfb rows, with the screen tools/run-demo.sh
// gives the program.
class Xvfb
{
public:
    QString start()
    {
        m_process.setStandardErrorFile(QProcess::nullDevice());
        m_process.start(QStringLiteral("Xvfb"),
                        {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                         QStringLiteral("0"), QStringLiteral("1280x800x24"), QStringLiteral("-nolisten"),
                         QStringLiteral("tcp")});
        if (!m_process.waitForStarted(10000))
            return {};
        while (!m_process.canReadLine() && m_process.waitForReadyRead(30000)) {
        }
        const QByteArray number = m_process.readLine().trimmed();
        return number.isEmpty() ? QString() : QStringLiteral(":") + QString::fromLatin1(number);
    }
    ~Xvfb()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.terminate();
        if (!m_process.waitForFinished(10000))
            m_process.kill();
        m_process.waitForFinished();
    }

private:
    QProcess m_process;
};

// One run of the program per iteration; its time is the program's own.
template <typename Run> void addRuns(const QString &name, int iterations, Run run)
{
    if (iterations < 1)
        return;
    benchmark::RegisterBenchmark(name.toStdString().c_str(), run)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(iterations);
}

void takeFlags(int &argc, char **argv)
{
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        if (arg.startsWith(QLatin1String("--runs=")))
            runs = std::max(1, arg.mid(7).toInt());
        else if (arg.startsWith(QLatin1String("--memory-runs=")))
            memoryRuns = std::max(0, arg.mid(14).toInt());
        else if (arg.startsWith(QLatin1String("--scroll=")))
            scroll = arg.mid(9).toInt();
        else if (arg.startsWith(QLatin1String("--platforms=")))
            platformNames = arg.mid(12).split(QLatin1Char(','), Qt::SkipEmptyParts);
        else
            argv[kept++] = argv[i];
    }
    argc = kept;
    bench::takeScaleFlags(argc, argv, scales, filesDir);
}

} // namespace

int main(int argc, char **argv)
{
    takeFlags(argc, argv);
    QTemporaryDir dir;
    workDir = &dir;
    for (const char *folder : {"cwd", "cache", "data", "signed-in-config"})
        QDir().mkpath(workPath(QLatin1String(folder)));
    // Read by the first preference access, so set before it.
    qputenv("XDG_CONFIG_HOME", workPath(QStringLiteral("signed-in-config")).toLocal8Bit());
    QCoreApplication app(argc, argv);
    // prepareApplication's names: the preferences written here are the program's.
    QCoreApplication::setOrganizationName(QStringLiteral("Trelvo"));
    QCoreApplication::setApplicationName(QStringLiteral("Trelvo"));
    prepareSignedInPreferences();

    Xvfb xvfb;
    std::vector<std::unique_ptr<Platform>> platforms;
    for (const QString &name : platformNames) {
        if (name == QLatin1String("offscreen")) {
            platforms.push_back(std::make_unique<Platform>(Platform{name, {}, {260, 330}, {73, 75}}));
        } else if (name == QLatin1String("xvfb")) {
            const QString display = xvfb.start();
            if (display.isEmpty())
                std::fprintf(stderr, "Xvfb did not start: no xvfb rows\n");
            else
                platforms.push_back(
                    std::make_unique<Platform>(Platform{name, display, {500, 660}, {170, 211}}));
        }
    }

    // Every start first, then the memory runs, which take minutes each.
    for (const auto &platform : platforms) {
        const Platform *p = platform.get();
        addRuns(QStringLiteral("StartUp/empty/%1").arg(p->name), runs, [p](auto &s) { StartUp(s, *p, 0); });
        for (double scale : scales) {
            const int n = int(scale);
            addRuns(QStringLiteral("StartUp/signed_in/%1/%2").arg(p->name).arg(n), runs,
                    [p, n](auto &s) { StartUp(s, *p, n); });
        }
    }
    for (const auto &platform : platforms) {
        const Platform *p = platform.get();
        for (double scale : scales) {
            const int n = int(scale);
            addRuns(QStringLiteral("Memory/%1/%2").arg(p->name).arg(n), memoryRuns,
                    [p, n](auto &s) { Memory(s, *p, n); });
        }
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

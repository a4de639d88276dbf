// Speed of the members list and the lockers list, as the screens read them:
//   Members/first, /page2, /page10   a page of 100 members with the plan-name
//                                    join (offsets 0, 100, 900) and the count
//   Members/search                   the first page and count for "ali"
//   Lockers/first, /page2            a page of lockers with the holder's name
//                                    and the count
// "ours" is MemberQueries / LockerQueries through the database worker, on a
// file as the program makes and keeps it (its own indexes, no ANALYZE).
// "direct" is the same statement text straight through SQLite's C API on a
// copy that also carries reference indexes for these reads and ANALYZE
// statistics. The two are timed alternately in the same loop; counters give
// the medians (ours_ms, direct_ms) and ratio = ours / direct. A summary line
// per read gives the growth of ours between the smallest and largest scale.
// The *_cpu_ms counters and cpu_ratio are the same medians in CPU time of the
// process (worker thread included), which a busy shared machine disturbs less.
//
// Sizes: --scales=1000,10000,100000 (members; subscriptions are twice that,
// lockers --lockers=300, no check-ins). --files=DIR keeps the generated files
// and reuses them on the next run (opening them through the program adds any
// index the program has gained since). Benchmarks report; they never fail.

#include "BenchScales.h"
#include "DemoData.h"
#include "DirectSql.h"

#include "data/LocalDatabase.h"
#include "data/queries/CatalogQueries.h"
#include "data/queries/MemberQueries.h"
#include "testsupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <map>
#include <memory>

using namespace trelvo;

namespace {

using bench::Clock;
using bench::median;
using bench::micros;
using bench::processCpuMicros;

QList<int> scales{1000, 10000, 100000};
int lockers = 300;
QString filesDir;
QTemporaryDir *workDir = nullptr;

// Indexes a careful hand would give these statements: newest-first members
// and their count, the plan-name join (covering), the lockers' order.
const char *const kReferenceIndexes[] = {
    "CREATE INDEX IF NOT EXISTS idx_ref_members_created ON members(is_deleted, created_at)",
    "CREATE INDEX IF NOT EXISTS idx_ref_memberships_member ON memberships(member_id, status, plan_id)",
    "CREATE INDEX IF NOT EXISTS idx_ref_lockers_created ON lockers(is_deleted, created_at, name COLLATE "
    "NOCASE)",
};

struct Files
{
    std::unique_ptr<LocalDatabase> ours;
    std::unique_ptr<bench::DirectSql> direct;
};
std::map<int, Files> files;

Files &filesFor(int members)
{
    auto found = files.find(members);
    if (found != files.end())
        return found->second;
    const QDir folder(filesDir.isEmpty() ? workDir->path() : filesDir);
    const QString oursPath = folder.filePath(QStringLiteral("members-%1-%2.db").arg(members).arg(lockers));
    const QString directPath =
        folder.filePath(QStringLiteral("members-%1-%2-reference.db").arg(members).arg(lockers));
    if (!QFile::exists(oursPath)) {
        std::fprintf(stderr, "generating %d members, %d subscriptions, %d lockers...\n", members, members * 2,
                     lockers);
        LocalDatabase db(oursPath);
        bench::DemoOptions options;
        options.sizes.members = members;
        options.sizes.memberships = members * 2;
        options.sizes.attendance = 0;
        options.sizes.sales = 0;
        options.sizes.lockers = lockers;
        options.userId = QStringLiteral("bench-user");
        auto job = [options](SqlConnection &c) { return bench::writeDemoData(c, options); };
        test::await(db.transaction(std::move(job)), 3'600'000);
        QFile::remove(directPath);
    }
    if (!QFile::exists(directPath)) {
        QFile::copy(oursPath, directPath);
        bench::DirectSql reference(directPath);
        for (const char *sql : kReferenceIndexes)
            reference.execute(sql);
        reference.execute("ANALYZE");
    }
    Files made{std::make_unique<LocalDatabase>(oursPath), std::make_unique<bench::DirectSql>(directPath)};
    // The first open creates the program's indexes the file may lack.
    test::await(made.ours->open(), 600'000);
    return files.emplace(members, std::move(made)).first->second;
}

enum class List
{
    Members,
    Lockers
};

struct Read
{
    const char *name;
    List list;
    const char *search;
    qint64 offset;
};

const Read kReads[] = {
    {"Members/first", List::Members, "", 0},    {"Members/page2", List::Members, "", 100},
    {"Members/page10", List::Members, "", 900}, {"Members/search", List::Members, "ali", 0},
    {"Lockers/first", List::Lockers, "", 0},    {"Lockers/page2", List::Lockers, "", 100},
};

// The page and its count through the program's queries, timed inside the
// coroutine so the benchmark's own event loop is not counted.
QCoro::Task<double> ours(LocalDatabase &db, Read read)
{
    const QString search = QString::fromLatin1(read.search);
    qint64 rows = 0;
    qint64 total = 0;
    const auto start = Clock::now();
    if (read.list == List::Members) {
        const MemberQueries members(db);
        auto pageTask = members.page(search, read.offset);
        const QList<Member> page = co_await std::move(pageTask);
        auto countTask = members.count(search);
        total = co_await std::move(countTask);
        rows = page.size();
    } else {
        const LockerQueries lockerQueries(db);
        auto pageTask = lockerQueries.page(search, read.offset);
        const QList<Locker> page = co_await std::move(pageTask);
        auto countTask = lockerQueries.count(search);
        total = co_await std::move(countTask);
        rows = page.size();
    }
    const double us = micros(Clock::now() - start);
    benchmark::DoNotOptimize(rows + total);
    co_return us;
}

// The same two statements straight on SQLite.
double direct(bench::DirectSql &sql, const Read &read)
{
    const QString search = QString::fromLatin1(read.search);
    const bool searching = !search.isEmpty();
    const QString pattern = QLatin1Char('%') + search + QLatin1Char('%');
    QVariantList patterns;
    QString pageSql, countSql;
    if (read.list == List::Members) {
        if (searching)
            patterns = {pattern, pattern, pattern};
        pageSql = MemberQueries::pageSql(searching);
        countSql = QStringLiteral("SELECT COUNT(*) as count FROM \"members\" WHERE is_deleted = 0");
        if (searching)
            countSql += QStringLiteral(" AND (name LIKE ? OR email LIKE ? OR phone LIKE ?)");
    } else {
        if (searching)
            patterns = {pattern};
        pageSql = LockerQueries::pageSql(searching);
        countSql = QStringLiteral("SELECT COUNT(*) as count FROM \"lockers\" WHERE is_deleted = 0");
        if (searching)
            countSql += QStringLiteral(" AND name LIKE ?");
    }
    QVariantList pageArgs = patterns;
    pageArgs << qint64(100) << read.offset;
    const auto start = Clock::now();
    const qint64 rows = sql.rows(pageSql, pageArgs);
    const qint64 total = sql.scalar(countSql, patterns);
    const double us = micros(Clock::now() - start);
    benchmark::DoNotOptimize(rows + total);
    return us;
}

std::map<std::pair<QString, int>, double> oursMedians; // (read, scale) -> ms

void ListRead(benchmark::State &state, Read read, int scale)
{
    Files &f = filesFor(scale);
    // Warm both files' caches and statements.
    test::await(ours(*f.ours, read), 600'000);
    direct(*f.direct, read);
    std::vector<double> a, b, oursCpu, directCpu;
    for (auto _ : state) {
        const double cpu0 = processCpuMicros();
        const double o = test::await(ours(*f.ours, read), 600'000);
        const double cpu1 = processCpuMicros();
        const double d = direct(*f.direct, read);
        const double cpu2 = processCpuMicros();
        a.push_back(o);
        b.push_back(d);
        oursCpu.push_back(cpu1 - cpu0);
        directCpu.push_back(cpu2 - cpu1);
        state.SetIterationTime(o / 1e6);
    }
    state.counters["ours_ms"] = median(a) / 1000;
    state.counters["direct_ms"] = median(b) / 1000;
    state.counters["ratio"] = median(b) > 0 ? median(a) / median(b) : 0;
    state.counters["ours_cpu_ms"] = median(oursCpu) / 1000;
    state.counters["direct_cpu_ms"] = median(directCpu) / 1000;
    state.counters["cpu_ratio"] = median(directCpu) > 0 ? median(oursCpu) / median(directCpu) : 0;
    oursMedians[{QString::fromLatin1(read.name), scale}] = median(a) / 1000;
}

// --scales= and --files= as every read benchmark takes them, and --lockers=N.
void takeFlags(int &argc, char **argv)
{
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        if (arg.startsWith(QLatin1String("--lockers=")))
            lockers = arg.mid(10).toInt();
        else
            argv[kept++] = argv[i];
    }
    argc = kept;
    QList<double> given(scales.begin(), scales.end());
    bench::takeScaleFlags(argc, argv, given, filesDir);
    scales.clear();
    for (double scale : given)
        scales << int(scale);
}

} // namespace

int main(int argc, char **argv)
{
    takeFlags(argc, argv);
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("TrelvoBench"));
    QCoreApplication::setApplicationName(QStringLiteral("bench_members"));
    QTemporaryDir dir;
    workDir = &dir;

    for (const Read &read : kReads) {
        for (int scale : scales) {
            const std::string name = std::string(read.name) + "/" + std::to_string(scale);
            benchmark::RegisterBenchmark(name.c_str(),
                                         [read, scale](benchmark::State &s) { ListRead(s, read, scale); })
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond)
                ->Iterations(scale >= 100000 ? 9 : 25);
        }
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (scales.size() > 1) {
        const int low = *std::min_element(scales.begin(), scales.end());
        const int high = *std::max_element(scales.begin(), scales.end());
        for (const Read &read : kReads) {
            const QString name = QString::fromLatin1(read.name);
            const double a = oursMedians[{name, low}];
            const double b = oursMedians[{name, high}];
            if (a > 0 && b > 0)
                std::printf("growth %s: %d -> %d members, ours %.2f ms -> %.2f ms (x%.1f)\n", read.name, low,
                            high, a, b, b / a);
        }
    }
    files.clear();
    return 0;
}

// Speed of the three subscription lists (the reads of the subscriptions
// screen):
//   All, first page and a page 10 pages deep; All searched by member name;
//   Expiring Soon and Expired, first page.
// "ours" is SubscriptionQueries through the database worker, on a file as the
// program makes and keeps it (its own indexes, no ANALYZE). "direct" is the
// same statement text straight through SQLite's C API on a copy that also
// carries reference indexes for these reads and ANALYZE statistics. The two
// are timed alternately in the same loop; counters give the medians (ours_ms,
// direct_ms) and ratio = ours / direct; a summary line per read gives the
// growth of ours between the smallest and largest scale. The *_cpu_ms
// counters and cpu_ratio are the same medians in CPU time of the process
// (worker thread included), which a busy shared machine disturbs less.
// Overhead/<read> splits ours at the largest scale: hop_ms (an empty job on
// the worker and back), rows_ms (the statement on the worker, plain rows, no
// records), ours_ms (the full read) and direct_ms.
// Sizes: --scales=2000,20000,200000 (subscriptions; members are half of them,
// check-ins none). --files=DIR keeps the generated files and reuses them
// (opening them through the program adds any index it has gained since).
// Benchmarks report; they never fail.

#include "BenchScales.h"
#include "DemoData.h"
#include "DirectSql.h"

#include "data/LocalDatabase.h"
#include "data/queries/SubscriptionQueries.h"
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

QList<int> scales{2000, 20000, 200000};
QString filesDir;
QTemporaryDir *workDir = nullptr;

// Indexes a careful hand would give these statements: newest-first paging,
// the expiry windows and the member-name join.
const char *const kReferenceIndexes[] = {
    "CREATE INDEX IF NOT EXISTS idx_ref_ms_created ON memberships(is_deleted, created_at)",
    "CREATE INDEX IF NOT EXISTS idx_ref_ms_status_end ON memberships(status, end_date)",
    "CREATE INDEX IF NOT EXISTS idx_ref_ms_end ON memberships(end_date)",
    "CREATE INDEX IF NOT EXISTS idx_ref_ms_member ON memberships(member_id)",
};

struct Files
{
    std::unique_ptr<LocalDatabase> ours;
    std::unique_ptr<bench::DirectSql> direct;
};
std::map<int, Files> files;

// A gym of `subscriptions` subscriptions, in two copies.
Files &filesFor(int subscriptions)
{
    auto found = files.find(subscriptions);
    if (found != files.end())
        return found->second;
    const QDir folder(filesDir.isEmpty() ? workDir->path() : filesDir);
    const QString oursPath = folder.filePath(QStringLiteral("subscriptions-%1.db").arg(subscriptions));
    const QString directPath =
        folder.filePath(QStringLiteral("subscriptions-%1-reference.db").arg(subscriptions));
    if (!QFile::exists(oursPath)) {
        std::fprintf(stderr, "generating %d subscriptions, %d members...\n", subscriptions,
                     subscriptions / 2);
        LocalDatabase db(oursPath);
        bench::DemoOptions options;
        options.sizes.memberships = subscriptions;
        options.sizes.members = subscriptions / 2;
        options.sizes.attendance = 0;
        options.sizes.sales = 0;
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
    return files.emplace(subscriptions, std::move(made)).first->second;
}

struct Read
{
    const char *name;
    SubscriptionList list;
    const char *search;
    qint64 offset;
};

const Read kReads[] = {
    {"All/first", SubscriptionList::All, "", 0},
    {"All/page10", SubscriptionList::All, "", 1000},
    {"All/search", SubscriptionList::All, "an", 0},
    {"ExpiringSoon/first", SubscriptionList::ExpiringSoon, "", 0},
    {"Expired/first", SubscriptionList::Expired, "", 0},
};

// One page through the program's queries, timed inside the coroutine so the
// benchmark's own event loop is not counted.
QCoro::Task<double> ours(LocalDatabase &db, Read read, Timestamp now)
{
    const QString search = QString::fromLatin1(read.search);
    const SubscriptionQueries queries(db);
    const auto start = Clock::now();
    auto task = queries.page(read.list, search, read.offset, now);
    const QList<Membership> rows = co_await std::move(task);
    const double us = micros(Clock::now() - start);
    benchmark::DoNotOptimize(rows.size());
    co_return us;
}

// The statement the program sends for the read, with its arguments.
std::pair<QString, QVariantList> statement(const Read &read, const Timestamp &now)
{
    const QString nowText = now.toString();
    const QString weekAhead = now.addDays(7).toString();
    const QString active = QStringLiteral("active");
    const QString expired = QStringLiteral("expired");
    QVariantList args;
    QString sql;
    if (read.search[0] != '\0') {
        const QString pattern = QLatin1Char('%') + QString::fromLatin1(read.search) + QLatin1Char('%');
        switch (read.list) {
        case SubscriptionList::All:
            args = {pattern};
            break;
        case SubscriptionList::ExpiringSoon:
            args = {active, nowText, weekAhead, pattern};
            break;
        case SubscriptionList::Expired:
            args = {nowText, expired, pattern};
            break;
        }
        sql = SubscriptionQueries::searchSql(read.list);
    } else {
        sql = QStringLiteral("SELECT * FROM \"memberships\" WHERE ");
        switch (read.list) {
        case SubscriptionList::All:
            sql += QStringLiteral("is_deleted = 0 ORDER BY created_at DESC");
            break;
        case SubscriptionList::ExpiringSoon:
            sql += QStringLiteral("status = ? AND end_date > ? AND end_date <= ? AND is_deleted = 0");
            args = {active, nowText, weekAhead};
            break;
        case SubscriptionList::Expired:
            sql += QStringLiteral("(end_date < ? OR status = ?) AND is_deleted = 0");
            args = {nowText, expired};
            break;
        }
        sql += QStringLiteral(" LIMIT ? OFFSET ?");
    }
    args << qint64(100) << read.offset;
    return {sql, args};
}

double direct(bench::DirectSql &sql, const Read &read, const Timestamp &now)
{
    const auto [text, args] = statement(read, now);
    const auto start = Clock::now();
    const qint64 rows = sql.rows(text, args);
    const double us = micros(Clock::now() - start);
    benchmark::DoNotOptimize(rows);
    return us;
}

// Where ours spends its time beyond SQLite, for one read: a job that does
// nothing on the worker (the trip there and back), the statement on the
// worker returning plain rows (no records), and the full read.
QCoro::Task<double> hop(LocalDatabase &db)
{
    auto nothing = [](SqlConnection &) { return 0; };
    const auto start = Clock::now();
    auto task = db.run(std::move(nothing));
    const int zero = co_await std::move(task);
    benchmark::DoNotOptimize(zero);
    co_return micros(Clock::now() - start);
}

QCoro::Task<double> plainRows(LocalDatabase &db, QString sql, QVariantList args)
{
    const auto start = Clock::now();
    auto task = db.rawQuery(std::move(sql), std::move(args));
    const QList<Row> rows = co_await std::move(task);
    benchmark::DoNotOptimize(rows.size());
    co_return micros(Clock::now() - start);
}

void Overhead(benchmark::State &state, Read read, int scale)
{
    Files &f = filesFor(scale);
    const Timestamp now = Timestamp::now();
    const auto [sql, args] = statement(read, now);
    test::await(ours(*f.ours, read, now), 600'000);
    std::vector<double> hops, rows, full, directs;
    for (auto _ : state) {
        hops.push_back(test::await(hop(*f.ours)));
        rows.push_back(test::await(plainRows(*f.ours, sql, args)));
        full.push_back(test::await(ours(*f.ours, read, now), 600'000));
        directs.push_back(direct(*f.direct, read, now));
        state.SetIterationTime(full.back() / 1e6);
    }
    state.counters["hop_ms"] = median(hops) / 1000;
    state.counters["rows_ms"] = median(rows) / 1000;
    state.counters["ours_ms"] = median(full) / 1000;
    state.counters["direct_ms"] = median(directs) / 1000;
}

std::map<std::pair<QString, int>, double> oursMedians; // (read, scale) -> ms

void ListRead(benchmark::State &state, Read read, int scale)
{
    Files &f = filesFor(scale);
    const Timestamp now = Timestamp::now();
    // Warm both files' caches and statements.
    test::await(ours(*f.ours, read, now), 600'000);
    direct(*f.direct, read, now);
    std::vector<double> a, b, oursCpu, directCpu;
    for (auto _ : state) {
        const double cpu0 = processCpuMicros();
        const double o = test::await(ours(*f.ours, read, now), 600'000);
        const double cpu1 = processCpuMicros();
        const double d = direct(*f.direct, read, now);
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

// --scales= and --files= as every read benchmark takes them.
void takeFlags(int &argc, char **argv)
{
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
    QCoreApplication::setApplicationName(QStringLiteral("bench_subscriptions"));
    QTemporaryDir dir;
    workDir = &dir;

    for (const Read &read : kReads) {
        for (int scale : scales) {
            const std::string name = std::string(read.name) + "/" + std::to_string(scale);
            benchmark::RegisterBenchmark(name.c_str(),
                                         [read, scale](benchmark::State &s) { ListRead(s, read, scale); })
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond)
                ->Iterations(scale >= 100000 ? 15 : 41);
        }
    }
    const int top = *std::max_element(scales.begin(), scales.end());
    for (const Read &read : {kReads[0], kReads[3]}) {
        const std::string name = std::string("Overhead/") + read.name + "/" + std::to_string(top);
        benchmark::RegisterBenchmark(name.c_str(),
                                     [read, top](benchmark::State &s) { Overhead(s, read, top); })
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->Iterations(41);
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
                std::printf("growth %s: %d -> %d subscriptions, ours %.2f ms -> %.2f ms (x%.1f)\n", read.name,
                            low, high, a, b, b / a);
        }
    }
    files.clear();
    return 0;
}

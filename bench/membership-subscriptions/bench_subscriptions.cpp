// Speed of the three subscription lists (the reads of the subscriptions
// screen, through the program's own query code and database worker):
//   All, first page and a page 10 pages deep; All searched by member name;
//   Expiring Soon and Expired, first page.
// Each runs on a file as the program creates it ("plain") and on a copy with
// indexes made for these statements ("indexed"); the counter "ratio" is
// plain / indexed. Sizes: --scales=600,6000,60000 (subscriptions; members are
// 5/6 of them, check-ins none). Benchmarks report; they never fail.

#include "DemoData.h"

#include "data/LocalDatabase.h"
#include "data/queries/SubscriptionQueries.h"
#include "testsupport.h"

#include <QCoreApplication>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <map>
#include <memory>

using namespace trelvo;

namespace {

QList<int> scales{600, 6000, 60000};

// Indexes these reads would use: newest-first paging, the expiry windows and
// the member-name join.
const QStringList kIndexes = {
    QStringLiteral("CREATE INDEX idx_bench_ms_created ON memberships(is_deleted, created_at DESC)"),
    QStringLiteral("CREATE INDEX idx_bench_ms_status_end ON memberships(status, end_date)"),
    QStringLiteral("CREATE INDEX idx_bench_ms_end ON memberships(end_date)"),
    QStringLiteral("CREATE INDEX IF NOT EXISTS idx_memberships_member ON memberships(member_id)"),
};

struct Files
{
    std::unique_ptr<LocalDatabase> plain;
    std::unique_ptr<LocalDatabase> indexed;
};

QTemporaryDir *workDir = nullptr;
std::map<int, Files> files;

// A gym of `subscriptions` subscriptions, in two copies.
Files &filesFor(int subscriptions)
{
    auto found = files.find(subscriptions);
    if (found != files.end())
        return found->second;
    const QString plainPath = workDir->filePath(QStringLiteral("plain-%1.db").arg(subscriptions));
    const QString indexedPath = workDir->filePath(QStringLiteral("indexed-%1.db").arg(subscriptions));
    {
        LocalDatabase db(plainPath);
        bench::DemoOptions options;
        options.sizes.memberships = subscriptions;
        options.sizes.members = subscriptions * 5 / 6;
        options.sizes.attendance = 0;
        options.sizes.sales = 0;
        options.userId = QStringLiteral("bench-user");
        auto job = [options](SqlConnection &c) { return bench::writeDemoData(c, options); };
        test::await(db.transaction(std::move(job)), 600'000);
        test::await(db.execute(QStringLiteral("ANALYZE")));
    }
    QFile::copy(plainPath, indexedPath);
    Files made{std::make_unique<LocalDatabase>(plainPath), std::make_unique<LocalDatabase>(indexedPath)};
    for (const QString &sql : kIndexes)
        test::await(made.indexed->execute(sql));
    test::await(made.indexed->execute(QStringLiteral("ANALYZE")));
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

double timeRead(LocalDatabase &db, const Read &read)
{
    const auto start = std::chrono::steady_clock::now();
    const QList<Membership> rows =
        test::await(SubscriptionQueries(db).page(read.list, QString::fromLatin1(read.search), read.offset));
    benchmark::DoNotOptimize(rows.size());
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void ListRead(benchmark::State &state, Read read)
{
    Files &f = filesFor(int(state.range(0)));
    // Warm both files' caches and statements first.
    timeRead(*f.plain, read);
    timeRead(*f.indexed, read);
    double plain = 0;
    double indexed = 0;
    for (auto _ : state) {
        const double p = timeRead(*f.plain, read);
        const double i = timeRead(*f.indexed, read);
        plain += p;
        indexed += i;
        state.SetIterationTime(p);
    }
    const double n = double(state.iterations());
    state.counters["plain_ms"] = plain / n * 1000;
    state.counters["indexed_ms"] = indexed / n * 1000;
    state.counters["ratio"] = indexed > 0 ? plain / indexed : 0;
}

void takeFlags(int &argc, char **argv)
{
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        if (arg.startsWith(QLatin1String("--scales="))) {
            scales.clear();
            for (const QString &part : arg.mid(9).split(QLatin1Char(',')))
                scales << part.toInt();
            continue;
        }
        argv[kept++] = argv[i];
    }
    argc = kept;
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
        auto *b = benchmark::RegisterBenchmark(read.name, ListRead, read);
        for (int scale : scales)
            b->Arg(scale);
        b->UseManualTime()->Unit(benchmark::kMillisecond);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    files.clear();
    return 0;
}

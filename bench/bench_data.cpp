// Speed of the local data store:
//   TrackedVsDirectInserts  member inserts under the write rule through
//                           LocalDatabase (one transaction job) against the same
//                           rows written straight with SQLite; counter "ratio".
//   OpenPopulatedFile       opening a file that already holds a gym's data.
// Sizes: --rows=N (inserts, default 2000); --members=N --memberships=N
// --attendance=N (the populated file, defaults 2000/2500/20000).
// Benchmarks report; they never fail.

#include "DemoData.h"

#include "data/LocalDatabase.h"
#include "data/Schema.h"
#include "data/TrackedWrites.h"
#include "testsupport.h"

#include <QCoreApplication>
#include <QSettings>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>

using namespace trelvo;

namespace {

// Times two things through Google Benchmark: inserting the same member rows by two routes, and
// opening a file that was filled beforehand. main first moves the size flags into the shared flags
// object, then points workDir at a temporary folder and fills populatedFile, and only then
// registers and runs the benchmarks, which read those globals. Each insert run asks freshPath for
// a new database, so it never meets rows left by an earlier run.
struct Flags
{
    int rows = 2000;
    bench::DemoSizes populated{2000, 2500, 20000};
} flags;

QTemporaryDir *workDir = nullptr;
int fileCounter = 0;

// The counter goes up before use, so the names run bench-1.db, bench-2.db and so on; workDir must
// be set first.
QString freshPath()
{
    return workDir->filePath(QStringLiteral("bench-%1.db").arg(++fileCounter));
}

double seconds(std::chrono::steady_clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

// The same rows, with the tracking columns an insert adds, written with the C
// API: one transaction, one prepared statement.
double directInsertSeconds(const QList<Row> &rows)
{
    auto connection = SqlConnection::open(freshPath());
    schema::migrate(*connection);
    sqlite3 *db = connection->handle();
    // The column list comes from the first row alone, so every row must hold the same columns in
    // the same order.
    const Row shape = tracking::forInsert(QStringLiteral("members"), rows.first(), WriteStamp::current());
    // One placeholder per column: three columns give VALUES (?, ?, ?).
    QString sql = QStringLiteral("INSERT OR REPLACE INTO members (") +
                  shape.columns().join(QLatin1String(", ")) + QStringLiteral(") VALUES (?") +
                  QStringLiteral(", ?").repeated(shape.size() - 1) + QLatin1Char(')');

    // Opening the file stays outside the clock, as in trackedInsertSeconds; preparing, inserting
    // and committing fall inside it.
    const auto start = std::chrono::steady_clock::now();
    const WriteStamp stamp = WriteStamp::current();
    const QString now = stamp.now.toString();
    sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    sqlite3_stmt *stmt = nullptr;
    sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &stmt, nullptr);
    for (const Row &row : rows) {
        int i = 1;
        for (const QVariant &v : row.values()) {
            // Text is bound as UTF-16 with its length in bytes, so "Anna" passes 8.
            // SQLITE_TRANSIENT makes SQLite copy it at once, because the temporary string does not
            // outlive the call.
            if (v.isNull())
                sqlite3_bind_null(stmt, i);
            else
                sqlite3_bind_text16(stmt, i, v.toString().utf16(), int(v.toString().size() * 2),
                                    SQLITE_TRANSIENT);
            ++i;
        }
        // i carries on after the row's own values: with 10 of them, these four binds take
        // parameters 11 to 14. Their order must match the order in which forInsert adds its
        // columns.
        sqlite3_bind_int64(stmt, i++, 1);
        sqlite3_bind_text(stmt, i++, "insert", -1, SQLITE_STATIC);
        sqlite3_bind_text16(stmt, i++, now.utf16(), int(now.size() * 2), SQLITE_TRANSIENT);
        sqlite3_bind_int64(stmt, i++, 0);
        sqlite3_step(stmt);
        // The statement must be reset before the next row can be bound to it.
        sqlite3_reset(stmt);
    }
    sqlite3_finalize(stmt);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    return seconds(std::chrono::steady_clock::now() - start);
}

double trackedInsertSeconds(const QList<Row> &rows)
{
    LocalDatabase db(freshPath());
    test::await(db.open());
    TrackedWrites writes(db);
    const auto start = std::chrono::steady_clock::now();
    test::await(writes.insertAll(QStringLiteral("members"), rows));
    return seconds(std::chrono::steady_clock::now() - start);
}

void TrackedVsDirectInserts(benchmark::State &state)
{
    // Built once outside the loop, so both routes and all iterations insert identical rows.
    const QList<Row> rows = bench::demoMemberRows(int(state.range(0)), 7, Timestamp::now());
    double direct = 0;
    double tracked = 0;
    for (auto _ : state) {
        const double d = directInsertSeconds(rows);
        const double t = trackedInsertSeconds(rows);
        direct += d;
        tracked += t;
        // Manual time is in use, so the reported time is the tracked route alone; the direct route
        // shows only in the counters.
        state.SetIterationTime(t);
    }
    const double n = double(state.iterations());
    state.counters["direct_ms"] = direct / n * 1000;
    state.counters["tracked_ms"] = tracked / n * 1000;
    // With 2 iterations totalling 40 ms direct and 60 ms tracked, the averages are 20 and 30 and
    // the ratio is 1.5. A direct total of zero gives 0 instead of a division by zero.
    state.counters["ratio"] = direct > 0 ? tracked / direct : 0;
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

QString populatedFile;

void OpenPopulatedFile(benchmark::State &state)
{
    for (auto _ : state) {
        // The database is destroyed at the end of each pass, so closing it is timed along with
        // opening it.
        LocalDatabase db(populatedFile);
        test::await(db.open());
    }
    state.counters["members"] = flags.populated.members;
    state.counters["attendance"] = flags.populated.attendance;
}

// Takes our own --name=N flags out of argv before Google Benchmark reads it.
void takeFlags(int &argc, char **argv)
{
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        auto value = [&](const char *name, int &target) {
            // The equals sign belongs to the prefix, which keeps --memberships=5 from matching
            // "members".
            const QString prefix = QStringLiteral("--%1=").arg(QLatin1String(name));
            if (!arg.startsWith(prefix))
                return false;
            target = arg.mid(prefix.size()).toInt();
            return true;
        };
        if (value("rows", flags.rows) || value("members", flags.populated.members) ||
            value("memberships", flags.populated.memberships) ||
            value("attendance", flags.populated.attendance))
            continue;
        // Arguments that are not ours move down over the ones taken out: a program name,
        // --rows=500 and one other flag leave argc at 2.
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
    QCoreApplication::setApplicationName(QStringLiteral("bench_data"));
    // QSettings() finds its store by the organization and application names, so both must be set
    // before this.
    QSettings().setValue(QStringLiteral("userId"), QStringLiteral("bench-user"));
    QTemporaryDir dir;
    workDir = &dir;

    populatedFile = dir.filePath(QStringLiteral("populated.db"));
    {
        // The inner scope closes the database once it is filled, so OpenPopulatedFile does not
        // open it beside a live connection.
        LocalDatabase db(populatedFile);
        bench::DemoOptions options;
        options.sizes = flags.populated;
        auto job = [options](SqlConnection &c) { return bench::writeDemoData(c, options); };
        test::await(db.transaction(std::move(job)), 600'000);
    }

    benchmark::RegisterBenchmark("TrackedVsDirectInserts", TrackedVsDirectInserts)
        ->Arg(flags.rows)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("OpenPopulatedFile", OpenPopulatedFile)->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// Speed of the reports at scale:
//   Summary              the whole dashboard summary
//   Page/all             the attendance log's first page of 100 with its count
//   Page/member          ... of one member
//   Page/range           ... of the last 30 days
//   Page/member+range    ... of one member over the last 30 days
//   Count/all            the log's count alone
//   Export/all           every check-in written to a CSV file (3 rounds)
// "ours" goes through the program's state holders and queries on the
// database worker; "direct" is the same statements straight through SQLite's
// C API on a copy with the same indexes (the export: its one statement read
// in a single pass into the file, no slices). Counters: medians ours_ms,
// direct_ms and ratio = ours / direct; the export adds peak_mb, how far the
// process's peak memory rose while it ran. A summary line per read gives the
// growth of ours between the smallest and the largest scale.
//
// Sizes at scale 1: 100,000 members, 200,000 subscriptions (each with its
// invoice and payment) and 300,000 more payments, 200,000 sales and
// 2,000,000 check-ins, spread over two years. --scales=0.01,1 (default) runs
// both. --files=DIR keeps the generated files for the next run. Benchmarks
// report; they never fail.

#include "BenchScales.h"
#include "DemoData.h"
#include "DirectSql.h"

#include "data/LocalDatabase.h"
#include "data/queries/HistoryQueries.h"
#include "data/queries/QueryIndexes.h"
#include "reports/attendance/AttendanceCsv.h"
#include "reports/attendance/AttendanceLogState.h"
#include "reports/dashboard/DashboardSummary.h"
#include "testsupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>

using namespace trelvo;

namespace {

using bench::Clock;
using bench::median;
using bench::micros;
using bench::statusKb;

QList<double> scales{0.01, 1.0};
QString filesDir;
QTemporaryDir *workDir = nullptr;

struct Files
{
    std::unique_ptr<LocalDatabase> ours;
    std::unique_ptr<bench::DirectSql> direct;
    QString directPath;
    QString memberId; // one with many check-ins
};
std::map<double, Files> files;

Files &filesFor(double scale)
{
    auto found = files.find(scale);
    if (found != files.end())
        return found->second;
    bench::DemoOptions options;
    options.sizes.members = int(100000 * scale);
    options.sizes.memberships = int(200000 * scale);
    options.sizes.attendance = int(2000000 * scale);
    options.sizes.products = std::max(20, int(2000 * scale));
    options.sizes.sales = int(200000 * scale);
    options.sizes.lockers = 0;
    options.sizes.equipment = 0;
    options.sizes.staff = 0;
    options.userId = QStringLiteral("bench-user");
    const qint64 extraPayments = qint64(300000 * scale);
    const QDir folder(filesDir.isEmpty() ? workDir->path() : filesDir);
    const QString base = QStringLiteral("reports-%1").arg(scale);
    const QString oursPath = folder.filePath(base + QStringLiteral(".db"));
    const QString directPath = folder.filePath(base + QStringLiteral("-direct.db"));
    if (!QFile::exists(oursPath)) {
        std::fprintf(stderr, "generating %d members, %d subscriptions, %d check-ins, %d sales...\n",
                     options.sizes.members, options.sizes.memberships, options.sizes.attendance,
                     options.sizes.sales);
        LocalDatabase db(oursPath);
        auto job = [options](SqlConnection &c) { return bench::writeDemoData(c, options); };
        test::await(db.transaction(std::move(job)), 3'600'000);
        // The rest of the payments, over the same two years.
        test::await(
            db.execute(
                QStringLiteral(
                    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                    "INSERT INTO payments (id, user_id, amount, status, created_at, updated_at, is_deleted) "
                    "SELECT 'extra-' || i, 'bench-user', 10 + i % 90, 'completed', "
                    "strftime('%Y-%m-%dT%H:%M:%S.000', 'now', 'localtime', '-' || (i % 730) || ' days', "
                    "'-' || (i % 50000) || ' seconds'), NULL, 0 FROM n"),
                {extraPayments}),
            3'600'000);
        QFile::remove(directPath);
    }
    if (!QFile::exists(directPath))
        QFile::copy(oursPath, directPath);
    Files made{std::make_unique<LocalDatabase>(oursPath),
               std::make_unique<bench::DirectSql>(directPath),
               directPath,
               {}};
    // The same indexes as the program's file: the comparison is of the code, not of the schema.
    for (const QString &sql : queries::indexStatements())
        made.direct->execute(sql.toUtf8().constData());
    test::await(made.ours->open(), 3'600'000);
    made.memberId =
        test::await(
            made.ours->rawQuery(QStringLiteral(
                "SELECT member_id FROM attendance GROUP BY member_id ORDER BY COUNT(*) DESC LIMIT 1")))
            .first()
            .values()
            .first()
            .toString();
    return files.emplace(scale, std::move(made)).first->second;
}

// Starts the peak over from now.
void resetPeak()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    if (refs.open(QIODevice::WriteOnly))
        refs.write("5");
}

enum class Kind
{
    Summary,
    Page,
    Count,
    Export
};

struct Measure
{
    const char *name;
    Kind kind;
    bool member = false;
    bool range = false;
};

const Measure kMeasures[] = {
    {"Summary", Kind::Summary},
    {"Page/all", Kind::Page},
    {"Page/member", Kind::Page, true},
    {"Page/range", Kind::Page, false, true},
    {"Page/member+range", Kind::Page, true, true},
    {"Count/all", Kind::Count},
    {"Export/all", Kind::Export},
};

const Timestamp kNow = Timestamp::now();

AttendanceFilter filterOf(const Files &f, const Measure &m)
{
    return AttendanceLogState::filterFor(m.member ? f.memberId : QString(),
                                         m.range ? QVariant(QDate::currentDate().addDays(-29)) : QVariant(),
                                         m.range ? QVariant(QDate::currentDate()) : QVariant());
}

int exportRound = 0;
qint64 lastPeakKb = 0;

double ours(Files &f, AttendanceLogState &log, const Measure &m)
{
    const auto start = Clock::now();
    switch (m.kind) {
    case Kind::Summary:
        benchmark::DoNotOptimize(test::await(DashboardQueries(*f.ours).summary(kNow), 600'000).members);
        break;
    case Kind::Page:
        test::await(log.load(filterOf(f, m), 1, 100), 600'000);
        break;
    case Kind::Count:
        benchmark::DoNotOptimize(test::await(AttendanceQueries(*f.ours).count({}), 600'000));
        break;
    case Kind::Export: {
        const QString path =
            QDir(workDir->path()).filePath(QStringLiteral("export-%1.csv").arg(exportRound++));
        const qint64 before = statusKb("VmRSS");
        resetPeak();
        benchmark::DoNotOptimize(
            test::await(AttendanceCsv::write(*f.ours, {}, path,
                                             {{"Date", "Time", "Member Name", "Member ID"}, "Unknown"}),
                        3'600'000));
        lastPeakKb = std::max<qint64>(0, statusKb("VmHWM") - before);
        QFile::remove(path);
        break;
    }
    }
    return micros(Clock::now() - start);
}

// The export's statement in one pass, each row written as the program writes it.
void directExport(const Files &f, const QString &path)
{
    auto [where, args] = attendanceCondition({});
    const QByteArray sql =
        QStringLiteral("SELECT a.rowid, a.check_in, a.member_id, m.name FROM attendance a "
                       "LEFT JOIN members m ON m.id = a.member_id AND m.is_deleted = 0 WHERE a.")
            .append(where)
            .append(QStringLiteral(" ORDER BY a.check_in DESC, a.rowid DESC"))
            .toUtf8();
    sqlite3 *db = nullptr;
    sqlite3_open_v2(f.directPath.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt *stmt = nullptr;
    sqlite3_prepare_v2(db, sql.constData(), -1, &stmt, nullptr);
    QFile out(path);
    out.open(QIODevice::WriteOnly);
    QByteArray buffer;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        const auto text = [stmt](int c) {
            const auto *p = reinterpret_cast<const char *>(sqlite3_column_text(stmt, c));
            return p ? QString::fromUtf8(p, sqlite3_column_bytes(stmt, c)) : QString();
        };
        const auto [date, time] = AttendanceCsv::dateAndTime(text(1));
        buffer += AttendanceCsv::field(date) + ',' + AttendanceCsv::field(time) + ',' +
                  AttendanceCsv::field(sqlite3_column_type(stmt, 3) == SQLITE_NULL ? QStringLiteral("Unknown")
                                                                                   : text(3)) +
                  ',' + AttendanceCsv::field(text(2)) + "\r\n";
        if (buffer.size() > (1 << 20)) {
            out.write(buffer);
            buffer.clear();
        }
    }
    out.write(buffer);
    sqlite3_finalize(stmt);
    sqlite3_close_v2(db);
    QFile::remove(path);
}

double direct(Files &f, const Measure &m)
{
    bench::DirectSql &sql = *f.direct;
    const auto start = Clock::now();
    switch (m.kind) {
    case Kind::Summary:
        for (const auto &[text, args] : DashboardQueries::statements(kNow))
            benchmark::DoNotOptimize(sql.rows(text, args));
        break;
    case Kind::Page: {
        auto [where, args] = attendanceCondition(filterOf(f, m));
        benchmark::DoNotOptimize(
            sql.rows(QStringLiteral("SELECT COUNT(*) FROM attendance WHERE ") + where, args));
        args << qint64(100) << qint64(0);
        benchmark::DoNotOptimize(sql.rows(AttendanceQueries::namedPageSql(where), args));
        break;
    }
    case Kind::Count: {
        auto [where, args] = attendanceCondition({});
        benchmark::DoNotOptimize(
            sql.rows(QStringLiteral("SELECT COUNT(*) FROM attendance WHERE ") + where, args));
        break;
    }
    case Kind::Export:
        directExport(f, QDir(workDir->path()).filePath(QStringLiteral("direct.csv")));
        break;
    }
    return micros(Clock::now() - start);
}

bench::Medians oursMedians;

void Run(benchmark::State &state, Measure m, double scale)
{
    Files &f = filesFor(scale);
    AttendanceLogState log(*f.ours);
    if (m.kind != Kind::Export) {
        ours(f, log, m); // warm caches and statements
        direct(f, m);
    }
    std::vector<double> a, b;
    for (auto _ : state) {
        const double o = ours(f, log, m);
        const double d = direct(f, m);
        a.push_back(o);
        b.push_back(d);
        state.SetIterationTime(o / 1e6);
    }
    state.counters["ours_ms"] = median(a) / 1000;
    state.counters["direct_ms"] = median(b) / 1000;
    state.counters["ratio"] = median(b) > 0 ? median(a) / median(b) : 0;
    if (m.kind == Kind::Export)
        state.counters["peak_mb"] = double(lastPeakKb) / 1024;
    oursMedians[{QString::fromLatin1(m.name), scale}] = median(a) / 1000;
}

} // namespace

int main(int argc, char **argv)
{
    bench::takeScaleFlags(argc, argv, scales, filesDir);
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("TrelvoBench"));
    QCoreApplication::setApplicationName(QStringLiteral("bench_reports"));
    QSettings().setValue(QStringLiteral("userId"), QStringLiteral("bench-user"));
    QTemporaryDir dir;
    workDir = &dir;

    for (const Measure &m : kMeasures) {
        for (double scale : scales) {
            const std::string name = std::string(m.name) + "/x" + QString::number(scale).toStdString();
            benchmark::RegisterBenchmark(name.c_str(), [m, scale](benchmark::State &s) { Run(s, m, scale); })
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond)
                ->Iterations(m.kind == Kind::Export ? 3 : 20);
        }
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    QStringList names;
    for (const Measure &m : kMeasures)
        names << QString::fromLatin1(m.name);
    bench::printGrowth(names, oursMedians, scales);
    files.clear();
    return 0;
}

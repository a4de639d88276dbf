// Speed of the front desk:
// On Linux, run with TZ=:/etc/localtime: otherwise glibc checks the zone file
// on every local-time conversion, which both sides pay for unequally.
//   CheckIn/<checkins>        processCode from a card code to the stored
//                             attendance row, against the same two lookups and
//                             the insert done straight with SQLite on the same
//                             indexed file (counters median_us, direct_median_us,
//                             ratio). Run at two attendance sizes; the summary
//                             line gives the growth between them.
//   CheckInWithoutIndexes     the same check-in on a file generated without
//                             creating the extra indexes by hand. The program
//                             now creates them on every open, so this file
//                             gains them too and the figure matches CheckIn at
//                             the small size; kept to show an older file is
//                             brought up to date.
//   FrameDecode               a 1280x720 BGRA camera frame through QrScanner
//                             (pool thread, reader on the frame's pixels) from
//                             hand-off to outcome, against ZXing-cpp's
//                             ReadBarcode alone on the same pixels, handed to
//                             a pool thread and awaited the same way
//                             (readbarcode_decode_us: the decode alone).
//   TypedCode                 a code typed (or sent by a USB scanner) into the
//                             check-in page to the outcome on the result card,
//                             against the bare SQL of the same decision.
//   MemberSearch              the member search by name, one query per
//                             keystroke, against the same statement on SQLite
//                             (median_ms, max_ms, ratio).
//   MembersFirstPage          the members page (plan-name join) and its count.
//   CheckInNoSync/<checkins>  the same with PRAGMA synchronous = OFF on both
//                             sides, so the disk's flush does not hide the
//                             work that could grow with the tables.
// Sizes: --members=N --memberships=N --attendance-small=N --attendance=N
// (defaults 2000/2500/2000/20000; the target scale is 100000/200000/20000/2000000).
// --files=DIR keeps the generated files there and reuses them on the next run.
// Benchmarks report; they never fail.

#include "BenchScales.h"
#include "DemoData.h"
#include "fakecamera.h"
#include "frames.h"

#include "data/LocalDatabase.h"
#include "data/TrackedWrites.h"
#include "data/Uuid.h"
#include "data/queries/MemberQueries.h"
#include "data/queries/QueryIndexes.h"
#include "frontdesk/CheckInController.h"
#include "frontdesk/CheckInService.h"
#include "frontdesk/QrScanner.h"
#include "testsupport.h"
#include "ui/MemberSearchSource.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFutureWatcher>
#include <QGuiApplication>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#define ZX_USE_UTF8 1
#include <ZXing/ReadBarcode.h>

#include <algorithm>
#include <chrono>
#include <cstdio>

using namespace trelvo;

namespace {

struct Flags
{
    int members = 2000;
    int memberships = 2500;
    int attendanceSmall = 2000;
    int attendance = 20000;
    QString files;
} flags;

QTemporaryDir *workDir = nullptr;
QString smallFile, bigFile, plainFile;
QMap<QString, double> medians; // benchmark name -> median microseconds

using Clock = std::chrono::steady_clock;

double micros(Clock::duration d)
{
    return std::chrono::duration<double, std::micro>(d).count();
}

double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

QString generate(const QString &name, int attendance, bool withIndexes)
{
    const QString folder = flags.files.isEmpty() ? workDir->path() : flags.files;
    const QString path = QDir(folder).filePath(
        QStringLiteral("%1-%2-%3-%4.db").arg(name).arg(flags.members).arg(flags.memberships).arg(attendance));
    if (QFile::exists(path))
        return path;
    LocalDatabase db(path);
    bench::DemoOptions options;
    options.sizes.members = flags.members;
    options.sizes.memberships = flags.memberships;
    options.sizes.attendance = attendance;
    options.userId = QStringLiteral("bench-user");
    auto job = [options](SqlConnection &c) { return bench::writeDemoData(c, options); };
    test::await(db.transaction(std::move(job)), 3'600'000);
    if (withIndexes) {
        for (const QString &sql : queries::indexStatements())
            test::await(db.execute(sql));
    }
    test::await(db.execute(QStringLiteral("ANALYZE")));
    return path;
}

// Card codes of members who are admitted: active, with an active subscription
// that has not ended.
QStringList admittedCodes(LocalDatabase &db)
{
    const QList<Row> rows = test::await(db.rawQuery(
        QStringLiteral("SELECT DISTINCT m.uuid FROM members m JOIN memberships ms ON ms.member_id = m.id "
                       "WHERE m.status = 'active' AND m.is_deleted = 0 AND ms.status = 'active' "
                       "AND ms.end_date >= ? AND ms.is_deleted = 0 LIMIT 500"),
        {Timestamp::now().toString()}));
    QStringList codes;
    for (const Row &row : rows)
        codes << row.values().first().toString();
    return codes;
}

// The check-in done straight with SQLite: the same two lookups and the insert,
// prepared once, on its own connection to the same file.
class DirectCheckIn
{
public:
    DirectCheckIn(const QString &path, bool syncOff)
    {
        sqlite3_open_v2(path.toUtf8().constData(), &m_db, SQLITE_OPEN_READWRITE, nullptr);
        sqlite3_busy_timeout(m_db, 5000);
        if (syncOff)
            sqlite3_exec(m_db, "PRAGMA synchronous = OFF", nullptr, nullptr, nullptr);
        prepare(
            &m_member,
            "SELECT * FROM members WHERE COALESCE(uuid, id) = ? COLLATE NOCASE AND is_deleted = 0 LIMIT 1");
        prepare(&m_membership,
                "SELECT * FROM memberships WHERE member_id = ? AND status = ? AND end_date >= ? "
                "AND is_deleted = 0 ORDER BY end_date DESC LIMIT 1");
        prepare(&m_insert,
                "INSERT OR REPLACE INTO attendance (id, user_id, member_id, check_in, check_out, "
                "created_at, dirty, change_type, updated_at, is_deleted) VALUES (?, ?, ?, ?, NULL, ?, 1, "
                "'insert', ?, 0)");
    }
    ~DirectCheckIn()
    {
        sqlite3_finalize(m_member);
        sqlite3_finalize(m_membership);
        sqlite3_finalize(m_insert);
        sqlite3_close_v2(m_db);
    }

    bool run(const QString &code)
    {
        bind(m_member, 1, code);
        if (sqlite3_step(m_member) != SQLITE_ROW) {
            sqlite3_reset(m_member);
            return false;
        }
        const QString memberId =
            QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(m_member, 0)));
        sqlite3_reset(m_member);
        const QString now = Timestamp::now().toString();
        bind(m_membership, 1, memberId);
        bind(m_membership, 2, QStringLiteral("active"));
        bind(m_membership, 3, now);
        const bool active = sqlite3_step(m_membership) == SQLITE_ROW;
        sqlite3_reset(m_membership);
        if (!active)
            return false;
        bind(m_insert, 1, newId());
        bind(m_insert, 2, QStringLiteral("bench-user"));
        bind(m_insert, 3, memberId);
        bind(m_insert, 4, now);
        bind(m_insert, 5, now);
        bind(m_insert, 6, now);
        const bool ok = sqlite3_step(m_insert) == SQLITE_DONE;
        sqlite3_reset(m_insert);
        return ok;
    }

private:
    void prepare(sqlite3_stmt **stmt, const char *sql) { sqlite3_prepare_v2(m_db, sql, -1, stmt, nullptr); }
    static void bind(sqlite3_stmt *stmt, int i, const QString &text)
    {
        sqlite3_bind_text16(stmt, i, text.utf16(), int(text.size() * 2), SQLITE_TRANSIENT);
    }

    sqlite3 *m_db = nullptr;
    sqlite3_stmt *m_member = nullptr;
    sqlite3_stmt *m_membership = nullptr;
    sqlite3_stmt *m_insert = nullptr;
};

void checkIn(benchmark::State &state, const QString &path, bool compareDirect, const QString &label,
             bool syncOff = false)
{
    LocalDatabase db(path);
    if (syncOff)
        test::await(db.execute(QStringLiteral("PRAGMA synchronous = OFF")));
    const QStringList codes = admittedCodes(db);
    if (codes.isEmpty()) {
        state.SkipWithError("no admitted member in the file");
        return;
    }
    CheckInService service(db);
    std::unique_ptr<DirectCheckIn> direct;
    if (compareDirect)
        direct = std::make_unique<DirectCheckIn>(path, syncOff);
    // Timed inside a coroutine: from the call to the stored row, without the
    // event loop the benchmark spins up around it.
    auto timed = [&service](QString code) -> QCoro::Task<double> {
        const auto start = Clock::now();
        co_await service.processCode(std::move(code));
        co_return micros(Clock::now() - start);
    };
    std::vector<double> ours, plain;
    int admitted = 0, i = 0;
    for (auto _ : state) {
        const QString &code = codes.at(i++ % codes.size());
        const double us = test::await(timed(code));
        admitted += service.result()->isSuccess() ? 1 : 0;
        ours.push_back(us);
        state.SetIterationTime(us / 1e6);
        if (direct) {
            const auto directStart = Clock::now();
            direct->run(codes.at((i + codes.size() / 2) % codes.size()));
            plain.push_back(micros(Clock::now() - directStart));
        }
    }
    state.counters["median_us"] = median(ours);
    state.counters["admitted"] = admitted;
    if (direct) {
        state.counters["direct_median_us"] = median(plain);
        state.counters["ratio"] = median(plain) > 0 ? median(ours) / median(plain) : 0;
    }
    medians[label] = median(ours);
}

// ReadBarcode alone on a thread of `pool`, handed over and awaited through the
// event loop as the scanner's decode is. Not QFuture::result(): a thread that
// blocks on it runs a task not yet started itself, and on the UI thread the
// same decode is 2-3x slower (glibc gives the main arena's freed buffers back
// at once, so every decode faults its pages in again), which made ReadBarcode
// look slower than the scanner. `decodeUs` gets the decode alone.
double readBarcodeAlone(QThreadPool &pool, const ZXing::ImageView &view, const ZXing::DecodeHints &hints,
                        double &decodeUs)
{
    QFutureWatcher<double> watcher;
    QEventLoop loop;
    QObject::connect(&watcher, &QFutureWatcherBase::finished, &loop, &QEventLoop::quit);
    const auto start = Clock::now();
    watcher.setFuture(QtConcurrent::run(&pool, [&view, &hints] {
        const auto begin = Clock::now();
        const auto result = ZXing::ReadBarcode(view, hints);
        benchmark::DoNotOptimize(result);
        return micros(Clock::now() - begin);
    }));
    loop.exec();
    const double us = micros(Clock::now() - start);
    decodeUs = watcher.result();
    return us;
}

// A fake camera whose frames the benchmark hands to the scanner: each
// iteration delivers one frame and waits for exactly that frame's outcome
// (frameDone once, the code detected once), then hands the same pixels to
// ReadBarcode alone on a pool thread of its own.
void frameDecode(benchmark::State &state)
{
    const QImage picture =
        test::cameraPicture(QStringLiteral("0b7d2f7e-5a61-4c0e-9d35-2b8f3c1a9e44"), {1280, 720}, 360);
    const QVideoFrame frame = test::videoFrame(picture, QVideoFrameFormat::Format_BGRA8888);
    const QImage bgra = picture.convertToFormat(QImage::Format_ARGB32); // the frame's bytes: B, G, R, A
    const ZXing::ImageView view(bgra.constBits(), bgra.width(), bgra.height(), ZXing::ImageFormat::BGRX,
                                int(bgra.bytesPerLine()));
    const auto hints = ZXing::DecodeHints().setFormats(ZXing::BarcodeFormat::QRCode);

    test::FakeCameraScript script;
    test::FakeCameraBackend backend(script);
    QrScanner scanner(backend);
    test::await(scanner.start());
    auto *camera = static_cast<test::FakeCameraController *>(scanner.camera());
    QSignalSpy done(&scanner, &QrScanner::frameDone);
    QSignalSpy detected(&scanner, &QrScanner::detected);

    QThreadPool readerPool;
    readerPool.setMaxThreadCount(1);
    std::vector<double> pipeline, alone, aloneDecode, pipelineCpu, aloneCpu;
    qint64 mismatched = 0;
    for (auto _ : state) {
        const qsizetype doneBefore = done.count();
        const qsizetype detectedBefore = detected.count();
        const double cpu0 = bench::processCpuMicros();
        const auto start = Clock::now();
        camera->deliver(frame);
        while (done.count() == doneBefore && done.wait(10000)) {
        }
        const double us = micros(Clock::now() - start);
        const double cpu1 = bench::processCpuMicros();
        // A frame dropped (scanner busy) or decoded twice would not be one decode.
        if (done.count() != doneBefore + 1 || detected.count() != detectedBefore + 1)
            ++mismatched;
        pipeline.push_back(us);
        state.SetIterationTime(us / 1e6);

        double decodeUs = 0;
        alone.push_back(readBarcodeAlone(readerPool, view, hints, decodeUs));
        aloneDecode.push_back(decodeUs);
        pipelineCpu.push_back(cpu1 - cpu0);
        aloneCpu.push_back(bench::processCpuMicros() - cpu1);
    }
    state.counters["median_us"] = median(pipeline);
    state.counters["readbarcode_median_us"] = median(alone);
    state.counters["readbarcode_decode_us"] = median(aloneDecode);
    state.counters["ratio"] = median(alone) > 0 ? median(pipeline) / median(alone) : 0;
    // CPU time of the process for each side: what a busy machine disturbs least.
    state.counters["cpu_ratio"] = median(aloneCpu) > 0 ? median(pipelineCpu) / median(aloneCpu) : 0;
    state.counters["decoded"] = detected.count();
    state.counters["not_one_decode"] = mismatched;
}

void membersFirstPage(benchmark::State &state)
{
    LocalDatabase db(bigFile);
    const MemberQueries members(db);
    const QString search = state.range(0) ? QStringLiteral("ali") : QString();
    std::vector<double> times;
    qint64 total = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        const QList<Member> page = test::await(members.page(search, 0));
        total = test::await(members.count(search));
        const double us = micros(Clock::now() - start);
        times.push_back(us);
        state.SetIterationTime(us / 1e6);
        benchmark::DoNotOptimize(page);
    }
    state.counters["median_ms"] = median(times) / 1000;
    state.counters["total"] = double(total);
}

// A code typed into the check-in page (or sent by a USB scanner) to the
// outcome on the result card: the page's controller (cleaning, repeat
// filter), the service and the stored row, against the bare SQL of the same
// decision on the same file.
void typedCode(benchmark::State &state)
{
    LocalDatabase db(bigFile);
    const QStringList codes = admittedCodes(db);
    if (codes.isEmpty()) {
        state.SkipWithError("no admitted member in the file");
        return;
    }
    CheckInService service(db);
    // Each code lands 3 s after the last, past the repeat filter.
    QDateTime clock = QDateTime::currentDateTime();
    CheckInController page(&service, [&clock] { return clock = clock.addSecs(3); });
    DirectCheckIn direct(bigFile, false);
    std::vector<double> ours, plain;
    int i = 0;
    for (auto _ : state) {
        const QString code = codes.at(i++ % codes.size()) + QStringLiteral("\r\n");
        QEventLoop shown;
        auto connection = QObject::connect(service.result(), &CheckInResult::changed, &shown, [&] {
            if (!service.result()->isProcessing())
                shown.quit();
        });
        const auto start = Clock::now();
        page.submitTyped(code);
        if (service.result()->isProcessing())
            shown.exec();
        const double us = micros(Clock::now() - start);
        QObject::disconnect(connection);
        ours.push_back(us);
        state.SetIterationTime(us / 1e6);
        const auto directStart = Clock::now();
        direct.run(codes.at((i + codes.size() / 2) % codes.size()));
        plain.push_back(micros(Clock::now() - directStart));
    }
    state.counters["median_us"] = median(ours);
    state.counters["direct_median_us"] = median(plain);
    state.counters["ratio"] = median(plain) > 0 ? median(ours) / median(plain) : 0;
}

// The member search of the pickers and "Find Member", one query per
// keystroke while a name is typed, against one SQL statement of the same
// search prepared once straight on SQLite. after_write_ms: the first search
// after a member was written, which reads the names from the file again.
void memberSearch(benchmark::State &state)
{
    LocalDatabase db(bigFile);
    const MemberQueries members(db);
    QStringList typed;
    for (const Row &row : test::await(db.rawQuery(
             QStringLiteral("SELECT name FROM members WHERE is_deleted = 0 ORDER BY id LIMIT 40")))) {
        const QString name = row.values().first().toString();
        for (int n = 1; n <= qMin(6, int(name.size())); ++n)
            typed << name.left(n);
    }
    typed << QStringLiteral("zzzz"); // nothing matches: the whole index is read
    sqlite3 *raw = nullptr;
    sqlite3_open_v2(bigFile.toUtf8().constData(), &raw, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt *stmt = nullptr;
    // The same search as one SQL statement: the names read in order off the
    // covering index, the scan stopping once a page matches.
    const QByteArray sql = QByteArrayLiteral(
        "SELECT m.id, m.name, COALESCE(m.uuid, m.id) AS card_code, m.photo_path, m.status,"
        " (SELECT GROUP_CONCAT(p.name, ', ') FROM memberships ms JOIN plans p ON ms.plan_id = p.id"
        "  WHERE ms.member_id = m.id AND ms.status = 'active' AND ms.is_deleted = 0) AS plan_name"
        " FROM (SELECT id, name, uuid, photo_path, status FROM members"
        "  WHERE rowid IN (SELECT rowid FROM members WHERE is_deleted = 0 AND name LIKE ? ESCAPE '\\'"
        "  ORDER BY name COLLATE NOCASE, id LIMIT ?)) m"
        " ORDER BY m.name COLLATE NOCASE, m.id");
    sqlite3_prepare_v2(raw, sql.constData(), -1, &stmt, nullptr);
    std::vector<double> ours, plain;
    int i = 0;
    for (auto _ : state) {
        const QString text = typed.at(i++ % typed.size());
        const auto start = Clock::now();
        const QList<Row> rows = test::await(members.searchByName(text, MemberSearchSource::kDefaultLimit));
        const double us = micros(Clock::now() - start);
        benchmark::DoNotOptimize(rows);
        ours.push_back(us);
        state.SetIterationTime(us / 1e6);
        const QString pattern = QLatin1Char('%') + text + QLatin1Char('%');
        const auto directStart = Clock::now();
        sqlite3_bind_text16(stmt, 1, pattern.utf16(), int(pattern.size() * 2), SQLITE_TRANSIENT);
        sqlite3_bind_int(stmt, 2, MemberSearchSource::kDefaultLimit);
        while (sqlite3_step(stmt) == SQLITE_ROW)
            benchmark::DoNotOptimize(sqlite3_column_text(stmt, 1));
        sqlite3_reset(stmt);
        plain.push_back(micros(Clock::now() - directStart));
    }
    sqlite3_finalize(stmt);
    sqlite3_close_v2(raw);
    std::vector<double> afterWrite;
    for (int n = 0; n < 5; ++n) {
        const QString id =
            test::await(db.rawQuery(QStringLiteral("SELECT id FROM members LIMIT 1 OFFSET ?"), {n}))
                .first()
                .values()
                .first()
                .toString();
        test::await(db.update(QStringLiteral("members"),
                              Row{{QStringLiteral("updated_at"), QString::number(n)}},
                              QStringLiteral("id = ?"), {id}));
        const auto start = Clock::now();
        benchmark::DoNotOptimize(
            test::await(members.searchByName(typed.at(n), MemberSearchSource::kDefaultLimit)));
        afterWrite.push_back(micros(Clock::now() - start));
    }
    state.counters["after_write_ms"] = median(afterWrite) / 1000;
    state.counters["median_ms"] = median(ours) / 1000;
    state.counters["max_ms"] = ours.empty() ? 0 : *std::max_element(ours.begin(), ours.end()) / 1000;
    state.counters["direct_median_ms"] = median(plain) / 1000;
    state.counters["ratio"] = median(plain) > 0 ? median(ours) / median(plain) : 0;
}

void takeFlags(int &argc, char **argv)
{
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        auto value = [&](const char *name, int &target) {
            const QString prefix = QStringLiteral("--%1=").arg(QLatin1String(name));
            if (!arg.startsWith(prefix))
                return false;
            target = arg.mid(prefix.size()).toInt();
            return true;
        };
        if (value("members", flags.members) || value("memberships", flags.memberships) ||
            value("attendance-small", flags.attendanceSmall) || value("attendance", flags.attendance))
            continue;
        if (arg.startsWith(QLatin1String("--files="))) {
            flags.files = arg.mid(8);
            QDir().mkpath(flags.files);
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
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("TrelvoBench"));
    QCoreApplication::setApplicationName(QStringLiteral("bench_frontdesk"));
    QSettings().setValue(QStringLiteral("userId"), QStringLiteral("bench-user"));
    QTemporaryDir dir;
    workDir = &dir;

    std::fprintf(stderr, "generating %d members, %d subscriptions, %d and %d check-ins...\n", flags.members,
                 flags.memberships, flags.attendanceSmall, flags.attendance);
    smallFile = generate(QStringLiteral("small"), flags.attendanceSmall, true);
    bigFile = generate(QStringLiteral("big"), flags.attendance, true);
    plainFile = generate(QStringLiteral("plain"), flags.attendanceSmall, false);

    const QString smallLabel = QStringLiteral("CheckIn/%1").arg(flags.attendanceSmall);
    const QString bigLabel = QStringLiteral("CheckIn/%1").arg(flags.attendance);
    benchmark::RegisterBenchmark(
        smallLabel.toStdString().c_str(),
        [smallLabel](benchmark::State &s) { checkIn(s, smallFile, true, smallLabel); })
        ->UseManualTime()
        ->Unit(benchmark::kMicrosecond)
        ->Iterations(400);
    benchmark::RegisterBenchmark(bigLabel.toStdString().c_str(),
                                 [bigLabel](benchmark::State &s) { checkIn(s, bigFile, true, bigLabel); })
        ->UseManualTime()
        ->Unit(benchmark::kMicrosecond)
        ->Iterations(400);
    const QString smallNoSync = QStringLiteral("CheckInNoSync/%1").arg(flags.attendanceSmall);
    const QString bigNoSync = QStringLiteral("CheckInNoSync/%1").arg(flags.attendance);
    benchmark::RegisterBenchmark(
        smallNoSync.toStdString().c_str(),
        [smallNoSync](benchmark::State &s) { checkIn(s, smallFile, true, smallNoSync, true); })
        ->UseManualTime()
        ->Unit(benchmark::kMicrosecond)
        ->Iterations(1000);
    benchmark::RegisterBenchmark(
        bigNoSync.toStdString().c_str(),
        [bigNoSync](benchmark::State &s) { checkIn(s, bigFile, true, bigNoSync, true); })
        ->UseManualTime()
        ->Unit(benchmark::kMicrosecond)
        ->Iterations(1000);
    benchmark::RegisterBenchmark(
        "CheckInWithoutIndexes",
        [](benchmark::State &s) { checkIn(s, plainFile, false, QStringLiteral("plain")); })
        ->UseManualTime()
        ->Unit(benchmark::kMicrosecond)
        ->Iterations(100);
    benchmark::RegisterBenchmark("FrameDecode/1280x720", frameDecode)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(200);
    benchmark::RegisterBenchmark("TypedCode", typedCode)
        ->UseManualTime()
        ->Unit(benchmark::kMicrosecond)
        ->Iterations(400);
    benchmark::RegisterBenchmark("MemberSearch", memberSearch)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(241);
    benchmark::RegisterBenchmark("MembersFirstPage", membersFirstPage)
        ->Arg(0)
        ->Arg(1)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(10);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    for (const auto &[a, b] : {std::pair(smallLabel, bigLabel), std::pair(smallNoSync, bigNoSync)}) {
        if (medians.value(a) > 0 && medians.contains(b))
            std::printf("check-in growth: %s median %.1f us, %s median %.1f us, ratio %.2f\n", qPrintable(a),
                        medians[a], qPrintable(b), medians[b], medians[b] / medians[a]);
    }
    return 0;
}

// Speed of synchronisation, at each of --rows=A,B,… (default 10000,100000):
//   PlainInsert      the limit of this machine: the rows written straight with
//                    SQLite's C API, one prepared statement, one transaction
//   PlainInsertPerPage  the same with a commit after every 1,000 rows, as the
//                    merge once committed each downloaded page
//   Merge            the same rows as the backend sends them (JSON pages of
//                    1,000 with the change stamp) checked and merged into an
//                    empty local table as a run merges them: DownloadBatch's
//                    batches, each in one transaction with its resume point.
//                    Every side reads each page from its JSON text just
//                    before writing it, with the clock stopped.
//   MergeOneTransaction  the same, all pages inside one transaction: the
//                    merge's own cost, without the commits
//   Upload           a run of a PC holding N dirty rows, up to the start of
//                    its download (batches of 500 to the local backend)
//   DownloadAndMerge the first run of a second PC: every page fetched from the
//                    local backend and merged.
// Upload and DownloadAndMerge add client_mb: how far the process's resident
// memory rose above where it stood when the run started (sampled every
// 20 ms): the client's own growth, without the rows the benchmark holds.
// Counters: rows_per_second; after the runs a summary gives each one's ratio to
// PlainInsert and the growth from each size to the next.
//
// The local backend: TRELVO_TEST_BACKEND_READY names the ready file of a
// running one (see devbackend/README.md); otherwise the benchmark starts one
// itself (--temporary) from the build tree. Benchmarks report; they never fail.

#include "cloud/CloudClient.h"
#include "data/LocalDatabase.h"
#include "data/Schema.h"
#include "data/TrackedWrites.h"
#include "data/Uuid.h"
#include "sync/DownloadBatch.h"
#include "sync/RowMerge.h"
#include "sync/SyncLog.h"
#include "sync/SyncService.h"
#include "testsupport.h"

#include <DevBackendTestClient.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <map>
#include <memory>

using namespace trelvo;

namespace {

const QString kTable = QStringLiteral("invoices");
QList<int> g_sizes{10000, 100000};
QTemporaryDir *g_work = nullptr;
int g_files = 0;
std::optional<test::DevBackendTestClient> g_backend;
std::map<std::pair<std::string, int>, double> g_seconds;  // (benchmark, rows) -> seconds
std::map<std::pair<std::string, int>, double> g_clientMb; // (benchmark, rows) -> client_mb

QString freshPath()
{
    const QString folder = g_work->filePath(QStringLiteral("bench-%1").arg(++g_files));
    QDir().mkpath(folder);
    return folder + QStringLiteral("/gym_management.db");
}

// N invoice rows as the backend sends them (REAL amount arrives as a number,
// whole amounts as JSON integers).
QJsonArray serverRows(int count, const QString &userId)
{
    QJsonArray rows;
    const QString now = Timestamp::now().toString();
    for (int i = 0; i < count; ++i) {
        const QString stamp = Timestamp::now().toUtc().addMicros(i).toString();
        rows.append(QJsonObject{{"id", newId()},
                                {"user_id", userId},
                                {"member_id", newId()},
                                {"membership_id", newId()},
                                {"product_id", QJsonValue::Null},
                                {"amount", i % 3 ? 25.5 + i % 100 : double(i % 50)},
                                {"status", "paid"},
                                {"payment_method", "cash"},
                                {"description", QStringLiteral("Invoice %1").arg(i)},
                                {"created_at", now},
                                {"updated_at", now},
                                {"is_deleted", 0},
                                {"server_updated_at", stamp}});
    }
    return rows;
}

void record(benchmark::State &state, const char *name, int rows, double seconds)
{
    state.SetIterationTime(seconds);
    state.counters["rows_per_second"] = benchmark::Counter(rows / seconds);
    g_seconds[{name, rows}] = seconds;
}

int rowsOf(const benchmark::State &state)
{
    return g_sizes.at(int(state.range(0)));
}

// The process's resident memory in MiB (Linux; 0 elsewhere).
double residentMb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024;
    }
    return 0;
}

// The rows of serverRows() as the backend sends them: pages of 1,000 as
// compact JSON. Each benchmark reads a page just before it writes it, with
// the clock stopped, as a run reads a page off the network: a client never
// holds more than a batch of parsed rows, and rows parsed long before would
// lie cold all over a heap of a gigabyte at 1,000,000 rows, which slowed
// every side by its own share.
QList<QByteArray> serverPages(int count)
{
    const QJsonArray json = serverRows(count, QStringLiteral("u"));
    QList<QByteArray> pages;
    for (int start = 0; start < count; start += int(SyncService::kDownloadPageSize)) {
        QJsonArray page;
        for (int i = start; i < std::min(count, start + int(SyncService::kDownloadPageSize)); ++i)
            page.append(json.at(i));
        pages.append(QJsonDocument(page).toJson(QJsonDocument::Compact));
    }
    return pages;
}

QJsonArray readPage(const QByteArray &bytes)
{
    return QJsonDocument::fromJson(bytes).array();
}

// A clock that runs only between start() and stop().
class PausedClock
{
public:
    void start() { m_clock.start(); }
    void stop() { m_nanoseconds += m_clock.nsecsElapsed(); }
    double seconds() const { return m_nanoseconds / 1e9; }

private:
    QElapsedTimer m_clock;
    qint64 m_nanoseconds = 0;
};

// The plain insert; with `perPage` it commits after every page of 1,000 rows,
// as the merge once did: the floor that the per-page commits set.
void plainInsert(benchmark::State &state, bool perPage)
{
    const int count = rowsOf(state);
    const QList<QByteArray> pages = serverPages(count);
    const QStringList columns = {"id",         "user_id",    "member_id",      "membership_id", "product_id",
                                 "amount",     "status",     "payment_method", "description",   "created_at",
                                 "updated_at", "is_deleted", "dirty"};
    const QString sql = QStringLiteral("INSERT INTO invoices (") + columns.join(',') +
                        QStringLiteral(") VALUES (?") + QStringLiteral(",?").repeated(columns.size() - 1) +
                        QLatin1Char(')');
    for (auto _ : state) {
        auto connection = SqlConnection::open(freshPath());
        schema::migrate(*connection);
        connection->setLargeCache(true); // as a sync run's download has it
        sqlite3 *db = connection->handle();
        PausedClock clock;
        clock.start();
        sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        sqlite3_stmt *stmt = nullptr;
        sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &stmt, nullptr);
        clock.stop();
        for (const QByteArray &bytes : pages) {
            // The page's rows as values, made while the clock stands.
            QList<QVariantList> rows;
            for (const QJsonValue &value : readPage(bytes)) {
                const QJsonObject o = value.toObject();
                QVariantList row;
                for (const QString &c : columns)
                    row.append(c == QLatin1String("dirty") ? QVariant(qint64(0)) : o.value(c).toVariant());
                rows.append(row);
            }
            clock.start();
            for (const QVariantList &row : std::as_const(rows)) {
                for (int i = 0; i < row.size(); ++i) {
                    const QVariant &v = row.at(i);
                    if (v.isNull())
                        sqlite3_bind_null(stmt, i + 1);
                    else if (v.typeId() == QMetaType::Double)
                        sqlite3_bind_double(stmt, i + 1, v.toDouble());
                    else if (v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Int)
                        sqlite3_bind_int64(stmt, i + 1, v.toLongLong());
                    else {
                        const QString text = v.toString();
                        sqlite3_bind_text16(stmt, i + 1, text.utf16(), int(text.size() * 2),
                                            SQLITE_TRANSIENT);
                    }
                }
                sqlite3_step(stmt);
                sqlite3_reset(stmt);
            }
            if (perPage) {
                sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
                sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
            }
            clock.stop();
        }
        clock.start();
        sqlite3_finalize(stmt);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        clock.stop();
        record(state, perPage ? "PlainInsertPerPage" : "PlainInsert", count, clock.seconds());
    }
}

void PlainInsert(benchmark::State &state)
{
    plainInsert(state, false);
}
void PlainInsertPerPage(benchmark::State &state)
{
    plainInsert(state, true);
}

void Merge(benchmark::State &state)
{
    const int count = rowsOf(state);
    const QList<QByteArray> pages = serverPages(count);
    for (auto _ : state) {
        auto connection = SqlConnection::open(freshPath());
        schema::migrate(*connection);
        connection->setLargeCache(true); // as a sync run's download has it
        const LocalColumns columns = LocalColumns::read(*connection, kTable);
        PausedClock clock;
        DownloadBatch batch;
        const auto mergeBatch = [&] {
            connection->transaction([&](SqlConnection &c) { batch.merge(c, columns, QStringLiteral("u")); });
            batch.clearPages();
        };
        for (const QByteArray &bytes : pages) {
            const QJsonArray page = readPage(bytes);
            clock.start();
            batch.add(page, checkDownloadedPage(page, columns));
            if (batch.isFull())
                mergeBatch();
            clock.stop();
        }
        clock.start();
        if (!batch.isEmpty())
            mergeBatch();
        clock.stop();
        record(state, "Merge", count, clock.seconds());
    }
}

// The merge's own cost beside PlainInsert: every page merged inside one
// transaction, so the commits do not count.
void MergeOneTransaction(benchmark::State &state)
{
    const int count = rowsOf(state);
    const QList<QByteArray> pages = serverPages(count);
    for (auto _ : state) {
        auto connection = SqlConnection::open(freshPath());
        schema::migrate(*connection);
        connection->setLargeCache(true); // as a sync run's download has it
        const LocalColumns columns = LocalColumns::read(*connection, kTable);
        PausedClock clock;
        connection->transaction([&](SqlConnection &c) {
            for (const QByteArray &bytes : pages) {
                const QJsonArray page = readPage(bytes);
                clock.start();
                checkDownloadedPage(page, columns);
                mergeDownloadedRows(c, page, columns);
                clock.stop();
            }
            clock.start();
        });
        clock.stop();
        record(state, "MergeOneTransaction", count, clock.seconds());
    }
}

// A PC of the benchmark: its own database, preferences and backend client.
struct Pc
{
    explicit Pc(const test::DevBackendTestClient::User &user)
        : folder(g_work->filePath(QStringLiteral("pc-%1").arg(++g_files))),
          db(folder + QStringLiteral("/gym_management.db")), cloud(g_backend->url(), g_backend->anonKey())
    {
        SyncSetup setup;
        setup.database = &db;
        setup.cloud = &cloud;
        setup.preferencesFile = folder + QStringLiteral("/preferences.ini");
        setup.photoFolder = folder + QStringLiteral("/photos");
        sync = std::make_unique<SyncService>(setup);
        test::await(cloud.signInWithPassword(user.email, user.password));
        test::await(sync->preferences().setValue(QStringLiteral("userId"), user.id));
        QSettings().setValue(QStringLiteral("userId"), user.id);
        sync->setOnline(true);
    }
    QString folder;
    LocalDatabase db;
    CloudClient cloud;
    std::unique_ptr<SyncService> sync;
};

// How far resident memory rises above where it stood at construction,
// sampled every 20 ms while the event loop runs.
class MemoryRise
{
public:
    MemoryRise() : m_before(residentMb()), m_peak(m_before)
    {
        QObject::connect(&m_sampler, &QTimer::timeout, [this] { m_peak = std::max(m_peak, residentMb()); });
        m_sampler.start(20);
    }
    double megabytes()
    {
        m_peak = std::max(m_peak, residentMb());
        return m_peak - m_before;
    }

private:
    double m_before;
    double m_peak;
    QTimer m_sampler;
};

// Uploads N dirty rows from one PC; the second PC's first run downloads them.
void UploadThenDownload(benchmark::State &state, bool download)
{
    const int count = rowsOf(state);
    for (auto _ : state) {
        const auto user = g_backend->createUser(QStringLiteral("bench"));
        Pc first(user);
        QList<Row> rows;
        for (const QJsonValue &value : serverRows(count, user.id)) {
            QJsonObject o = value.toObject();
            o.remove(QStringLiteral("server_updated_at"));
            o.remove(QStringLiteral("user_id"));
            rows.append(Row::fromVariantMap(o.toVariantMap()));
        }
        TrackedWrites writes(first.db);
        test::await(writes.insertAll(kTable, rows), 3600 * 1000);

        QElapsedTimer clock;
        double uploadSeconds = 0;
        synclog::setObserver([&](const QString &line) {
            if (line == QLatin1String("Starting download of changes...") && uploadSeconds == 0)
                uploadSeconds = clock.nsecsElapsed() / 1e9;
        });
        std::optional<MemoryRise> uploadMemory(std::in_place);
        clock.start();
        test::await(first.sync->run(false), 3600 * 1000);
        synclog::setObserver(nullptr);
        if (!download) {
            record(state, "Upload", count, uploadSeconds);
            state.counters["client_mb"] = uploadMemory->megabytes();
            g_clientMb[{"Upload", count}] = uploadMemory->megabytes();
            continue;
        }
        uploadMemory.reset();
        Pc second(user);
        MemoryRise memory;
        clock.restart();
        test::await(second.sync->run(false), 3600 * 1000);
        record(state, "DownloadAndMerge", count, clock.nsecsElapsed() / 1e9);
        state.counters["client_mb"] = memory.megabytes();
        g_clientMb[{"DownloadAndMerge", count}] = memory.megabytes();
    }
}

void Upload(benchmark::State &state)
{
    UploadThenDownload(state, false);
}
void DownloadAndMerge(benchmark::State &state)
{
    UploadThenDownload(state, true);
}

// The fixture's backend, or one of our own.
std::unique_ptr<QProcess> startBackend()
{
    if (qEnvironmentVariableIsSet("TRELVO_TEST_BACKEND_READY"))
        return nullptr;
    const QString ready = g_work->filePath(QStringLiteral("backend/ready.json"));
    auto process = std::make_unique<QProcess>();
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process->setStandardOutputFile(g_work->filePath(QStringLiteral("backend.log")));
    process->start(QStringLiteral(TRELVO_DEVBACKEND_EXE),
                   {QStringLiteral("--data"), g_work->filePath(QStringLiteral("backend")),
                    QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--ready-file"), ready,
                    QStringLiteral("--enable-admin"), QStringLiteral("--pbkdf2-iterations"),
                    QStringLiteral("1000"), QStringLiteral("--temporary"), QStringLiteral("--exit-with-pid"),
                    QString::number(QCoreApplication::applicationPid())});
    for (int i = 0; i < 1200 && !QFile::exists(ready); ++i)
        QThread::msleep(100);
    qputenv("TRELVO_TEST_BACKEND_READY", ready.toUtf8());
    return process;
}

void summary()
{
    std::printf("\nrows        benchmark            seconds   rows/s    x PlainInsert   growth from the size "
                "before\n");
    for (const char *name : {"PlainInsert", "PlainInsertPerPage", "Merge", "MergeOneTransaction", "Upload",
                             "DownloadAndMerge"}) {
        for (qsizetype i = 0; i < g_sizes.size(); ++i) {
            const int rows = g_sizes.at(i);
            const auto it = g_seconds.find({name, rows});
            if (it == g_seconds.end())
                continue;
            const auto plain = g_seconds.find({"PlainInsert", rows});
            std::printf("%-11d %-20s %8.3f %9.0f %10.2f", rows, name, it->second, rows / it->second,
                        plain != g_seconds.end() ? it->second / plain->second : 0.0);
            if (i > 0) {
                const auto smaller = g_seconds.find({name, g_sizes.at(i - 1)});
                if (smaller != g_seconds.end())
                    std::printf("   %6.2fx for %gx rows", it->second / smaller->second,
                                double(rows) / g_sizes.at(i - 1));
            }
            if (const auto mb = g_clientMb.find({name, rows}); mb != g_clientMb.end())
                std::printf("   client +%.0f MB", mb->second);
            std::printf("\n");
        }
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("TrelvoBench"));
    std::vector<char *> args;
    for (int i = 0; i < argc; ++i) {
        const QByteArray arg(argv[i]);
        if (arg.startsWith("--rows=")) {
            g_sizes.clear();
            for (const QByteArray &part : arg.mid(7).split(','))
                g_sizes.append(part.toInt());
        } else {
            args.push_back(argv[i]);
        }
    }
    for (const auto &[name, run] :
         std::initializer_list<std::pair<const char *, void (*)(benchmark::State &)>>{
             {"PlainInsert", PlainInsert},
             {"PlainInsertPerPage", PlainInsertPerPage},
             {"Merge", Merge},
             {"MergeOneTransaction", MergeOneTransaction},
             {"Upload", Upload},
             {"DownloadAndMerge", DownloadAndMerge}}) {
        auto *bench = benchmark::RegisterBenchmark(name, run);
        for (qsizetype i = 0; i < g_sizes.size(); ++i)
            bench->Arg(i);
        bench->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
    }
    int count = int(args.size());
    benchmark::Initialize(&count, args.data());
    QTemporaryDir work;
    g_work = &work;
    const auto backend = startBackend();
    g_backend = test::DevBackendTestClient::fromEnvironment();
    benchmark::RunSpecifiedBenchmarks();
    summary();
    benchmark::Shutdown();
    g_backend.reset();
    return 0;
}

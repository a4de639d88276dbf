// Backup, restore and the sync status on a big gym:
//   backup    BackupService::createBackupArchive (snapshot, integrity check,
//             every photo, one zip written from the files on disk)
//   restore   RestoreService::check + apply of that archive onto an empty PC
//   status    SyncHealth::refresh: the rows waiting for upload per table
// against the plain tools doing the same work on the same files:
//   backup    sqlite3 ".backup" of the database, then "zip -r" of it and the
//             photo folder
//   restore   "unzip" of the archive, then sqlite3 ".restore" of its database
//   status    the same COUNT(*) statements straight through SQLite
// Each backup and restore runs in a child process of its own, so its peak
// memory (ru_maxrss) is its alone; the plain tools are measured the same way
// (the child waits for them and reads their peak). The backup is measured
// with a fifth and with all of the photos: its peak should not follow the
// archive's size.
//
// Default gym: 100,000 members (200,000 subscriptions with invoices and
// payments, 500,000 check-ins) and 5,000 photos of 100 KB (--members=,
// --photos=, --photo-kb=). --files=DIR keeps the generated gym for the next
// run. Needs sqlite3, zip and unzip on the PATH. Benchmarks report; they
// never fail.

#include "BenchScales.h"
#include "DemoData.h"

#include "data/DataChanges.h"
#include "data/LocalDatabase.h"
#include "settings/backup/BackupService.h"
#include "settings/backup/RestoreService.h"
#include "sync/SyncHealth.h"
#include "sync/SyncService.h"
#include "sync/SyncTables.h"
#include "testsupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <sqlite3.h>
#include <sys/resource.h>

#include <cstdio>
#include <vector>

using namespace trelvo;
using bench::Clock;

namespace {

constexpr int kLongWait = 3'600'000;

long peakKb(int who)
{
    rusage usage{};
    getrusage(who, &usage);
    return usage.ru_maxrss;
}

struct Gym
{
    QString folder;
    QString database() const { return folder + QStringLiteral("/databases/gym_management.db"); }
    QString photoRoot() const { return folder + QStringLiteral("/photos"); }
    QString photos() const { return photoRoot() + QStringLiteral("/members"); }
};

// The generated gym, made once per folder.
Gym makeGym(const QString &folder, int members, int photos, int photoKb)
{
    Gym gym{folder};
    if (QFile::exists(gym.database()))
        return gym;
    std::fprintf(stderr, "generating %d members and %d photos of %d KB...\n", members, photos, photoKb);
    QDir().mkpath(gym.photos());
    bench::DemoOptions options;
    options.sizes.members = members;
    options.sizes.memberships = members * 2;
    options.sizes.attendance = members * 5;
    options.sizes.sales = members;
    options.userId = QStringLiteral("bench-user");
    LocalDatabase db(gym.database());
    auto job = [options](SqlConnection &c) { return bench::writeDemoData(c, options); };
    test::await(db.transaction(std::move(job)), kLongWait);
    // Incompressible bytes, like the JPEG files they stand for.
    QByteArray bytes(photoKb * 1024, Qt::Uninitialized);
    QRandomGenerator random(7);
    const QList<Row> ids = test::await(
        db.rawQuery(QStringLiteral("SELECT id FROM members ORDER BY rowid LIMIT ?"), {photos}), kLongWait);
    for (int i = 0; i < ids.size(); ++i) {
        random.fillRange(reinterpret_cast<quint32 *>(bytes.data()), bytes.size() / 4);
        const QString path = QStringLiteral("%1/%2.jpg").arg(gym.photos()).arg(i);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            qFatal("cannot write %s", qPrintable(path));
        test::await(db.execute(QStringLiteral("UPDATE members SET photo_path = ? WHERE id = ?"),
                               {path, ids.at(i).values().first()}),
                    kLongWait);
    }
    return gym;
}

// ---- the child's side: one job, then "ms peak_kb" on stdout ----

void report(Clock::time_point started, long peak)
{
    std::printf("%.1f %ld\n", bench::micros(Clock::now() - started) / 1000, peak);
}

int runTool(const QString &program, const QStringList &args, const QString &folder = {})
{
    QProcess process;
    process.setWorkingDirectory(folder);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(program, args);
    if (!process.waitForFinished(kLongWait) || process.exitCode() != 0) {
        std::fprintf(stderr, "%s failed: %s\n", qPrintable(program),
                     process.readAllStandardOutput().constData());
        return 1;
    }
    return 0;
}

int childBackup(const QString &database, const QString &out, int keepPhotos)
{
    QString source = database;
    if (keepPhotos >= 0) {
        // A copy whose members beyond the first keepPhotos have no photo.
        source = QFileInfo(out).absoluteDir().filePath(QStringLiteral("fewer-photos.db"));
        QFile::remove(source);
        QFile::copy(database, source);
        LocalDatabase copy(source);
        test::await(copy.execute(QStringLiteral("UPDATE members SET photo_path = NULL WHERE rowid > "
                                                "(SELECT rowid FROM members WHERE photo_path IS NOT NULL "
                                                "ORDER BY rowid LIMIT 1 OFFSET ?)"),
                                 {keepPhotos}),
                    kLongWait);
    }
    LocalDatabase db(source);
    test::await(db.open(), kLongWait);
    // The gym's folder holds databases/ and photos/ side by side.
    const Gym gym{QDir::cleanPath(QFileInfo(database).absolutePath() + QStringLiteral("/.."))};
    BackupService backup(db, QFileInfo(out).absolutePath(), gym.photoRoot());
    const auto started = Clock::now();
    const QString archive = test::await(backup.createBackupArchive(), kLongWait);
    report(started, peakKb(RUSAGE_SELF));
    QFile::remove(out);
    QFile::rename(archive, out);
    return 0;
}

int childRestore(const QString &archive, const QString &folder)
{
    QDir(folder).removeRecursively();
    LocalDatabase db(folder + QStringLiteral("/databases/gym_management.db"));
    SyncService sync(
        SyncSetup{&db, nullptr, folder + QStringLiteral("/prefs.ini"), folder + QStringLiteral("/photos")});
    test::await(sync.preferences().setValue(QStringLiteral("userId"), QStringLiteral("bench-user")));
    RestoreService restore(db, sync, folder + QStringLiteral("/photos"));
    test::await(db.open(), kLongWait);
    const auto started = Clock::now();
    test::await(restore.check(archive), kLongWait);
    test::await(restore.apply(), kLongWait);
    report(started, peakKb(RUSAGE_SELF));
    // The restore starts a run of its own; it ends before the service goes.
    test::await(sync.waitForIdle(), kLongWait);
    return 0;
}

int childPlainBackup(const Gym &gym, const QString &out)
{
    const QString work = QFileInfo(out).absoluteDir().filePath(QStringLiteral("plain-backup"));
    QDir(work).removeRecursively();
    QDir().mkpath(work);
    QFile::remove(out);
    const auto started = Clock::now();
    if (runTool(QStringLiteral("sqlite3"),
                {gym.database(), QStringLiteral(".backup '%1/gym_management.db'").arg(work)}) ||
        runTool(QStringLiteral("zip"),
                {QStringLiteral("-q"), QStringLiteral("-r"), out, QStringLiteral("gym_management.db")},
                work) ||
        runTool(QStringLiteral("zip"),
                {QStringLiteral("-q"), QStringLiteral("-r"), out, QStringLiteral("members")},
                QFileInfo(gym.photos()).absolutePath()))
        return 1;
    report(started, peakKb(RUSAGE_CHILDREN));
    QDir(work).removeRecursively();
    return 0;
}

int childPlainRestore(const QString &archive, const QString &folder)
{
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    const auto started = Clock::now();
    if (runTool(QStringLiteral("unzip"),
                {QStringLiteral("-q"), archive, QStringLiteral("-d"), folder + "/unpacked"}) ||
        runTool(QStringLiteral("sqlite3"),
                {folder + QStringLiteral("/restored.db"),
                 QStringLiteral(".restore '%1/unpacked/gym_management.db'").arg(folder)}))
        return 1;
    report(started, peakKb(RUSAGE_CHILDREN));
    return 0;
}

// ---- the parent's side ----

struct Result
{
    double ms = 0;
    long peakKb = 0;
};

Result inChild(const QStringList &args)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), args);
    if (!child.waitForFinished(kLongWait) || child.exitCode() != 0) {
        std::fprintf(stderr, "the %s run failed\n", qPrintable(args.value(1)));
        return {};
    }
    // The figures are the child's last line; the program may say other things before.
    const QList<QByteArray> parts = child.readAllStandardOutput().trimmed().split('\n').last().split(' ');
    return {parts.value(0).toDouble(), parts.value(1).toLong()};
}

void printPair(const char *what, const Result &ours, const Result &plain)
{
    std::printf("%-34s ours %9.1f ms %7.1f MB peak | plain %9.1f ms %7.1f MB peak | time x%.2f\n", what,
                ours.ms, ours.peakKb / 1024.0, plain.ms, plain.peakKb / 1024.0,
                plain.ms > 0 ? ours.ms / plain.ms : 0);
}

double directStatusMs(const QString &database)
{
    sqlite3 *db = nullptr;
    sqlite3_open_v2(QFile::encodeName(database).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    std::vector<double> runs;
    const QStringList tables = synctables::all();
    for (int round = 0; round < 21; ++round) {
        const auto started = Clock::now();
        for (const QString &table : tables) {
            sqlite3_stmt *stmt = nullptr;
            const QByteArray sql =
                QStringLiteral("SELECT COUNT(*) FROM \"%1\" WHERE dirty = 1").arg(table).toUtf8();
            sqlite3_prepare_v2(db, sql.constData(), -1, &stmt, nullptr);
            sqlite3_step(stmt);
            sqlite3_finalize(stmt);
        }
        runs.push_back(bench::micros(Clock::now() - started) / 1000);
    }
    sqlite3_close(db);
    return bench::median(runs);
}

void measureStatus(const Gym &gym, const QString &work)
{
    // A copy with some changes waiting in three tables.
    const QString path = work + QStringLiteral("/status/databases/gym_management.db");
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile::remove(path);
    QFile::copy(gym.database(), path);
    LocalDatabase db(path);
    test::await(db.open(), kLongWait);
    for (const char *table : {"members", "attendance", "payments"})
        test::await(
            db.execute(
                QStringLiteral("UPDATE %1 SET dirty = 1 WHERE rowid % 500 = 0").arg(QLatin1String(table))),
            kLongWait);
    SyncService sync(SyncSetup{&db, nullptr, work + QStringLiteral("/status/prefs.ini"),
                               work + QStringLiteral("/status/photos")});
    SyncHealth health(sync, DataChanges::instance());
    std::vector<double> runs;
    for (int round = 0; round < 21; ++round) {
        const auto started = Clock::now();
        test::await(health.refresh());
        runs.push_back(bench::micros(Clock::now() - started) / 1000);
    }
    const double direct = directStatusMs(path);
    std::printf("%-34s ours %9.2f ms (%d waiting) | plain COUNT(*)s %6.2f ms | time x%.2f\n", "sync status",
                bench::median(runs), health.pendingChanges(), direct,
                direct > 0 ? bench::median(runs) / direct : 0);
}

int intFlag(const QStringList &args, const QString &name, int fallback)
{
    for (const QString &arg : args)
        if (arg.startsWith(QStringLiteral("--%1=").arg(name)))
            return arg.section(QLatin1Char('='), 1).toInt();
    return fallback;
}

} // namespace

int main(int argc, char **argv)
{
    QList<double> unusedScales;
    QString filesDir;
    bench::takeScaleFlags(argc, argv, unusedScales, filesDir);
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();

    // Child jobs: bench_backup --job <name> <arguments>.
    if (args.value(1) == QLatin1String("--job")) {
        const QString job = args.value(2);
        if (job == QLatin1String("backup"))
            return childBackup(args.value(3), args.value(4), args.value(5).toInt());
        if (job == QLatin1String("restore"))
            return childRestore(args.value(3), args.value(4));
        if (job == QLatin1String("plain-backup"))
            return childPlainBackup(Gym{args.value(3)}, args.value(4));
        if (job == QLatin1String("plain-restore"))
            return childPlainRestore(args.value(3), args.value(4));
        return 2;
    }

    const int members = intFlag(args, QStringLiteral("members"), 100000);
    const int photos = intFlag(args, QStringLiteral("photos"), 5000);
    const int photoKb = intFlag(args, QStringLiteral("photo-kb"), 100);
    QTemporaryDir temporary;
    const QString work = filesDir.isEmpty() ? temporary.path() : filesDir;
    const Gym gym = makeGym(work + QStringLiteral("/gym-%1-%2-%3").arg(members).arg(photos).arg(photoKb),
                            members, photos, photoKb);
    const QString out = work + QStringLiteral("/out");
    QDir().mkpath(out);

    std::printf("gym: %d members, %d photos of %d KB (database %.1f MB)\n", members, photos, photoKb,
                QFileInfo(gym.database()).size() / 1048576.0);
    const QString archive = out + QStringLiteral("/ours.zip");
    const Result few =
        inChild({"--job", "backup", gym.database(), out + "/ours-few.zip", QString::number(photos / 5)});
    const Result backup = inChild({"--job", "backup", gym.database(), archive, "-1"});
    const Result plainBackup = inChild({"--job", "plain-backup", gym.folder, out + "/plain.zip"});
    std::printf("archives: ours %.1f MB, plain %.1f MB\n", QFileInfo(archive).size() / 1048576.0,
                QFileInfo(out + "/plain.zip").size() / 1048576.0);
    printPair("backup (a fifth of the photos)", few, plainBackup);
    printPair("backup (every photo)", backup, plainBackup);
    const Result restore = inChild({"--job", "restore", archive, out + "/restored"});
    const Result plainRestore =
        inChild({"--job", "plain-restore", out + "/plain.zip", out + "/plain-restored"});
    printPair("restore", restore, plainRestore);
    measureStatus(gym, out);
    return 0;
}

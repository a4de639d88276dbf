// Restoring a backup: a backup of one database restored onto another gives
// the same rows and photos (the photo paths pointing at the unpacked files),
// with a safety copy of what was there; every kind of bad archive is refused
// with the current database byte for byte as it was; a restore killed half
// way (in a child process) leaves a database that opens with all its data.

#include "common/AppError.h"
#include "data/LocalDatabase.h"
#include "settings/backup/BackupService.h"
#include "settings/backup/RestoreService.h"
#include "settings/backup/ZipWriter.h"
#include "sync/SyncService.h"
#include "testsupport.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>

using namespace trelvo;

namespace {

// Missing parent folders are made first, so a caller may name a file in a folder that does not
// exist yet. WriteOnly empties an existing file, so nothing of its former content stays behind the
// new bytes.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// A file that cannot be opened reads as empty bytes, so a missing photo shows up as a failed
// comparison with the expected content.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// One PC: a database, its preferences and its photo folder.
struct Pc
{
    // The database, the preferences and the photos all sit below the one folder, so several PCs
    // can live in one process without sharing anything. The database is only opened in the body,
    // and the constructor waits for that, so a test can run SQL straight away.
    explicit Pc(const QString &folder)
        : dir(folder), db(QDir(folder).filePath(QStringLiteral("databases/gym_management.db"))),
          sync(SyncSetup{&db, nullptr, QDir(folder).filePath(QStringLiteral("prefs.ini")),
                         QDir(folder).filePath(QStringLiteral("photos"))}),
          restore(db, sync, QDir(folder).filePath(QStringLiteral("photos")))
    {
        trelvo::test::await(db.open());
    }
    // A restore starts a run of its own; it must end before the service goes.
    ~Pc() { trelvo::test::await(sync.waitForIdle(), 60000); }

    // Gives the first column of each row as text, in the order the query returns them; comparisons
    // of several rows therefore need an ORDER BY. No rows give an empty list.
    QStringList column(const QString &sql)
    {
        QStringList out;
        for (const Row &row : trelvo::test::await(db.rawQuery(sql)))
            out << row.values().value(0).toString();
        return out;
    }
    void exec(const QString &sql, const QVariantList &args = {})
    {
        trelvo::test::await(db.execute(sql, args));
    }
    QByteArray checksum()
    {
        // The file on disk with everything committed in it.
        trelvo::test::await(db.rawQuery(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)")));
        // Only the main database file is hashed. Without the checkpoint above, committed rows
        // could still sit in the write-ahead log and a change to them would go unnoticed.
        return QCryptographicHash::hash(readFile(db.path()), QCryptographicHash::Sha256);
    }

    QString dir;
    // Declared before the two services that are built on it: members are constructed in this order
    // and destroyed in reverse, so the database outlives both.
    LocalDatabase db;
    SyncService sync;
    RestoreService restore;
};

// The child's side of the crash test: restores an archive onto a PC folder and
// ends the process at once, without any clean-up, when the restore logs the
// step named on the command line.
QString g_killAt;
// Differs from the 0 that restoreChild() returns after a complete restore, so the parent can tell
// a death at the wanted step from a run that never reached it.
constexpr int killedExitCode = 86;

// Qt takes a plain function as message handler, which can carry no state of its own; that is why
// the step to die at is a global.
void killOnStep(QtMsgType, const QMessageLogContext &, const QString &message)
{
    fprintf(stderr, "%s\n", qPrintable(message));
    // Every string starts with the empty string, so without the first test an unset step would end
    // the process at its first message. _Exit runs no destructors and no exit handlers, so SQLite
    // gets no chance to close the database or fold in its log.
    if (!g_killAt.isEmpty() && message.startsWith(g_killAt))
        std::_Exit(killedExitCode);
}

int restoreChild(const QString &folder, const QString &archive, const QString &killAt)
{
    qputenv("QT_LOGGING_RULES", "trelvo.restore.info=true");
    g_killAt = killAt;
    // Installed before the PC is built and after the step is set, so no message of the restore can
    // slip past the handler.
    qInstallMessageHandler(killOnStep);
    Pc target(folder);
    // Committed just before, so it is still in the write-ahead log when the
    // process dies.
    target.exec("INSERT INTO members (id, user_id, name) VALUES ('late', 'owner', 'Late')");
    // apply() takes no archive: it works on what check() has accepted, so the order of these two
    // calls is fixed. In the crash test the process ends inside one of them and the return below
    // is not reached.
    trelvo::test::await(target.restore.check(archive));
    trelvo::test::await(target.restore.apply());
    return 0;
}

} // namespace

class RestoreTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString path(const QString &name) const { return QDir(m_dir.path()).filePath(name); }

    // A backup of a gym with two members (one with a photo), a product photo and
    // a staff photo.
    QString makeBackup(const QString &userId = QStringLiteral("owner"))
    {
        // Counts over all tests of the process, giving source-owner-1, source-owner-2 and so on.
        // With a fixed name the second call would open a database that already holds these rows.
        static int made = 0;
        Pc source(path(QStringLiteral("source-%1-%2").arg(userId).arg(++made)));
        // The photos lie outside the source PC's own photo folder and the rows name them by full
        // path. After a restore, a path still pointing here would show that it was not rewritten.
        writeFile(path("pics/omid.jpg"), "omid's face");
        writeFile(path("pics/water.png"), "a bottle");
        writeFile(path("pics/coach.jpg"), "the coach");
        source.exec("INSERT INTO members (id, user_id, name, photo_path, updated_at) VALUES ('m1', ?, "
                    "'Omid', ?, '2026-12-01T10:00:00.000')",
                    {userId, path("pics/omid.jpg")});
        // Sara has no photo_path, so a row without a photo passes through backup and restore too.
        source.exec("INSERT INTO members (id, user_id, name, updated_at) VALUES ('m2', ?, 'Sara', "
                    "'2026-12-02T10:00:00.000')",
                    {userId});
        // The payment has the latest updated_at of the five rows: 3 December, against 1 and 2
        // December for the others. The newest change in the summary is thus only right if it looks
        // beyond the members.
        source.exec("INSERT INTO payments (id, user_id, amount, updated_at) VALUES ('p1', ?, 20, "
                    "'2026-12-03T10:00:00.000')",
                    {userId});
        source.exec("INSERT INTO inventory (id, user_id, product_name, photo_path, updated_at) VALUES ('i1', "
                    "?, 'Water', ?, '2026-12-01T09:00:00.000')",
                    {userId, path("pics/water.png")});
        source.exec(
            "INSERT INTO staff (id, user_id, name, photo_path, updated_at) VALUES ('s1', ?, 'Reza', ?, "
            "'2026-12-01T08:00:00.000')",
            {userId, path("pics/coach.jpg")});
        BackupService backup(source.db, path("tmp"), path("pics"));
        QDir().mkpath(path("tmp"));
        // The wait ends before source goes out of scope, so its database stays open for the whole
        // backup.
        return trelvo::test::await(backup.createBackupArchive());
    }

private slots:
    void restoresRowsAndPhotosWithASafetyCopy()
    {
        const QString archive = makeBackup();
        Pc target(path("target"));
        // The signed-in user has to match the user_id in the backup's rows; otherwise check()
        // refuses the archive as belonging to another account.
        trelvo::test::await(
            target.sync.preferences().setValue(QStringLiteral("userId"), QStringLiteral("owner")));
        // This row tells old data from new: it must still be there after check(), be gone after
        // apply(), and turn up in the safety copy.
        target.exec("INSERT INTO members (id, user_id, name) VALUES ('old', 'owner', 'Before')");

        const restorearchive::Summary summary = trelvo::test::await(target.restore.check(archive));
        QCOMPARE(summary.members, 2);
        QCOMPARE(summary.payments, 1);
        QCOMPARE(summary.checkIns, 0);
        QCOMPARE(summary.newestChange, QStringLiteral("2026-12-03T10:00:00.000"));
        // Checked, not applied.
        QCOMPARE(target.column("SELECT id FROM members"), QStringList{"old"});

        const QString safety = trelvo::test::await(target.restore.apply());
        QCOMPARE(target.column("SELECT id FROM members ORDER BY id"), (QStringList{"m1", "m2"}));
        const QString photo = target.column("SELECT photo_path FROM members WHERE id = 'm1'").value(0);
        // The backup held the path of pics/omid.jpg. Only the folder of the new path is compared,
        // since the restore picks the file name; the content is checked through the path itself.
        QVERIFY2(photo.startsWith(path("target/photos/members/")), qPrintable(photo));
        QCOMPARE(readFile(photo), QByteArray("omid's face"));
        QCOMPARE(readFile(target.column("SELECT photo_path FROM inventory").value(0)),
                 QByteArray("a bottle"));
        const QString coach = target.column("SELECT photo_path FROM staff WHERE id = 's1'").value(0);
        QVERIFY2(coach.startsWith(path("target/photos/staff/")), qPrintable(coach));
        QCOMPARE(readFile(coach), QByteArray("the coach"));
        QVERIFY(
            target.column("SELECT name FROM sqlite_master WHERE name = 'backup_photo_entries'").isEmpty());
        QVERIFY(!QFileInfo::exists(path("target/databases/restore-staging")));

        sqlite3 *db = nullptr;
        // The safety copy is opened with SQLite directly and read-only, so the check neither
        // depends on LocalDatabase nor changes the file.
        QCOMPARE(sqlite3_open_v2(QFile::encodeName(safety).constData(), &db, SQLITE_OPEN_READONLY, nullptr),
                 SQLITE_OK);
        sqlite3_stmt *stmt = nullptr;
        sqlite3_prepare_v2(db, "SELECT name FROM members", -1, &stmt, nullptr);
        QCOMPARE(sqlite3_step(stmt), SQLITE_ROW);
        QCOMPARE(QByteArray(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0))),
                 QByteArray("Before"));
        // The statement goes first: sqlite3_close() refuses to close a connection that still has
        // an unfinalized statement.
        sqlite3_finalize(stmt);
        sqlite3_close(db);
    }

    // killAt is the beginning of a log message, matched by killOnStep() in the child. The expected
    // members depend on the side of the swap: the old data complete before it, the backup's data
    // complete after it, never a mixture.
    void killedHalfWayLosesNothing_data()
    {
        QTest::addColumn<QString>("killAt");
        QTest::addColumn<QStringList>("members");
        QTest::addRow("after the safety copy")
            << "Safety copy of the current data" << QStringList{"late", "old"};
        QTest::addRow("after the swap") << "Database replaced" << QStringList{"m1", "m2"};
    }

    void killedHalfWayLosesNothing()
    {
        QFETCH(QString, killAt);
        QFETCH(QStringList, members);
        const QString archive = makeBackup();
        static int runs = 0;
        // Each data row gets a folder of its own, killed-1 and then killed-2, so the safety copy
        // counted below comes from its own child.
        const QString folder = path(QStringLiteral("killed-%1").arg(++runs));
        {
            // The inner scope closes this PC's database before the child process opens the same
            // folder.
            Pc before(folder);
            trelvo::test::await(
                before.sync.preferences().setValue(QStringLiteral("userId"), QStringLiteral("owner")));
            before.exec("INSERT INTO members (id, user_id, name) VALUES ('old', 'owner', 'Old')");
        }

        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        // Runs this same executable again; main() recognises the flag and goes to restoreChild()
        // instead of the tests.
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--restore-child"), folder, archive, killAt});
        QVERIFY(child.waitForFinished(60000));
        // Ending through _Exit counts as a normal exit. A crash exit would mean that the child
        // died of something else.
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), killedExitCode); // the step was reached and the process died there

        Pc after(folder);
        // SQLite answers with the single row "ok" when it finds no damage, and with a list of
        // problems otherwise.
        QCOMPARE(after.column("PRAGMA integrity_check"), QStringList{"ok"});
        QCOMPARE(after.column("SELECT id FROM members ORDER BY id"), members);
        // The safety copy holds the data as it was, the late write included.
        const QStringList copies =
            QDir(folder + "/databases").entryList({"gym_management.before-restore-*.db"});
        // Counted before the second restore below, which has a safety copy of its own to make.
        QCOMPARE(copies.size(), 1);
        {
            LocalDatabase copy(folder + "/databases/" + copies.first());
            QCOMPARE(trelvo::test::await(
                         copy.rawQuery("SELECT COUNT(*) AS n FROM members WHERE id IN ('old', 'late')"))
                         .value(0)
                         .value(u"n")
                         .toInt(),
                     2);
        }
        // Left-overs of the killed run do not stand in the way of the next one.
        trelvo::test::await(after.restore.check(archive));
        // In the "after the swap" row the members are m1 and m2 already, so there the point is
        // that both calls finish without an exception.
        trelvo::test::await(after.restore.apply());
        QCOMPARE(after.column("SELECT id FROM members ORDER BY id"), (QStringList{"m1", "m2"}));
    }

    // kind is either a keyword that picks a branch in the test or, where no branch knows it, the
    // name of an extra entry for the archive. reason is compared with the whole message, so a
    // refusal on other grounds fails the row.
    void badArchivesChangeNothing_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");
        QTest::addRow("not a zip") << "text"
                                   << "This file is not a backup archive (or it is damaged)";
        QTest::addRow("truncated") << "truncated"
                                   << "This file is not a backup archive (or it is damaged)";
        QTest::addRow("parent folder") << "../evil.db"
                                       << "The archive holds a file that is not part of a backup: ../evil.db";
        // Starts with a folder that a backup does use, so looking at the beginning of the name is
        // not enough: the two ".." steps lead from photos/members back to the top, leaving just x.
        QTest::addRow("parent inside photos")
            << "photos/members/../../x"
            << "The archive holds a file that is not part of a backup: photos/members/../../x";
        QTest::addRow("absolute") << "/etc/passwd"
                                  << "The archive holds a file that is not part of a backup: /etc/passwd";
        QTest::addRow("backslashes")
            << "photos\\members\\a.jpg"
            << "The archive holds a file that is not part of a backup: photos\\members\\a.jpg";
        QTest::addRow("no database") << "nodb"
                                     << "The archive holds no database";
        QTest::addRow("newer version") << "newer"
                                       << "This backup comes from a newer version of the program";
        QTest::addRow("damaged database") << "damaged"
                                          << "The backup's database is damaged";
        QTest::addRow("missing tables") << "tables"
                                        << "The backup's database lacks the table users";
        QTest::addRow("another account") << "account"
                                         << "This backup belongs to another account";
        QTest::addRow("zip bomb") << "bomb"
                                  << "The archive unpacks to far more than its size and was refused";
    }

    // Builds one bad archive, then runs check() and apply() on a fresh PC with one member. The
    // check must fail with the expected reason, apply() must throw as well, and the database and
    // folders must be as before.
    void badArchivesChangeNothing()
    {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        const QString good = makeBackup();
        const QString goodDb = path("good.db");
        {
            // The database inside the good archive, for the variants built on it.
            Pc probe(path("probe"));
            trelvo::test::await(probe.restore.check(good));
            // check() leaves the unpacked database in the staging folder, from where it is taken
            // before probe goes. QFile::copy does not overwrite, so later data rows go on with the
            // good.db that is already there.
            QFile::copy(path("probe/databases/restore-staging/gym_management.db"), goodDb);
        }
        QString archive = path("bad.zip");
        QFile::remove(archive);
        auto zipOf = [&](const QList<zipwriter::Entry> &entries) { zipwriter::write(archive, entries); };
        auto dbVariant = [&](const char *sql) {
            const QString copy = path("variant.db");
            // The former variant has to go first, because QFile::copy refuses to write over an
            // existing file.
            QFile::remove(copy);
            QFile::copy(goodDb, copy);
            // The copy takes over the permissions of its source; the owner needs write access for
            // the SQL below to change it.
            QFile::setPermissions(copy, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
            sqlite3 *db = nullptr;
            sqlite3_open(QFile::encodeName(copy).constData(), &db);
            sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
            // Closing the last connection folds a write-ahead log, if there is one, into the file,
            // so the archive gets the changed database.
            sqlite3_close(db);
            return copy;
        };
        if (kind == "text") {
            writeFile(archive, "just some text, no zip at all");
        } else if (kind == "truncated") {
            // A zip keeps its directory of entries at the end, so the first half of the file lacks
            // it.
            writeFile(archive, readFile(good).left(readFile(good).size() / 2));
        } else if (kind == "nodb") {
            writeFile(path("x.jpg"), "x");
            zipOf({{"photos/members/x.jpg", path("x.jpg")}});
        } else if (kind == "newer") {
            zipOf({{"gym_management.db", dbVariant("PRAGMA user_version = 99")}});
        } else if (kind == "tables") {
            zipOf({{"gym_management.db", dbVariant("DROP TABLE users")}});
        } else if (kind == "account") {
            // Only the members change hands; payments, inventory and staff still name the old
            // user. Foreign rows in one table must be enough for a refusal.
            zipOf({{"gym_management.db", dbVariant("UPDATE members SET user_id = 'someone-else'")}});
        } else if (kind == "damaged") {
            // The damage starts at byte 4196 and hits each seventh byte from there: 4196, 4203,
            // 4210. The header still says SQLite, so the refusal has to come from looking at the
            // content.
            QByteArray bytes = readFile(goodDb);
            // Scribble over the pages after the first, keeping the header.
            for (qsizetype i = 4096 + 100; i < bytes.size(); i += 7)
                bytes[i] = char(0x5A);
            writeFile(path("damaged.db"), bytes);
            zipOf({{"gym_management.db", path("damaged.db")}});
        } else if (kind == "bomb") {
            // 40 << 20 is 41,943,040 bytes of zeros, which compress to a tiny fraction. They are
            // no database either, so the expected reason also shows that the size is judged before
            // the content.
            writeFile(path("zeros.db"), QByteArray(40 << 20, '\0'));
            zipOf({{"gym_management.db", path("zeros.db")}});
        } else {
            writeFile(path("evil"), "evil");
            // The good database goes in along with the bad name, so the name is the only ground
            // for refusing the archive.
            zipOf({{"gym_management.db", goodDb}, {kind, path("evil")}});
        }

        static int targets = 0;
        Pc target(path(QStringLiteral("target-%1").arg(++targets)));
        trelvo::test::await(
            target.sync.preferences().setValue(QStringLiteral("userId"), QStringLiteral("owner")));
        target.exec("INSERT INTO members (id, user_id, name) VALUES ('keep', 'owner', 'Kept')");
        const QByteArray before = target.checksum();
        QString error;
        // If check() accepts the archive, error stays empty and the comparison below fails with
        // the expected reason in its output.
        try {
            trelvo::test::await(target.restore.check(archive));
        } catch (const AppError &e) {
            error = e.message();
        }
        QCOMPARE(error, reason);
        // A refused check leaves nothing to apply, so going on regardless must throw and not
        // restore a part.
        QVERIFY_THROWS_EXCEPTION(AppError, trelvo::test::await(target.restore.apply()));
        QCOMPARE(target.checksum(), before);
        QCOMPARE(target.column("SELECT id FROM members"), QStringList{"keep"});
        QVERIFY(!QFileInfo::exists(target.dir + "/databases/restore-staging"));
        // Building a PC does not make its photo folder, so its absence shows that no photo was
        // unpacked into it.
        QVERIFY(!QFileInfo::exists(target.dir + "/photos"));
    }
};

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // The five arguments are the program, the flag, the folder, the archive and the step. Any
    // other command line goes on to Qt Test with its usual options.
    if (args.size() == 5 && args.at(1) == QLatin1String("--restore-child"))
        return restoreChild(args.at(2), args.at(3), args.at(4));
    RestoreTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_restore.moc"

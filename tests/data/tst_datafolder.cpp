// The data folder: which folder the program uses, the one-time move of an
// earlier release's database into it, its lock, and the folders it refuses.
// Real SQLite files in temporary folders, opened through LocalDatabase.

#include "data/DataFolder.h"
#include "data/Schema.h"
#include "datatest.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>

using namespace trelvo;
using namespace trelvo::test;
using datafolder::FolderError;

namespace {

// A database at version 7 holding `members` rows, written so that they sit
// in the write-ahead log only: the writer never checkpoints, and the files
// are copied while it is still open, as a crash would leave them.
void writeWithUnmergedLog(const QString &scratch, const QString &target, int members)
{
    const QString source = QDir(scratch).filePath(QStringLiteral("writer.db"));
    auto writer = SqlConnection::open(source);
    writer->execute(QStringLiteral("PRAGMA wal_autocheckpoint = 0"));
    writer->transaction([](SqlConnection &c) {
        for (const QString &sql : schema::createStatements())
            c.execute(sql);
        c.execute(QStringLiteral("PRAGMA user_version = 7"));
    });
    for (int i = 0; i < members; ++i)
        writer->insert(QStringLiteral("members"),
                       {{"id", QStringLiteral("m%1").arg(i)}, {"name", "Sara Ahmadi"}});
    QDir().mkpath(QFileInfo(target).absolutePath());
    QVERIFY(QFile::copy(source, target));
    QVERIFY(QFile::copy(source + "-wal", target + "-wal"));
    QVERIFY(QFileInfo(target + "-wal").size() > 0);
}

// A whole, checkpointed database with `members` rows and the given version.
void writeDatabase(const QString &path, int members, int version = 7)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    {
        auto c = SqlConnection::open(path);
        for (const QString &sql : schema::createStatements())
            c->execute(sql);
        for (int i = 0; i < members; ++i)
            c->insert(QStringLiteral("members"),
                      {{"id", QStringLiteral("e%1").arg(i)}, {"name", "Omid Karimi"}});
        c->execute(QStringLiteral("PRAGMA user_version = %1").arg(version));
        c->execute(QStringLiteral("PRAGMA journal_mode = DELETE"));
    }
}

// A database whose table pages are overwritten past the header page.
void writeDamaged(const QString &path)
{
    writeDatabase(path, 200);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    const qint64 size = file.size();
    file.seek(size / 2);
    file.write(QByteArray(int(size / 4), '\x5a'));
}

qint64 membersIn(const QString &path)
{
    return scalar(path, QStringLiteral("SELECT count(*) FROM members")).toLongLong();
}

} // namespace

class DataFolderTest : public QObject
{
    Q_OBJECT

private:
    std::optional<QTemporaryDir> m_dir;

    QString path(const QString &name) const { return m_dir->filePath(name); }

private slots:
    void init()
    {
        m_dir.emplace();
        qunsetenv(datafolder::environmentVariable);
    }
    void cleanup()
    {
        datafolder::setLocation({});
        qunsetenv(datafolder::environmentVariable);
    }

    // --data-dir wins over the environment, which wins over the user's
    // application data folder; none depends on the working directory.
    void location_data()
    {
        QTest::addColumn<QString>("option");
        QTest::addColumn<QString>("environment");
        QTest::addColumn<QString>("expected");
        QTest::addRow("default") << ""
                                 << ""
                                 << "standard";
        QTest::addRow("environment") << ""
                                     << "/srv/gym data"
                                     << "/srv/gym data";
        QTest::addRow("option over environment") << "/opt/portable/data"
                                                 << "/srv/gym"
                                                 << "/opt/portable/data";
        QTest::addRow("non-Latin letters, cleaned") << ""
                                                    << "/srv/داده‌های باشگاه/./Gym Data/"
                                                    << "/srv/داده‌های باشگاه/Gym Data";
    }
    void location()
    {
        QFETCH(QString, option);
        QFETCH(QString, environment);
        QFETCH(QString, expected);
        if (expected == QLatin1String("standard"))
            expected = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
        if (!environment.isEmpty())
            qputenv(datafolder::environmentVariable, environment.toUtf8());
        datafolder::setLocation(option);
        const QString before = QDir::currentPath();
        QDir::setCurrent(m_dir->path());
        const QString found = datafolder::location();
        QDir::setCurrent(before);
        QCOMPARE(found, expected);
        QCOMPARE(datafolder::databasePath(), expected + "/gym_management.db");
    }

    // The first open in the data folder brings over the database an earlier
    // release kept under its working directory, once, through SQLite.
    void earlierDatabase_data()
    {
        QTest::addColumn<QString>("earlier");   // none, logged, damaged, garbage, newer
        QTest::addColumn<bool>("targetExists"); // the data folder already holds a database
        QTest::addColumn<QString>("failure");   // "" or the FolderError reason
        QTest::addColumn<qint64>("members");    // in the data folder's database after the open
        QTest::addRow("nothing to move") << "none" << false << "" << 0LL;
        QTest::addRow("moved with its unmerged log") << "logged" << false << "" << 25LL;
        QTest::addRow("damaged pages") << "damaged" << false << "earlierUnusable" << -1LL;
        QTest::addRow("not a database") << "garbage" << false << "earlierUnusable" << -1LL;
        QTest::addRow("newer schema") << "newer" << false << "earlierTooNew" << -1LL;
        QTest::addRow("data folder already has one") << "logged" << true << "" << 3LL;
        QTest::addRow("damaged one ignored") << "damaged" << true << "" << 3LL;
    }
    void earlierDatabase()
    {
        QFETCH(QString, earlier);
        QFETCH(bool, targetExists);
        QFETCH(QString, failure);
        QFETCH(qint64, members);
        const QString old = path("work/databases/gym_management.db");
        const QString target = path("data folder/gym_management.db");
        QDir().mkpath(path("scratch"));
        if (earlier == QLatin1String("logged")) {
            writeWithUnmergedLog(path("scratch"), old, 25);
            // The main file alone does not hold the rows: they come from the log.
            QVERIFY(QFile::copy(old, path("scratch/main-only.db")));
            QCOMPARE(scalar(path("scratch/main-only.db"), "SELECT count(*) FROM sqlite_master").toLongLong(),
                     0LL);
        } else if (earlier == QLatin1String("damaged")) {
            writeDamaged(old);
        } else if (earlier == QLatin1String("garbage")) {
            QDir().mkpath(QFileInfo(old).absolutePath());
            QFile file(old);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(QByteArray(8192, 'x'));
        } else if (earlier == QLatin1String("newer")) {
            writeDatabase(old, 4, schema::currentVersion + 1);
        }
        if (targetExists)
            writeDatabase(target, 3);
        const QByteArray oldBytes = fileBytes(old);
        const QByteArray oldLog = fileBytes(old + "-wal");
        const QByteArray targetBytes = fileBytes(target);

        QString reason;
        {
            LocalDatabase db(target, {true, old});
            try {
                await(db.open());
            } catch (const FolderError &e) {
                reason = FolderError::reasonName(e.reason());
                QCOMPARE(e.place(), old);
            }
        }
        QCOMPARE(reason, failure);
        // The earlier file is never changed, nor removed.
        QCOMPARE(fileBytes(old), oldBytes);
        QCOMPARE(fileBytes(old + "-wal"), oldLog);
        // Nothing half-made is left beside the target.
        QVERIFY(!QFileInfo::exists(target + ".moving"));
        if (failure.isEmpty()) {
            QCOMPARE(membersIn(target), members);
            QCOMPARE(scalar(target, "PRAGMA user_version").toInt(), schema::currentVersion);
            QCOMPARE(scalar(target, "PRAGMA integrity_check").toString(), QStringLiteral("ok"));
        } else if (targetExists) {
            QCOMPARE(fileBytes(target), targetBytes);
        } else {
            QVERIFY(!QFileInfo::exists(target));
        }
    }

    // The move happens once: the copy in the data folder is the database
    // from then on, and later writes go to it only.
    void movedOnlyOnce()
    {
        const QString old = path("work/databases/gym_management.db");
        const QString target = path("data/gym_management.db");
        writeDatabase(old, 2);
        {
            LocalDatabase db(target, {true, old});
            await(db.insert("members", {{"id", "new"}, {"name", "Lina"}}));
        }
        writeDatabase(path("other/gym_management.db"), 9);
        QVERIFY(QFile::remove(old));
        QVERIFY(QFile::copy(path("other/gym_management.db"), old));
        LocalDatabase again(target, {true, old});
        const auto rows = await(again.rawQuery("SELECT count(*) AS n FROM members"));
        QCOMPARE(rows.first().value(u"n").toLongLong(), 3LL);
        QCOMPARE(membersIn(old), 9LL);
    }

    // A second copy of the program on the same folder is refused while the
    // first runs, and gets in once it has gone.
    void secondCopyOnSameFolder()
    {
        const QString folder = path("shared");
        auto first = std::make_unique<LocalDatabase>(folder + "/gym_management.db",
                                                     LocalDatabase::FolderSetup{true, {}});
        await(first->open());
        LocalDatabase second(folder + "/gym_management.db", {true, {}});
        try {
            await(second.open());
            QFAIL("the second copy opened a folder in use");
        } catch (const FolderError &e) {
            QCOMPARE(e.reason(), FolderError::Reason::InUse);
            QCOMPARE(e.place(), folder);
        }
        // Closing the file for a restore keeps the folder held.
        const QString replacement = folder + "/replacement.db";
        writeDatabase(replacement, 1);
        await(first->replaceFile(replacement));
        QVERIFY_THROWS_EXCEPTION(FolderError, await(second.open()));
        first.reset();
        await(second.open());
        QVERIFY(second.isOpen());
        QCOMPARE(membersIn(folder + "/gym_management.db"), 1LL);
    }

    // Folders that cannot hold the data give the reason, not an empty gym.
    void unusableFolder_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QString>("place");
        QTest::addRow("under a file") << "a file/data"
                                      << "unwritable"
                                      << "a file/data";
        QTest::addRow("database is a folder") << "taken"
                                              << "unwritable"
                                              << "taken/gym_management.db";
    }
    void unusableFolder()
    {
        QFETCH(QString, folder);
        QFETCH(QString, failure);
        QFETCH(QString, place);
        QFile file(path("a file"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        QDir().mkpath(path("taken/gym_management.db"));
        LocalDatabase db(path(folder) + "/gym_management.db", {true, {}});
        try {
            await(db.open());
            QFAIL("opened a database that cannot be written");
        } catch (const FolderError &e) {
            QCOMPARE(FolderError::reasonName(e.reason()), failure);
            QCOMPARE(e.place(), path(place));
        }
    }

    // Spaces and non-Latin letters in the folder name: the file is made there.
    void nonLatinFolder()
    {
        const QString folder = path("داده‌های باشگاه/Gym Data ۱");
        LocalDatabase db(folder + "/gym_management.db", {true, {}});
        await(db.insert("members", {{"id", "a"}, {"name", "Zahra"}}));
        QVERIFY(QFileInfo(folder + "/gym_management.db").isFile());
        QVERIFY(QFileInfo(folder + "/trelvo.lock").isFile());
    }
};

QTEST_GUILESS_MAIN(DataFolderTest)
#include "tst_datafolder.moc"

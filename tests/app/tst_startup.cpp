// The program as a user starts it: from any working directory it keeps the
// gym's data in the same folder, brings an earlier release's database there,
// refuses a second copy on that folder, and says why when it cannot start.
// The real executable runs offscreen with --quit-after-start.

#include "app/Startup.h"
#include "app/StartupState.h"
#include "data/LocalDatabase.h"
#include "data/Schema.h"
#include "data/SqlConnection.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

using namespace trelvo;
using namespace trelvo::test;

namespace {

struct Run
{
    int exitCode = -1;
    QString log;
};

void writeDatabase(const QString &path, int members)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    auto c = SqlConnection::open(path);
    for (const QString &sql : schema::createStatements())
        c->execute(sql);
    c->execute(QStringLiteral("PRAGMA user_version = 7"));
    for (int i = 0; i < members; ++i)
        c->insert(QStringLiteral("members"), {{"id", QStringLiteral("m%1").arg(i)}, {"name", "Sara Ahmadi"}});
}

qint64 membersIn(const QString &path)
{
    auto c = SqlConnection::open(path);
    return c->rawQuery(QStringLiteral("SELECT count(*) AS n FROM members")).first().value(u"n").toLongLong();
}

} // namespace

class StartupTest : public QObject
{
    Q_OBJECT

private:
    std::optional<QTemporaryDir> m_dir;

    QString path(const QString &name) const { return m_dir->filePath(name); }

    // A user of their own: home, preferences and data under the test folder.
    QProcessEnvironment environment(const QString &dataDir = {}) const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", path("home"));
        env.insert("XDG_CONFIG_HOME", path("home/.config"));
        env.remove("XDG_DATA_HOME");
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.remove("TRELVO_DATA_DIR");
        if (!dataDir.isEmpty())
            env.insert("TRELVO_DATA_DIR", dataDir);
        return env;
    }

    QString userDataFolder() const { return path("home/.local/share/Trelvo/Trelvo"); }

    static void start(QProcess &process, const QString &workDir, const QStringList &args,
                      const QProcessEnvironment &env)
    {
        QDir().mkpath(workDir);
        process.setProgram(QStringLiteral(TRELVO_EXE));
        process.setArguments(args);
        process.setWorkingDirectory(workDir);
        process.setProcessEnvironment(env);
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start();
    }

    Run run(const QString &workDir, QStringList args, const QProcessEnvironment &env)
    {
        QProcess process;
        start(process, workDir, args << QStringLiteral("--quit-after-start"), env);
        if (!process.waitForFinished(90000))
            process.kill();
        process.waitForFinished();
        return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
                QString::fromLocal8Bit(process.readAll())};
    }

private slots:
    void init() { m_dir.emplace(); }

    // Started from another folder (a shortcut's "Start in", a terminal
    // elsewhere) the program opens the same database; the one an earlier
    // release kept under its working directory is brought over once.
    void sameDatabaseFromAnyFolder()
    {
        writeDatabase(path("desk/databases/gym_management.db"), 2);
        const QString database = userDataFolder() + "/gym_management.db";

        const Run first = run(path("desk"), {}, environment());
        QVERIFY2(first.exitCode == 0, qPrintable(first.log));
        QVERIFY2(first.log.contains("database ready at " + database), qPrintable(first.log));
        QVERIFY2(first.log.contains("moved the database from"), qPrintable(first.log));
        QVERIFY2(first.log.contains("showing loginScreen"), qPrintable(first.log));

        const Run second = run(path("elsewhere"), {}, environment());
        QVERIFY2(second.exitCode == 0, qPrintable(second.log));
        QVERIFY2(second.log.contains("database ready at " + database), qPrintable(second.log));
        QVERIFY(!QFileInfo::exists(path("elsewhere/databases")));
        QCOMPARE(membersIn(database), 2LL);
        // The earlier file stays where it was.
        QVERIFY(QFileInfo(path("desk/databases/gym_management.db")).isFile());
    }

    // What decides the folder, and the folders and files it refuses.
    void outcome_data()
    {
        QTest::addColumn<QString>("variable"); // TRELVO_DATA_DIR, under the test folder
        QTest::addColumn<QString>("option");   // --data-dir, under the test folder
        QTest::addColumn<QString>("earlier");  // "", or "damaged" databases/ in the working folder
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("said");
        QTest::addColumn<QString>("databaseIn"); // "" when none may be made anywhere
        QTest::addRow("spaces and non-Latin letters") << "داده‌های باشگاه/Gym Data"
                                                      << ""
                                                      << "" << 0 << "showing loginScreen"
                                                      << "داده‌های باشگاه/Gym Data";
        QTest::addRow("--data-dir over the variable") << "from variable"
                                                      << "from option"
                                                      << "" << 0 << "showing loginScreen"
                                                      << "from option";
        QTest::addRow("folder under a file") << "a file/data"
                                             << ""
                                             << "" << 3 << "cannot write to its data folder"
                                             << "";
        QTest::addRow("earlier database damaged") << "data"
                                                  << ""
                                                  << "damaged" << 3 << "cannot be moved to the data folder"
                                                  << "";
    }
    void outcome()
    {
        QFETCH(QString, variable);
        QFETCH(QString, option);
        QFETCH(QString, earlier);
        QFETCH(int, exitCode);
        QFETCH(QString, said);
        QFETCH(QString, databaseIn);
        QFile file(path("a file"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        if (earlier == QLatin1String("damaged")) {
            QDir().mkpath(path("desk/databases"));
            QFile damaged(path("desk/databases/gym_management.db"));
            QVERIFY(damaged.open(QIODevice::WriteOnly));
            damaged.write(QByteArray("SQLite format 3") + QByteArray(4096, '\x01'));
        }
        QStringList args;
        if (!option.isEmpty())
            args << "--data-dir" << path(option);
        const Run result = run(path("desk"), args, environment(path(variable)));
        QVERIFY2(result.exitCode == exitCode, qPrintable(result.log));
        QVERIFY2(result.log.contains(said), qPrintable(result.log));
        for (const QString &folder : {variable, option, QStringLiteral("desk")}) {
            if (folder.isEmpty())
                continue;
            QCOMPARE(QFileInfo::exists(path(folder) + "/gym_management.db"), folder == databaseIn);
        }
        QVERIFY(!QFileInfo::exists(userDataFolder()));
    }

    // The root waits for the stored sign-in flag, so a signed-in start goes
    // straight to the main layout.
    void signedInStartShowsTheMainLayout()
    {
        {
            QSettings preferences(path("home/.config/Trelvo/Trelvo.conf"), QSettings::IniFormat);
            preferences.setValue("isLoggedIn", true);
            preferences.setValue("userId", "owner-1");
        }
        const Run result = run(path("desk"), {}, environment(path("data")));
        QVERIFY2(result.exitCode == 0, qPrintable(result.log));
        QVERIFY2(result.log.contains("showing mainLayout"), qPrintable(result.log));
    }

    // A second copy on the same data folder says so and quits; once the
    // first is gone (even killed, leaving its lock file) the folder is free.
    void secondCopyIsRefused()
    {
        const QProcessEnvironment env = environment(path("shared data"));
        QProcess first;
        start(first, path("desk"), {}, env);
        QString firstLog;
        QTRY_VERIFY_WITH_TIMEOUT(
            (firstLog += QString::fromLocal8Bit(first.readAll())).contains("database ready at"), 60000);

        const Run second = run(path("other desk"), {}, env);
        QCOMPARE(second.exitCode, 3);
        QVERIFY2(second.log.contains("already running with the data folder " + path("shared data")),
                 qPrintable(second.log));

        first.kill();
        first.waitForFinished();
        QVERIFY(QFileInfo::exists(path("shared data/trelvo.lock")));
        const Run third = run(path("other desk"), {}, env);
        QVERIFY2(third.exitCode == 0, qPrintable(third.log));
    }

    // In the window: the reason covers the screens, with a way out.
    void problemCoversTheWindow()
    {
        QFile file(path("a file"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        LocalDatabase database(path("a file/data/gym_management.db"), {true, {}});
        await(StartupState::instance().openDatabase(database));
        QCOMPARE(StartupState::instance().problem(), QStringLiteral("unwritable"));

        QQmlApplicationEngine engine;
        QVERIFY(loadRoot(engine));
        QObject *root = engine.rootObjects().first();
        auto *cover = root->findChild<QQuickItem *>("startupProblem");
        QVERIFY(cover);
        QVERIFY(cover->isVisible());
        auto *text = root->findChild<QQuickItem *>("startupProblemText");
        QVERIFY(text);
        QVERIFY2(text->property("text").toString().contains(path("a file/data")),
                 qPrintable(text->property("text").toString()));
        QVERIFY(root->findChild<QQuickItem *>("startupProblemQuit"));
    }
};

QTEST_MAIN(StartupTest)
#include "tst_startup.moc"

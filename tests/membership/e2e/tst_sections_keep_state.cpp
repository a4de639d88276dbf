// Leaving a membership section and coming back: the screen is rebuilt, but
// its list lives in the application's state container, so the same loaded
// rows show again without a new read; "Refresh" reads again. One case per
// section, against a real database file and the real screens.

#include "../members/membertest.h"
#include "../subscriptions/quickscene.h"
#include "app/Startup.h"
#include "data/DataFolder.h"

#include <QApplication>
#include <QDir>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(TrelvoPlugin)

using namespace trelvo;
using namespace trelvo::test;

namespace {

void insert(const QString &table, const QList<Row> &rows)
{
    auto job = [table, rows](SqlConnection &c) {
        for (const Row &row : rows)
            c.insert(table, row);
    };
    await(LocalDatabase::instance().transaction(std::move(job)));
}

// A row written on another PC while the section was closed (no change signal).
void addElsewhere(const QString &section)
{
    if (section == QLatin1String("members"))
        insert(QStringLiteral("members"),
               {memberRow(QStringLiteral("m9"), QStringLiteral("Farid Noori"), daysFromNow(0))});
    else if (section == QLatin1String("plans"))
        insert(QStringLiteral("plans"), {planRow(QStringLiteral("p9"), QStringLiteral("Night Owl"))});
    else if (section == QLatin1String("lockers"))
        insert(QStringLiteral("lockers"),
               {lockerRow(QStringLiteral("l9"), QStringLiteral("B-09"), QVariant(), daysFromNow(0))});
    else
        insert(QStringLiteral("memberships"),
               {membershipRow(QStringLiteral("s9"), QStringLiteral("m2"), QStringLiteral("p1"),
                              QStringLiteral("active"), daysFromNow(25))});
}

} // namespace

class SectionsKeepStateTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_home;

private slots:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        QuickScene::outputDir();
        QDir::setCurrent(m_home.path()); // the program's database file goes here
        datafolder::setLocation(m_home.path());
        signIn();
        QuickScene::setLanguage(QStringLiteral("en"));
        insert(QStringLiteral("members"), {memberRow(QStringLiteral("m1"), QStringLiteral("Sara Ahmadi")),
                                           memberRow(QStringLiteral("m2"), QStringLiteral("کریم نوری"))});
        insert(QStringLiteral("plans"), {planRow(QStringLiteral("p1"), QStringLiteral("Gold Monthly"))});
        insert(QStringLiteral("memberships"),
               {membershipRow(QStringLiteral("s1"), QStringLiteral("m1"), QStringLiteral("p1"),
                              QStringLiteral("active"), daysFromNow(20))});
        insert(QStringLiteral("lockers"),
               {lockerRow(QStringLiteral("l1"), QStringLiteral("A-01"), QStringLiteral("m1"))});
    }

    void comingBackShowsTheHeldRows_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QString>("card"); // one visible item of this name per row
        QTest::addColumn<int>("rows");
        QTest::addRow("members") << "MembersScreen"
                                 << "memberName" << 2;
        QTest::addRow("plans") << "PlansScreen"
                               << "planCard" << 1;
        QTest::addRow("lockers") << "LockersScreen"
                                 << "lockerName" << 1;
        QTest::addRow("subscriptions") << "SubscriptionsScreen"
                                       << "subscriptionBand" << 1;
    }
    void comingBackShowsTheHeldRows()
    {
        QFETCH(QString, screen);
        QFETCH(QString, card);
        QFETCH(int, rows);
        QuickScene scene;
        QVERIFY(scene.load(QStringLiteral(R"(
            property bool shown: true
            Loader { anchors.fill: parent; active: window.shown; sourceComponent: Component { %1 {} } }
        )")
                               .arg(screen)));
        QTRY_COMPARE(scene.all(card).size(), rows);

        scene.window()->setProperty("shown", false);
        QTRY_VERIFY(scene.all(card).isEmpty());
        addElsewhere(QString::fromLatin1(QTest::currentDataTag()));
        scene.window()->setProperty("shown", true);
        QTRY_COMPARE(scene.all(card).size(), rows);
        QTest::qWait(300); // a read, had one started, would have answered by now
        QCOMPARE(scene.all(card).size(), rows);
        scene.snapshot(QStringLiteral("back-to-") + QString::fromLatin1(QTest::currentDataTag()));

        scene.click(scene.item(QStringLiteral("refreshButton")));
        QTRY_COMPARE(scene.all(card).size(), rows + 1);
    }

    // In the main layout only the shown section is built: leaving one frees
    // its items, and coming back shows its held rows again.
    void leavingASectionFreesIt()
    {
        QuickScene main;
        QVERIFY(main.load(QStringLiteral("MainLayout { anchors.fill: parent }"), {1400, 900}));
        const QList<int> home{0};
        QTRY_COMPARE(builtSections(main), home);
        QQuickItem *tabs = main.item(QStringLiteral("sectionTabs"));
        tabs->setProperty("currentIndex", 1);
        QTRY_VERIFY(!main.all(QStringLiteral("memberName")).isEmpty());
        const qsizetype rows = main.all(QStringLiteral("memberName")).size();
        const QList<int> members{1};
        QTRY_COMPARE(builtSections(main), members);

        tabs->setProperty("currentIndex", 4);
        QTRY_VERIFY(main.tryItem(QStringLiteral("plansScreen")));
        const QList<int> plans{4};
        QTRY_COMPARE(builtSections(main), plans);

        tabs->setProperty("currentIndex", 1);
        QTRY_COMPARE(main.all(QStringLiteral("memberName")).size(), rows);
        QTRY_COMPARE(builtSections(main), members);
    }

private:
    // The tabs whose section is built, shown or not.
    static QList<int> builtSections(const QuickScene &scene)
    {
        QList<int> built;
        for (QQuickItem *loader : scene.item(QStringLiteral("sectionStack"))->childItems()) {
            if (loader->property("index").isValid() && loader->property("item").value<QObject *>())
                built << loader->property("index").toInt();
        }
        return built;
    }
};

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    trelvo::prepareApplication(app);
    SectionsKeepStateTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_sections_keep_state.moc"

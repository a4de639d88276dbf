// The dashboard and the attendance log driven through real Qt Quick over a
// real database: the figures, one chart's series, the recent check-ins, a
// currency and a language change without computing again; the log's cards,
// paging, member filter and Refresh. Renders of both screens, empty and
// filled, in English and Persian at 500, 900 and 1400 pixels, are left in
// the test's folder.

#include "../../membership/subscriptions/membershipfixture.h"
#include "../../membership/subscriptions/quickscene.h"
#include "app/Startup.h"
#include "data/DataFolder.h"
#include "data/LocalDatabase.h"
#include "data/TrackedWrites.h"
#include "reports/attendance/AttendanceLogState.h"
#include "reports/dashboard/DashboardState.h"
#include "settings/CurrencyController.h"

#include <QApplication>
#include <QDir>
#include <QPointer>
#include <QSet>
#include <QSignalSpy>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(TrelvoPlugin)

using namespace trelvo;
using namespace trelvo::test;

namespace {

DashboardState *dashboard()
{
    return DashboardState::create(nullptr, nullptr);
}

AttendanceLogState *attendance()
{
    return AttendanceLogState::create(nullptr, nullptr);
}

Row paymentRow(const QString &id, double amount, const QString &created)
{
    return Row{
        {"id", id}, {"amount", amount}, {"status", "completed"}, {"created_at", created}, {"is_deleted", 0}};
}

Row checkInRow(const QString &id, const QString &memberId, const QString &when)
{
    return Row{
        {"id", id}, {"member_id", memberId}, {"check_in", when}, {"created_at", when}, {"is_deleted", 0}};
}

// A moment of today already gone (part 0..1 back towards midnight), so the
// check-ins count as today's whatever the hour the test runs at.
QString earlierToday(double part)
{
    const QDateTime now = QDateTime::currentDateTime();
    const qint64 gone = QDateTime(now.date(), QTime(0, 0)).msecsTo(now);
    return days(-part * double(gone) / 86'400'000.0);
}

} // namespace

class ReportsScreensTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QuickScene m_scene;

    QString cardValue(const QString &key) const
    {
        QQuickItem *card = m_scene.item("statCard_" + key);
        return card->findChild<QQuickItem *>("statValue")->property("text").toString();
    }
    QString badge(const QString &key) const
    {
        QQuickItem *card = m_scene.item("statCard_" + key);
        QQuickItem *b = card->findChild<QQuickItem *>("changeBadge");
        return b->property("text").toString() + (b->property("rising").toBool() ? "↑" : "↓");
    }
    // The revenue line as drawn; empty when the chart was never built (it
    // is built after the first frame).
    QVariantList revenuePoints() const
    {
        QVariantList drawn;
        QTest::qWaitFor([&] {
            QVariant points;
            QMetaObject::invokeMethod(m_scene.item("revenueChartView"), "points",
                                      Q_RETURN_ARG(QVariant, points));
            drawn = points.toList();
            return !drawn.isEmpty();
        });
        return drawn;
    }
    void shots(const QString &name)
    {
        for (const QString &language : {QStringLiteral("en"), QStringLiteral("fa")}) {
            QuickScene::setLanguage(language);
            for (int width : {500, 900, 1400}) {
                m_scene.resize(width, 900);
                QTest::qWait(150);
                m_scene.snapshot(QStringLiteral("%1-%2-%3").arg(name, language).arg(width));
                // The dashboard's lower half: the week's bars and the recent check-ins.
                if (QQuickItem *flick = m_scene.tryItem("dashboardFlick")) {
                    flick->setProperty("contentY", std::max(0.0, flick->property("contentHeight").toDouble() -
                                                                     flick->height()));
                    m_scene.snapshot(QStringLiteral("%1-%2-%3-end").arg(name, language).arg(width));
                    flick->setProperty("contentY", 0);
                }
            }
        }
        QuickScene::setLanguage("en");
        m_scene.resize(1400, 900);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QuickScene::outputDir();
        QDir::setCurrent(m_dir.path());
        datafolder::setLocation(m_dir.path());
        QSettings().setValue(QStringLiteral("userId"), kUser);
        QuickScene::setLanguage("en");
        AppStateContainer::instance().currencyController()->setCurrency("USD");
        QVERIFY(m_scene.load(QStringLiteral(R"(
            property int section: 0
            Loader {
                anchors.fill: parent
                anchors.bottomMargin: 60
                source: section === 0 ? "qrc:/qt/qml/Trelvo/reports/dashboard/DashboardScreen.qml"
                                      : "qrc:/qt/qml/Trelvo/reports/attendance/AttendanceScreen.qml"
            })"),
                             {1400, 900}));
        QTRY_VERIFY(dashboard()->loaded());
    }

    void emptyDashboard()
    {
        for (const QString &key : {"members", "activeMembers", "attendance"})
            QCOMPARE(cardValue(key), "0");
        QCOMPARE(cardValue("revenue"), "$0.00");
        QCOMPARE(cardValue("productSales"), "$0.00");
        for (const QString &key : {"members", "activeMembers", "revenue", "productSales", "attendance"})
            QCOMPARE(badge(key), "0.0%↑");
        QVERIFY(m_scene.item("noRecentCheckIns")->isVisible());
        const QVariantList points = revenuePoints();
        QCOMPARE(points.size(), 12);
        for (const QVariant &p : points)
            QCOMPARE(p.toMap().value("y").toDouble(), 0.0);
        shots("dashboard-empty");
    }

    void filledDashboard()
    {
        LocalDatabase &db = LocalDatabase::instance();
        Db::insertInto(
            db, "members",
            {memberRow("m1", "Zahra Ahmadi", days(-400)), memberRow("m2", "Omid Karimi", days(0))});
        Db::insertInto(db, "payments", {paymentRow("p1", 120.0, days(0)), paymentRow("p2", 30.5, days(0))});
        Db::insertInto(db, "attendance",
                       {checkInRow("a1", "m1", earlierToday(0.1)), checkInRow("a2", "m2", earlierToday(0.2)),
                        checkInRow("a3", "gone", earlierToday(0.3))});
        // Kept until Refresh.
        QCOMPARE(cardValue("members"), "0");
        const QPointer<QQuickItem> membersCard = m_scene.item("statCard_members");
        m_scene.click(m_scene.item("dashboardRefresh"));
        QTRY_VERIFY(dashboard()->loaded());
        QTRY_COMPARE(cardValue("members"), "2");
        // The same cards show the new figures, side by side.
        QCOMPARE(m_scene.item("statCard_members"), membersCard.data());
        QSet<int> columns;
        for (const char *key : {"members", "activeMembers", "revenue", "productSales", "attendance"})
            columns << qRound(m_scene.item(QStringLiteral("statCard_") + key)->x());
        QCOMPARE(columns.size(), 5);
        QCOMPARE(cardValue("revenue"), "$150.50");
        QCOMPARE(badge("revenue"), "100.0%↑");
        QCOMPARE(cardValue("attendance"), "3");
        const int month = QDate::currentDate().month();
        QCOMPARE(revenuePoints().at(month - 1).toMap().value("y").toDouble(), 150.5);
        QStringList names;
        for (QQuickItem *name : m_scene.all("recentName"))
            names << name->property("text").toString();
        QCOMPARE(names, (QStringList{"Zahra Ahmadi", "Omid Karimi", "Unknown Member"}));

        // Currency and language without computing again.
        QSignalSpy computed(dashboard(), &DashboardState::changed);
        AppStateContainer::instance().currencyController()->setCurrency("AFN");
        QTRY_COMPARE(cardValue("revenue"), QStringLiteral("151 ؋"));
        QuickScene::setLanguage("fa");
        QTRY_COMPARE(m_scene.item("statCard_members")->property("title").toString(), QStringLiteral("اعضا"));
        QTRY_COMPARE(m_scene.item("recentName")->property("text").toString(), "Zahra Ahmadi");
        QVERIFY(m_scene.find("recentName", [](QQuickItem *i) {
            return i->property("text").toString() == QStringLiteral("عضو ناشناس");
        }));
        QuickScene::setLanguage("en");
        AppStateContainer::instance().currencyController()->setCurrency("USD");
        QTRY_COMPARE(cardValue("revenue"), "$150.50");
        QCOMPARE(computed.count(), 0);
        shots("dashboard-filled");
    }

    void expiringOpensTheListOfTheWeek()
    {
        QVERIFY(m_scene.item("expiringThisWeek")->isVisible());
        QObject *screen = m_scene.item("dashboardScreen");
        QSignalSpy asked(screen, SIGNAL(sectionRequested(QString, int)));
        m_scene.click(m_scene.item("expiringThisWeek"));
        QCOMPARE(asked.count(), 1);
        QCOMPARE(asked.first().at(0).toString(), "subscriptions");
        QCOMPARE(asked.first().at(1).toInt(), 1);
    }

    void attendanceLog()
    {
        m_scene.window()->setProperty("section", 1);
        QTRY_VERIFY(attendance()->loaded());
        QTRY_COMPARE(m_scene.all("attendanceCard").size(), 3);
        QCOMPARE(m_scene.item("pageOf")->property("text").toString(), "Page 1 of 1");
        QVERIFY(!m_scene.item("nextPage")->isEnabled());
        QStringList names;
        for (QQuickItem *name : m_scene.all("attendanceName"))
            names << name->property("text").toString();
        QCOMPARE(names, (QStringList{"Zahra Ahmadi", "Omid Karimi", "Unknown Member"}));
        shots("attendance-filled");

        // Opened before anything is typed, the member picker lists the
        // members by name; it never says "No members found." for a search
        // nobody made.
        m_scene.click(m_scene.item("attendanceMemberPickerField"));
        QTRY_VERIFY(m_scene.isOpen("attendanceMemberPickerMenu"));
        QTRY_COMPARE(m_scene.item("attendanceMemberPickerList")->property("count").toInt(), 2);
        QVERIFY(!m_scene.tryItem("attendanceMemberPickerEmpty"));
        m_scene.snapshot("attendance-member-picker-en-1400");
        QTest::keyClick(m_scene.window(), Qt::Key_Escape);
        QTRY_VERIFY(!m_scene.isShown("attendanceMemberPickerMenu"));

        // A member chosen: only theirs. Refresh: everyone, the field keeps the member.
        QQuickItem *picker = m_scene.item("attendanceMemberPicker");
        const QVariant omid = QVariantMap{{"id", "m2"}, {"name", "Omid Karimi"}};
        QMetaObject::invokeMethod(picker, "choose", Q_ARG(QVariant, omid));
        QTRY_VERIFY(attendance()->loaded() && attendance()->totalCount() == 1);
        QTRY_COMPARE(m_scene.all("attendanceCard").size(), 1);
        m_scene.click(m_scene.item("attendanceRefresh"));
        QTRY_VERIFY(attendance()->loaded() && attendance()->totalCount() == 3);
        QCOMPARE(m_scene.item("attendanceMemberPickerText")->property("text").toString(), "Omid Karimi");
        QTRY_COMPARE(m_scene.all("attendanceCard").size(), 3);

        // The member cleared; the range picker: today is its last day, and a
        // picked day is both ends.
        m_scene.click(m_scene.item("attendanceMemberPickerClear"));
        QTRY_COMPARE(m_scene.item("attendanceMemberPickerText")->property("text").toString(),
                     "Select Member");
        m_scene.click(m_scene.item("dateRangeField"));
        QTRY_VERIFY(m_scene.isOpen("dateRangeDialog"));
        QVERIFY(!m_scene.item("nextMonth")->isEnabled());
        m_scene.click(m_scene.item(QStringLiteral("day_%1").arg(QDate::currentDate().day())));
        QTRY_VERIFY(m_scene.item("dateRangeSummary")->property("text").toString().endsWith("…"));
        m_scene.snapshot("date-range-en-1400");
        QMetaObject::invokeMethod(m_scene.object("dateRangeDialog"), "accept");
        QTRY_VERIFY(!m_scene.isShown("dateRangeDialog"));
        const QString today =
            QLocale(QLocale::English, QLocale::UnitedStates).toString(QDate::currentDate(), "MMM d, yyyy");
        QTRY_COMPARE(m_scene.item("dateRangeText")->property("text").toString(), today + " - " + today);
        QTRY_VERIFY(attendance()->loaded());
        QCOMPARE(attendance()->totalCount(), 3);
        m_scene.click(m_scene.item("clearDateRange"));
        QTRY_COMPARE(m_scene.item("dateRangeText")->property("text").toString(), "All Dates");

        // Nothing in range: the text alone, no paging bar.
        attendance()->applyFilters({}, QDate(2020, 1, 1), QDate(2020, 1, 2));
        QTRY_VERIFY(attendance()->loaded());
        QTRY_VERIFY(m_scene.tryItem("attendanceEmpty"));
        QVERIFY(!m_scene.tryItem("pagingBar"));
        shots("attendance-empty");
    }

    // In the main layout, the week's expiring count opens that list.
    void expiringOpensTheSubscriptionsTab()
    {
        QuickScene main;
        QVERIFY(main.load(QStringLiteral("MainLayout { anchors.fill: parent }"), {1400, 900}));
        QTRY_VERIFY(main.tryItem("expiringThisWeek"));
        main.click(main.item("expiringThisWeek"));
        QTRY_COMPARE(main.item("sectionTabs")->property("currentIndex").toInt(), 2);
        QTRY_VERIFY(main.tryItem("subscriptionsScreen"));
        QCOMPARE(main.item("subscriptionsScreen")->property("currentTab").toInt(), 1);
    }

    // Screens built by the main layout's loaders: the dashboard draws its
    // four charts, and a card grid builds its loading-more footer (Qt 6.4
    // refused both from files whose components were bound to them).
    void builtInsideTheMainLayout()
    {
        QuickScene main;
        QVERIFY(main.load(QStringLiteral("MainLayout { anchors.fill: parent }"), {1400, 900}));
        QTRY_COMPARE(main.all(QStringLiteral("reportChartView")).size(), 4);
        main.item(QStringLiteral("sectionTabs"))->setProperty("currentIndex", 1);
        QQuickItem *grid = nullptr; // shown or not: the fixture may have no members
        QTRY_VERIFY((grid = main.anyItem(QStringLiteral("membersGrid"))));
        QTRY_VERIFY(grid->property("footerItem").value<QQuickItem *>());
    }

    // The figures on screen follow a check-in made here and a payment a sync
    // brought, without Refresh.
    void figuresFollowWritesAndDownloads()
    {
        m_scene.window()->setProperty("section", 0);
        QTRY_VERIFY(m_scene.tryItem("statCard_attendance"));
        QTRY_VERIFY(dashboard()->loaded());
        const int visits = cardValue("attendance").toInt();
        test::await(TrackedWrites().insert("attendance", checkInRow("a9", "m1", earlierToday(0.05))));
        QTRY_COMPARE(cardValue("attendance"), QString::number(visits + 1));
        QVERIFY(dashboard()->loaded());

        const QString revenue = cardValue("revenue");
        Db::insertInto(LocalDatabase::instance(), "payments", {paymentRow("p9", 1000.0, days(0))});
        refreshListsAfterSync({QStringLiteral("payments")});
        QTRY_VERIFY(cardValue("revenue") != revenue);
        QCOMPARE(dashboard()->summary().revenueThisMonth, 1150.5);
        m_scene.snapshot(QStringLiteral("dashboard-followed-en-1400"));
    }
};

int main(int argc, char *argv[])
{
    QApplication app(argc, argv); // the charts need a widgets application
    trelvo::prepareApplication(app);
    ReportsScreensTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_reports_screens.moc"

/*
 * Checks where AppRouter sends a location and which pages it stacks for it. The static redirect()
 * and pagesFor() are tested through tables of cases, and a live router is then driven with go()
 * and back() to see that it follows the same rules.
 */
#include "app/AppRouter.h"

#include <QSignalSpy>
#include <QTest>

using namespace trelvo;

class RouterTest : public QObject
{
    Q_OBJECT

private slots:
    void redirect_data()
    {
        QTest::addColumn<QString>("location");
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<QString>("expected");
        // Signed out, every location here ends at /login. Signed in, only /login itself is turned
        // away, to home; the others stay as they are.
        QTest::addRow("signed out, home") << "/" << false << "/login";
        QTest::addRow("signed out, checkin") << "/checkin" << false << "/login";
        QTest::addRow("signed out, login") << "/login" << false << "/login";
        QTest::addRow("signed in, login") << "/login" << true << "/";
        QTest::addRow("signed in, checkin") << "/checkin" << true << "/checkin";
        QTest::addRow("signed in, nested") << "/plans/add" << true << "/plans/add";
    }
    void redirect()
    {
        QFETCH(QString, location);
        QFETCH(bool, signedIn);
        QFETCH(QString, expected);
        QCOMPARE(AppRouter::redirect(location, signedIn), expected);
        // The same case through a router object: go() must apply the redirect itself, so that
        // callers need not.
        AppRouter router(signedIn);
        router.go(location);
        QCOMPARE(router.location(), expected);
    }

    // Pages are listed from the bottom up: /members/add puts the form on the members screen, which
    // lies on the main layout. The order is part of the comparison.
    void pageChains_data()
    {
        QTest::addColumn<QString>("location");
        QTest::addColumn<QStringList>("pages");
        QTest::addRow("login") << "/login" << QStringList{"LoginScreen"};
        QTest::addRow("home") << "/" << QStringList{"MainLayout"};
        QTest::addRow("checkin above layout") << "/checkin" << QStringList{"MainLayout", "CheckInScreen"};
        QTest::addRow("member form") << "/members/add"
                                     << QStringList{"MainLayout", "MembersScreen", "MemberFormPage"};
        QTest::addRow("plan form") << "/plans/add"
                                   << QStringList{"MainLayout", "PlansScreen", "PlanFormPage"};
        // An unknown location has no pages, the case for which go() falls back to home in the last
        // test.
        QTest::addRow("unknown") << "/nowhere" << QStringList{};
    }
    void pageChains()
    {
        QFETCH(QString, location);
        QFETCH(QStringList, pages);
        QCOMPARE(AppRouter::pagesFor(location), pages);
    }

    void startsAtHomeAndGoesBack()
    {
        AppRouter router(true);
        QCOMPARE(router.location(), QStringLiteral("/"));
        // Attached after construction, so it counts just the two moves: to /checkin and back to
        // home.
        QSignalSpy changed(&router, &AppRouter::locationChanged);
        router.go(QStringLiteral("/checkin"));
        router.back();
        QCOMPARE(router.location(), QStringLiteral("/"));
        QCOMPARE(changed.count(), 2);
        // An unknown location falls back to home rather than an empty window.
        router.go(QStringLiteral("/nowhere"));
        QCOMPARE(router.location(), QStringLiteral("/"));
    }
};

// Pages are compared as names and no QML is loaded, so no GUI application is needed.
QTEST_GUILESS_MAIN(RouterTest)
#include "tst_router.moc"

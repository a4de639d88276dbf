// The dashboard's figures on small real databases: every count and sum over
// every row, months and days as half-open ranges of local time, and the
// rows a front desk really meets (offsets, text amounts, deleted members).

#include "../reportsfixture.h"

#include "data/TrackedWrites.h"
#include "reports/dashboard/DashboardState.h"

#include <QSignalSpy>
#include <QTest>

using namespace trelvo;
using namespace trelvo::test;

namespace {

// Elements are doubles, so the list has the same shape as a series of figures: zeros(12) is a year
// without income, zeros(7) a week without visits.
QVariantList zeros(int n)
{
    QVariantList list;
    for (int i = 0; i < n; ++i)
        list << 0.0;
    return list;
}

// Builds a year of twelve values in which the named months override rest. Months count from 1, so
// {2, 200} lands at index 1; a month outside 1 to 12 would index past the list. months({{2, 200},
// {3, 150}}) is 200 at index 1, 150 at index 2 and 0 in the other ten.
QVariantList months(std::initializer_list<std::pair<int, double>> set, double rest = 0)
{
    QVariantList list;
    for (int i = 0; i < 12; ++i)
        list << rest;
    for (const auto &[month, value] : set)
        list[month - 1] = value;
    return list;
}

} // namespace

// Each test that needs rows builds its own ReportsDb, so no case sees another's data, and the
// figures are computed for the fixed reportNow() where a month or day matters. The summary cases
// check the query results; the later tests check when DashboardState reads, keeps, rereads or
// fails to read them.
class DashboardTest : public QObject
{
    Q_OBJECT

private slots:
    // The expected map holds only the keys a case is about, since summary() walks that map and not
    // the result. How a value is written matters: 0.0 is compared as a double with a tolerance, 0
    // as a whole number, a list element by element.
    void summary_data()
    {
        QTest::addColumn<Puts>("rows");
        QTest::addColumn<QVariantMap>("expected");

        // Without rows the series keep their full length, twelve months and seven days of zeros,
        // and growth from nothing to nothing is 0.
        QTest::addRow("empty database") << Puts{}
                                        << QVariantMap{{"members", 0},
                                                       {"activeMembers", 0},
                                                       {"checkInsToday", 0},
                                                       {"revenue", 0.0},
                                                       {"productSales", 0.0},
                                                       {"memberGrowth", 0.0},
                                                       {"subscriptionGrowth", 0.0},
                                                       {"revenueGrowth", 0.0},
                                                       {"productSalesGrowth", 0.0},
                                                       {"checkInGrowth", 0.0},
                                                       {"revenueByMonth", zeros(12)},
                                                       {"productSalesByMonth", zeros(12)},
                                                       {"membersByMonth", zeros(12)},
                                                       {"checkInsByDay", zeros(7)},
                                                       {"recent", QVariantList{}},
                                                       {"expiringThisWeek", 0}};

        // Growth compares this month with the last: (150 - 200) / 200 is -25 percent.
        QTest::addRow("revenue 200 then 150")
            << Puts{payment("p1", 200.0, local(2026, 2, 10)), payment("p2", 150.0, local(2026, 3, 5))}
            << QVariantMap{{"revenue", 150.0},
                           {"revenueGrowth", -25.0},
                           {"revenueByMonth", months({{2, 200}, {3, 150}})}};

        // Midnight on the 1st already belongs to March. With February at zero there is nothing to
        // divide by, and the growth is given as 100.
        QTest::addRow("nothing last month") << Puts{payment("p1", 40.0, local(2026, 3, 1, 0, 0))}
                                            << QVariantMap{{"revenue", 40.0}, {"revenueGrowth", 100.0}};

        // The two payments are one microsecond apart and must fall in different months: 80 stays
        // in February, 20 opens March, and (20 - 80) / 80 is -75 percent.
        QTest::addRow("last instant of February")
            << Puts{payment("p1", 80.0, local(2026, 2, 28, 23, 59, 59, 999999)),
                    payment("p2", 20.0, local(2026, 3, 1, 0, 0))}
            << QVariantMap{{"revenue", 20.0},
                           {"revenueGrowth", -75.0},
                           {"revenueByMonth", months({{2, 80}, {3, 20}})}};

        // Kabul is 4:30 ahead: 22:00 UTC on 28 February is 02:30 on 1 March there.
        QTest::addRow("an offset lands on its local day")
            << Puts{payment("p1", 10.0, "2026-02-28T22:00:00Z"),
                    payment("p2", 5.0, "2026-02-28T19:00:00+00:00")}
            << QVariantMap{{"revenue", 10.0}, {"revenueByMonth", months({{2, 5}, {3, 10}})}};

        // Enough rows to show that the sum is not cut off at some row limit: 1500 times 2.0 is
        // 3000.
        QTest::addRow("1,500 payments in one month") << [] {
            Puts rows;
            // 1 + i % 14 spreads the rows over 1 to 14 March at 8 o'clock, so they all lie in the
            // month and before reportNow().
            for (int i = 0; i < 1500; ++i)
                rows << payment(QStringLiteral("p%1").arg(i), 2.0, local(2026, 3, 1 + i % 14, 8, i % 60));
            return rows;
        }() << QVariantMap{{"revenue", 3000.0}, {"revenueByMonth", months({{3, 3000}})}};

        // Only p1 and p10 count, 12.5 + 1.0 = 13.5: a number stored as text is read as a number,
        // and a date without a time is accepted. A null or wordy amount adds nothing, nor does a
        // payment whose time is unreadable, empty, null, in 2099 or on a 45th of March. p9 is left
        // out because it is deleted.
        QTest::addRow("odd amounts and times") << Puts{payment("p1", "12.5", local(2026, 3, 2)),
                                                       payment("p2", QVariant(), local(2026, 3, 2)),
                                                       payment("p3", "abc", local(2026, 3, 2)),
                                                       payment("p4", 7.0, "garbage"),
                                                       payment("p5", 7.0, ""),
                                                       payment("p6", 7.0, QVariant()),
                                                       payment("p7", 7.0, "2099-03-02T10:00:00.000"),
                                                       payment("p8", 7.0, "2026-03-45T10:00:00.000"),
                                                       payment("p9", 9.0, local(2026, 3, 3), 1),
                                                       payment("p10", 1.0, "2026-03-04")}
                                               << QVariantMap{{"revenue", 13.5}};

        // The seven slots run from 9 to 15 March: a3 fills the first, a2 the sixth and a1 the
        // last. a4 is a minute too early for the week, and a5 is deleted, so today has one visit.
        // One today against one yesterday gives a growth of 0.
        QTest::addRow("check-in at midnight counts once")
            << Puts{checkIn("a1", "m1", local(2026, 3, 15, 0, 0)),
                    checkIn("a2", "m1", local(2026, 3, 14, 23, 59, 59, 999999)),
                    checkIn("a3", "m1", local(2026, 3, 9, 0, 0)),
                    checkIn("a4", "m1", local(2026, 3, 8, 23, 59)),
                    checkIn("a5", "m1", local(2026, 3, 15, 9, 0), 1)}
            << QVariantMap{{"checkInsToday", 1},
                           {"checkInGrowth", 0.0},
                           {"checkInsByDay", QVariantList{1.0, 0.0, 0.0, 0.0, 0.0, 1.0, 1.0}}};

        // Deleted m4 is left out everywhere, while m5 counts although its date can't be read.
        // membersByMonth is a running total: m1, m2 and m5 make 3 in January and February, m3
        // makes 4 from March on, and the later months carry that 4. The growth is from 3 to 4, a
        // third.
        QTest::addRow("members and their growth")
            << Puts{member("m1", "Old", local(2024, 5, 1)),
                    member("m2", "January", local(2026, 1, 20), "inactive"),
                    member("m3", "March", local(2026, 3, 2)),
                    member("m4", "Gone", local(2026, 3, 3), "active", 1),
                    member("m5", "Unreadable", "not a date")}
            << QVariantMap{{"members", 4},
                           {"activeMembers", 3},
                           {"memberGrowth", 100.0 / 3.0},
                           {"membersByMonth", months({{1, 3}, {2, 3}}, 4)}};

        // Two subscriptions in February and three in March give 50 percent. The sale of 31 January
        // at 23:59 belongs to January, which leaves February empty, so the 30.0 of March counts as
        // a growth of 100.
        QTest::addRow("subscriptions and sales")
            << Puts{subscription("s1", local(2026, 2, 1)),       subscription("s2", local(2026, 2, 27)),
                    subscription("s3", local(2026, 3, 1)),       subscription("s4", local(2026, 3, 10)),
                    subscription("s5", local(2026, 3, 14)),      sale("x1", 30.0, local(2026, 3, 1)),
                    sale("x2", 10.0, local(2026, 1, 31, 23, 59))}
            << QVariantMap{{"subscriptionGrowth", 50.0},
                           {"productSales", 30.0},
                           {"productSalesGrowth", 100.0},
                           {"productSalesByMonth", months({{1, 10}, {3, 30}})}};
    }

    void summary()
    {
        QFETCH(Puts, rows);
        QFETCH(QVariantMap, expected);
        ReportsDb t;
        t.put(rows);
        // The moment is passed in, so the result does not depend on the day the test runs. toMap()
        // gives the figures by name, which lets one loop check any choice of them.
        const QVariantMap got = DashboardState::toMap(await(DashboardQueries(*t.db).summary(reportNow())));
        QCOMPARE(got.value("year").toInt(), 2026);
        for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
            const QVariant value = got.value(it.key());
            // The type of the expected value picks the comparison. Doubles get a tolerance because
            // a growth such as 100 / 3 has no exact value, and the message names the key, which
            // the loop would otherwise hide.
            if (it.value().typeId() == QMetaType::Double)
                QVERIFY2(qAbs(value.toDouble() - it.value().toDouble()) < 1e-9,
                         qPrintable(it.key() + ": " + value.toString()));
            else if (it.value().typeId() == QMetaType::QVariantList)
                QCOMPARE(value.toList(), it.value().toList());
            else
                QCOMPARE(value.toLongLong(), it.value().toLongLong());
        }
    }

    // Newest first, names read with the check-ins; a deleted or absent
    // member is unknown.
    void recentCheckIns()
    {
        ReportsDb t;
        Puts rows{member("m1", "Live", local(2025, 1, 1)),
                  member("m2", "Removed", local(2025, 1, 1), "active", 1)};
        // One check-in a minute from 08:00 to 08:11. The newest, a11, belongs to the deleted
        // member, a10 to an id with no member row, and a9 is the first with a live member.
        for (int i = 0; i < 12; ++i)
            rows << checkIn(QStringLiteral("a%1").arg(i),
                            i == 11   ? "m2"
                            : i == 10 ? "nobody"
                                      : "m1",
                            local(2026, 3, 15, 8, i));
        t.put(rows);
        const DashboardSummary s = await(DashboardQueries(*t.db).summary(reportNow()));
        // Twelve rows went in, but the recent list stops at ten.
        QCOMPARE(s.recentCheckIns.size(), 10);
        QCOMPARE(s.recentCheckIns[0].id, "a11");
        QVERIFY(!s.recentCheckIns[0].memberName);
        QVERIFY(!s.recentCheckIns[1].memberName);
        QCOMPARE(s.recentCheckIns[2].memberName.value_or(""), "Live");
        QCOMPARE(s.recentCheckIns[2].checkIn, QDateTime(QDate(2026, 3, 15), QTime(8, 9)));
        // The day's count is not bound by the length of the list, and it includes the visits whose
        // member is unknown.
        QCOMPARE(s.checkInsToday, qint64(12));
    }

    // The change is (current - previous) / previous * 100, so 8 to 9 gives 12.5. A previous value
    // of zero has its own two answers: 0 when nothing followed, 100 when something did.
    void growthPercent_data()
    {
        QTest::addColumn<double>("previous");
        QTest::addColumn<double>("current");
        QTest::addColumn<double>("expected");
        QTest::addRow("both zero") << 0.0 << 0.0 << 0.0;
        QTest::addRow("from zero") << 0.0 << 3.0 << 100.0;
        QTest::addRow("fell") << 200.0 << 150.0 << -25.0;
        QTest::addRow("rose") << 8.0 << 9.0 << 12.5;
    }
    void growthPercent()
    {
        QFETCH(double, previous);
        QFETCH(double, current);
        QFETCH(double, expected);
        // The namespace is spelled out because this test method has the same name and would hide
        // the free function.
        QCOMPARE(trelvo::growthPercent(previous, current), expected);
    }

    // Computed once; rows nobody announced (neither a tracked local write
    // nor a download) are seen on refresh.
    void stateKeepsItsSummaryUntilRefresh()
    {
        ReportsDb t;
        DashboardState state(*t.db);
        // Constructing the state reads nothing; the first ensureLoaded() starts the read. That
        // read finishes through the event loop, so loading() is still true straight after the
        // call.
        QVERIFY(!state.loaded());
        state.ensureLoaded();
        QVERIFY(state.loading());
        QTRY_VERIFY(state.loaded());
        QCOMPARE(state.summary().members, qint64(0));
        // put() writes to the database directly and announces nothing, so the state can't know of
        // the new row. The second ensureLoaded() finds a summary already there and leaves it, and
        // members stays 0.
        t.put({member("m1", "New", local(2025, 1, 1))});
        state.ensureLoaded();
        QVERIFY(state.loaded());
        QCOMPARE(state.summary().members, qint64(0));
        state.refresh();
        // Waiting on loaded() is enough only because refresh() drops it until the new figures are
        // in; the count is compared right after.
        QTRY_VERIFY(state.loaded());
        QCOMPARE(state.summary().members, qint64(1));
    }

    // Every committed local write to a table the figures read is read again
    // without Refresh, quietly (the figures stay shown meanwhile); a burst of
    // changes is read once; other tables, or a summary never shown, cost nothing.
    void followsLocalWrites()
    {
        ReportsDb t;
        t.put({member("m1", "Old", local(2025, 1, 1))});
        TrackedWrites writes(*t.db);
        DashboardState state(*t.db);
        // Written before anyone asked for the summary: the announcement must not start a read, so
        // the state is neither loaded nor loading afterwards.
        await(writes.insert("members",
                            Row{{"id", "m2"}, {"name", "Unseen"}, {"created_at", local(2025, 2, 1)}}));
        QVERIFY(!state.loaded() && !state.loading());
        state.ensureLoaded();
        QTRY_VERIFY(state.loaded());
        QCOMPARE(state.summary().members, qint64(2));

        // Created after the first load, so it counts only the signals of later reads.
        QSignalSpy changed(&state, &DashboardState::changed);
        await(writes.insert("equipment", Row{{"id", "e1"}, {"name", "Rower"}, {"quantity", 1}}));
        // Nothing is expected to happen, so there is no condition to wait for; the pause gives an
        // unwanted read time to show itself.
        QTest::qWait(50);
        QCOMPARE(changed.count(), 0);

        await(
            writes.insert("members", Row{{"id", "m3"}, {"name", "New"}, {"created_at", local(2025, 3, 1)}}));
        // A read caused by a write does not raise loading(), and loaded() stays true, so the old
        // figures remain until the new ones replace them with a single changed signal.
        QVERIFY(!state.loading());
        QTRY_COMPARE(state.summary().members, qint64(3));
        QCOMPARE(changed.count(), 1);
        QVERIFY(state.loaded());

        // Announcements in one turn (a sale writes two tables): one read.
        changed.clear();
        // put() announces nothing itself, which leaves the three calls below as the only triggers.
        // They run before the event loop gets a turn and must end in one read; the pause after the
        // count reaches 4 would let a second one appear.
        t.put({member("m4", "Newer", local(2025, 3, 2))});
        DataChanges::instance().notifyChanged("members");
        DataChanges::instance().notifyChanged("payments");
        DataChanges::instance().notifyChanged("product_sales");
        QTRY_COMPARE(state.summary().members, qint64(4));
        QTest::qWait(50);
        QCOMPARE(changed.count(), 1);
    }

    void failureIsShownAndRefreshTriesAgain()
    {
        ReportsDb t;
        t.put({member("m1", "Kept", local(2025, 1, 1))});
        // With the table under another name the summary's query fails, and the error text has to
        // name the missing table.
        await(t.db->execute("ALTER TABLE payments RENAME TO payments_away"));
        DashboardState state(*t.db);
        state.ensureLoaded();
        QTRY_VERIFY(state.hasError());
        QVERIFY(state.errorText().contains("payments"));
        await(t.db->execute("ALTER TABLE payments_away RENAME TO payments"));
        // Once the table is back, refresh() alone must recover from the error, on the same state
        // object.
        state.refresh();
        QTRY_VERIFY(state.loaded());
        QCOMPARE(state.summary().members, qint64(1));
    }
};

int main(int argc, char *argv[])
{
    // Local time is Kabul's (+04:30) for every case, wherever the test runs.
    qputenv("TZ", "Asia/Kabul");
    // Results of the reads arrive through the event loop, which needs an application object. No
    // window is shown, so the core one is enough.
    QCoreApplication app(argc, argv);
    DashboardTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_dashboard.moc"

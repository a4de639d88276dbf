// Subscriptions over a real database: creation and renewal with their
// invoice and payment (all or nothing), the delete guard, the status
// changes, and the three list states with their windows and paging.

#include "data/Uuid.h"
#include "membership/plans/PlanListState.h"
#include "membership/subscriptions/MembershipRepository.h"
#include "membership/subscriptions/SubscriptionActions.h"
#include "membership/subscriptions/SubscriptionLists.h"
#include "membershipfixture.h"

#include <QRegularExpression>

using namespace trelvo;
using namespace trelvo::test;

namespace {

// Seeds rows straight into a temporary database, awaits one coroutine of the actions or lists,
// then reads the tables back with SQL, so the checks rest on what was stored. Desk holds one such
// database with the plan list, the three subscription lists and the actions that write and then
// refresh them; each test that needs a database makes its own Desk, so no rows pass between tests.
// A slot ending in _data supplies the rows for the slot of the same name, with end dates given as
// days from now. The date arithmetic is also tested alone, without a database.
constexpr qint64 kDayMicros = 86'400'000'000LL;

// Dereferences the parse result without a check, so it must be given a column known to hold a
// timestamp; a NULL column would arrive here as an empty string.
Timestamp stamp(const QVariant &text)
{
    return *Timestamp::parse(text.toString());
}

// Collects the ids of the loaded items and sorts them as text, so comparisons ignore the order of
// the list. Expected lists must be sorted the same way, with "s10" before "s2".
QStringList ids(const SubscriptionListState &state)
{
    QStringList out;
    for (const Membership &m : state.page().items)
        out << m.id;
    out.sort();
    return out;
}

// The program's pieces over one temporary database.
struct Desk
{
    // Declared first because the members below are built from *t.db: C++ initialises members in
    // declaration order and destroys them in reverse, so the database is there before them and
    // outlives them.
    Db t;
    PlanListState plans{*t.db};
    SubscriptionLists lists{*t.db};
    // Takes the addresses of plans and lists, so it has to stay below both. These are the lists a
    // write refreshes, which is what writesRefreshTheThreeLists observes.
    SubscriptionActions actions{*t.db, &plans, &lists};

    // Reads the row afresh from the table rather than from a list. The id must exist, since
    // first() on an empty result is not allowed; a soft-deleted row is still returned, as the
    // query does not filter it out.
    Membership stored(const QString &id) const
    {
        return Membership::fromRow(t.rows("SELECT * FROM memberships WHERE id = ?", {id}).first());
    }
};

bool isUuid(const QVariant &value)
{
    // Static, so the pattern is compiled once. It accepts a version 4 UUID in lowercase hex: the
    // third group starts with 4 and the fourth with 8, 9, a or b. Braces or capitals fail.
    static const QRegularExpression pattern(
        QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"));
    return pattern.match(value.toString()).hasMatch();
}

} // namespace

// Qt Test runs the private slots as tests. There is no shared set-up slot and no member data, so a
// new test has to make its own Desk.
class SubscriptionsTest : public QObject
{
    Q_OBJECT

private slots:
    // A creation writes the subscription, its paid invoice and its completed
    // payment, all linked and tracked.
    void creationWritesInvoiceAndPayment()
    {
        Desk d;
        d.t.insert("plans", planRow("p1", "Gold", 25, 30));
        d.t.insert("members", memberRow("m1", "Sara"));
        // The two clock readings bracket the call, so the start date can be checked without a
        // fixed clock.
        const Timestamp before = Timestamp::now();
        await(d.actions.createForPlanAsync("m1", "p1"));
        const Timestamp after = Timestamp::now();

        const Row s = d.t.rows("SELECT * FROM memberships").first();
        QVERIFY(isUuid(s.value(u"id")));
        QCOMPARE(s.value(u"member_id").toString(), QStringLiteral("m1"));
        QCOMPARE(s.value(u"plan_id").toString(), QStringLiteral("p1"));
        QCOMPARE(s.value(u"status").toString(), QStringLiteral("active"));
        QCOMPARE(s.value(u"user_id").toString(), kUser);
        QCOMPARE(s.value(u"dirty").toInt(), 1);
        QCOMPARE(s.value(u"change_type").toString(), QStringLiteral("insert"));
        const Timestamp start = stamp(s.value(u"start_date"));
        // Both bounds are inclusive, because the start may fall on the same microsecond as either
        // reading.
        QVERIFY(!start.isBefore(before) && !start.isAfter(after));
        // No tolerance is allowed: the end must be worked out from the stored start, not from a
        // second clock reading. For this plan the difference is 30 x 86,400,000,000 =
        // 2,592,000,000,000 microseconds.
        QCOMPARE(stamp(s.value(u"end_date")).microsSinceEpoch() - start.microsSinceEpoch(), 30 * kDayMicros);
        // Compared as stored column values, not as parsed times, so one and the same instant has
        // to go into both columns.
        QCOMPARE(s.value(u"created_at"), s.value(u"start_date"));

        const Row invoice = d.t.rows("SELECT * FROM invoices").first();
        QVERIFY(isUuid(invoice.value(u"id")));
        QCOMPARE(invoice.value(u"member_id").toString(), QStringLiteral("m1"));
        // First link of the chain: the invoice points at the subscription, and the payment below
        // points at the invoice.
        QCOMPARE(invoice.value(u"membership_id"), s.value(u"id"));
        // The column must be NULL, not an empty text: this invoice is for a membership and names
        // no product.
        QVERIFY(invoice.isNull(u"product_id"));
        QCOMPARE(invoice.value(u"amount").toDouble(), 25.0);
        QCOMPARE(invoice.value(u"status").toString(), QStringLiteral("paid"));
        QCOMPARE(invoice.value(u"payment_method").toString(), QStringLiteral("cash"));
        QCOMPARE(invoice.value(u"description").toString(), QStringLiteral("Membership: Gold"));
        QCOMPARE(invoice.value(u"user_id").toString(), kUser);
        QCOMPARE(invoice.value(u"dirty").toInt(), 1);

        const Row payment = d.t.rows("SELECT * FROM payments").first();
        QCOMPARE(payment.value(u"invoice_id"), invoice.value(u"id"));
        QCOMPARE(payment.value(u"amount").toDouble(), 25.0);
        QVERIFY(isUuid(payment.value(u"transaction_id")));
        // The transaction id is a UUID of its own, so reusing the payment's row id for it would
        // fail here.
        QVERIFY(payment.value(u"transaction_id") != payment.value(u"id"));
        QCOMPARE(payment.value(u"provider").toString(), QStringLiteral("cash"));
        QCOMPARE(payment.value(u"status").toString(), QStringLiteral("completed"));
        QCOMPARE(payment.value(u"user_id").toString(), kUser);
    }

    void creationCounts_data()
    {
        QTest::addColumn<QVariant>("memberId"); // null: a subscription without a member
        QTest::addColumn<int>("times");
        QTest::addColumn<int>("paymentRecords");
        // A member may hold two active subscriptions to the same plan at once; creation does not
        // merge or refuse the second, and each one is charged.
        QTest::addRow("once") << QVariant("m1") << 1 << 1;
        QTest::addRow("twice: two active subscriptions, two records") << QVariant("m1") << 2 << 2;
        // The subscription itself is still written; just the invoice and payment are left out when
        // there is no member to charge.
        QTest::addRow("without a member: no record") << QVariant() << 1 << 0;
    }
    void creationCounts()
    {
        QFETCH(QVariant, memberId);
        QFETCH(int, times);
        QFETCH(int, paymentRecords);
        Desk d;
        d.t.insert("plans", planRow("p1", "Gold"));
        // forPlan needs a whole Plan, so the seeded row is read back through the repository. The
        // result is dereferenced below, so the plan must have been inserted first.
        const std::optional<Plan> plan = await(d.plans.repository().findById("p1"));
        for (int i = 0; i < times; ++i) {
            // Built by hand instead of through createForPlanAsync, so that the member can be taken
            // off before the write.
            Membership s = subscription::forPlan(memberId.toString(), *plan, Timestamp::now());
            // A null QVariant becomes an empty string in the call above, so the field is reset to
            // mean no member at all rather than a member with an empty id.
            if (memberId.isNull())
                s.member_id.reset();
            await(
                d.actions.createSubscription(s, subscription::creationDescription(plan->name), plan->price));
        }
        QCOMPARE(d.t.count("memberships", "status = 'active'"), times);
        QCOMPARE(d.t.count("invoices"), paymentRecords);
        QCOMPARE(d.t.count("payments"), paymentRecords);
    }

    // A payment write that fails takes the subscription and invoice with it.
    void creationIsAllOrNothing()
    {
        Desk d;
        d.t.insert("plans", planRow("p1", "Gold"));
        // RAISE(ABORT) undoes just the failing insert and leaves an open transaction open. Rows
        // written before the payment therefore vanish only if the action rolls the whole
        // transaction back.
        await(d.t.db->execute(
            "CREATE TRIGGER refuse BEFORE INSERT ON payments BEGIN SELECT RAISE(ABORT, 'disk full'); END"));
        // No member row is seeded, and still the error is the trigger's own text: creation gets as
        // far as the payment, and the message reaches the caller unchanged.
        QCOMPARE(errorOf(d.actions.createForPlanAsync("m1", "p1")), QStringLiteral("disk full"));
        QCOMPARE(d.t.count("memberships"), 0);
        QCOMPARE(d.t.count("invoices"), 0);
    }

    // The invoice keeps the price of the day; a later price change shows in
    // the renewal's invoice only.
    void renewalCarriesOverAndCharges_data()
    {
        // The column is a QVariant so that a row can leave the date out. Qt Test checks the type
        // of each value against its column, hence the explicit QVariant around the numbers.
        QTest::addColumn<QVariant>("endDays"); // null: no end date
        QTest::addColumn<QString>("status");
        QTest::addColumn<double>("expectedEndDays");
        // The plan adds 30 days. With 10 left the end is 10 + 30 = 40 days away and with 3 left it
        // is 33, but an end 5 days past gives 30, not 25.
        QTest::addRow("running 10 more days") << QVariant(10.0) << "active" << 40.0;
        QTest::addRow("ended 5 days ago") << QVariant(-5.0) << "active" << 30.0;
        QTest::addRow("frozen, running") << QVariant(3.0) << "frozen" << 33.0;
        // A missing end date counts as lapsed, and a canceled subscription can be renewed: it
        // comes back as active.
        QTest::addRow("no end date") << QVariant() << "canceled" << 30.0;
    }
    void renewalCarriesOverAndCharges()
    {
        QFETCH(QVariant, endDays);
        QFETCH(QString, status);
        QFETCH(double, expectedEndDays);
        Desk d;
        d.t.insert("plans", planRow("p1", "Gold", 25, 30));
        const QVariant end = endDays.isNull() ? QVariant() : QVariant(days(endDays.toDouble()));
        d.t.insert("memberships", subscriptionRow("s1", "m1", "p1", end, status));
        d.t.insert("invoices", invoiceRow("i0", "m1", "s1", 25));
        // Changed after the old invoice was seeded at 25, so the two prices tell apart an invoice
        // that kept its amount from one that took the plan's current price.
        await(d.t.db->execute("UPDATE plans SET price = 27.5"));
        // Serves both as the argument of the renewal and as the baseline for the checks, so it has
        // to be read before the renewal runs.
        const Membership before = d.stored("s1");

        const Timestamp now = Timestamp::now();
        await(d.actions.renewAsync(before));
        const Membership after = d.stored("s1");
        QCOMPARE(after.status, QStringLiteral("active"));
        QCOMPARE(after.start_date, before.start_date);
        // The choice depends on the end date alone, not the status, so the frozen row with 3 days
        // left carries over like an active one.
        const Timestamp expected =
            endDays.isNull() || endDays.toDouble() < 0 ? now.addDays(30) : before.end_date->addDays(30);
        // A running subscription keeps its days exactly; a lapsed one restarts now.
        QVERIFY(qAbs(after.end_date->microsSinceEpoch() - expected.microsSinceEpoch()) < 5'000'000);
        // Checks the end a second time against the table's own number, so a mistake in working out
        // expected cannot hide. The tolerance is one hour, 3,600,000,000 microseconds; the cast
        // drops nothing because the table holds whole days.
        QVERIFY(qAbs(after.end_date->microsSinceEpoch() -
                     now.addDays(qint64(expectedEndDays)).microsSinceEpoch()) < kDayMicros / 24);

        QCOMPARE(d.t.count("invoices"), 2);
        QCOMPARE(d.t.scalar("SELECT amount FROM invoices WHERE id = 'i0'").toDouble(), 25.0);
        // The new invoice gets a generated id, so it is found by leaving out the seeded one.
        const Row renewal = d.t.rows("SELECT * FROM invoices WHERE id != 'i0'").first();
        QCOMPARE(renewal.value(u"amount").toDouble(), 27.5);
        QCOMPARE(renewal.value(u"description").toString(), QStringLiteral("Membership Renewal: Gold"));
        QCOMPARE(renewal.value(u"membership_id").toString(), QStringLiteral("s1"));
        // No payment was seeded, so the one counted here comes from the renewal, at the new price.
        QCOMPARE(d.t.count("payments", "status = 'completed' AND amount = 27.5"), 1);
    }

    void renewalWithoutPlanWritesNothing()
    {
        Desk d;
        // The plan's row is still in the table but marked as deleted, and the renewal must treat
        // it as missing.
        d.t.insert("plans", with(planRow("p1", "Gold"), "is_deleted", 1));
        d.t.insert("memberships", subscriptionRow("s1", "m1", "p1", days(-1), "frozen"));
        QCOMPARE(errorOf(d.actions.renewAsync(d.stored("s1"))), QStringLiteral("Plan not found"));
        // A successful renewal would have turned frozen into active, so the unchanged status shows
        // that the row was left alone.
        QCOMPARE(d.stored("s1").status, QStringLiteral("frozen"));
        QCOMPARE(d.t.count("invoices"), 0);
        // A row touched by an action is marked dirty, so a count of zero rules out even a partial
        // update.
        QCOMPARE(d.t.count("memberships", "dirty = 1"), 0);
    }

    void renewedEnd_data()
    {
        QTest::addColumn<double>("endDays");
        // The duration is a qint64 column, so the rows below need the qint64 cast; a plain int
        // would not match the column's type.
        QTest::addColumn<qint64>("duration");
        QTest::addColumn<double>("expectedDays");
        QTest::addRow("carry over") << 10.0 << qint64(30) << 40.0;
        QTest::addRow("lapsed restarts") << -5.0 << qint64(30) << 30.0;
        // With 0 days left the end equals now, so carrying over and restarting give the same
        // answer, now plus 7 days.
        QTest::addRow("ending this very moment restarts") << 0.0 << qint64(7) << 7.0;
    }
    void renewedEnd()
    {
        QFETCH(double, endDays);
        QFETCH(qint64, duration);
        QFETCH(double, expectedDays);
        // The moment is passed in as an argument, so a fixed one can be used and the result
        // compared exactly, unlike in the renewal test above.
        const Timestamp now = Timestamp::fromFields({2025, 3, 1, 10, 0, 0, 0});
        const Timestamp end = now.addMicros(qint64(endDays * kDayMicros));
        QCOMPARE(subscription::renewedEnd(end, duration, now),
                 now.addMicros(qint64(expectedDays * kDayMicros)));
    }

    // A plan whose length no date can hold fails instead of wrapping around.
    void absurdDurationFails()
    {
        // daysAfter is an ordinary function, so a small coroutine wraps it to let errorOf receive
        // its exception through a task; the co_return is what makes the lambda a coroutine. The
        // length is about 9.2 x 10^15 days, which overflows 64 bits once turned into microseconds.
        QCOMPARE(errorOf([]() -> QCoro::Task<void> {
                     subscription::daysAfter(Timestamp::now(), std::numeric_limits<qint64>::max() / 1000);
                     co_return;
                 }()),
                 QStringLiteral("Plan duration is out of range"));
    }

    void deleteGuard_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QVariant>("endDays");
        QTest::addColumn<bool>("refused");
        // Refusal needs both the status active and an end still ahead. Each later row breaks
        // exactly one of the two: frozen and canceled fail on the status, a past or missing end
        // fails on the date.
        QTest::addRow("active, ends tomorrow") << "active" << QVariant(1.0) << true;
        QTest::addRow("frozen, ends tomorrow") << "frozen" << QVariant(1.0) << false;
        QTest::addRow("active, ended yesterday") << "active" << QVariant(-1.0) << false;
        QTest::addRow("active, no end date") << "active" << QVariant() << false;
        // The status is compared with its case, so "Active" does not count as active and the
        // delete goes through.
        QTest::addRow("Active in capitals, ends tomorrow") << "Active" << QVariant(1.0) << false;
        QTest::addRow("canceled") << "canceled" << QVariant(30.0) << false;
    }
    void deleteGuard()
    {
        QFETCH(QString, status);
        QFETCH(QVariant, endDays);
        QFETCH(bool, refused);
        Desk d;
        const QVariant end = endDays.isNull() ? QVariant() : QVariant(days(endDays.toDouble()));
        d.t.insert("memberships", subscriptionRow("s1", "m1", "p1", end, status));
        // errorOf gives an empty string when the task succeeds, which is what the allowed rows
        // expect.
        const QString error = errorOf(d.actions.deleteAsync("s1"));
        QCOMPARE(error, refused ? QStringLiteral("Cannot delete active membership") : QString());
        // Deleting keeps the row and marks it as deleted and changed. A refused delete must leave
        // none of these marks, hence a count of 0.
        QCOMPARE(d.t.count("memberships", "is_deleted = 1 AND change_type = 'delete' AND dirty = 1"),
                 refused ? 0 : 1);
    }

    // Activate, freeze, cancel: any status to any, dates untouched.
    void statusChanges_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addRow("freeze an active one") << "active"
                                              << "frozen";
        QTest::addRow("activate a canceled one") << "canceled"
                                                 << "active";
        QTest::addRow("cancel an expired one") << "expired"
                                               << "canceled";
        QTest::addRow("freeze a pending one") << "pending"
                                              << "frozen";
    }
    void statusChanges()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        Desk d;
        d.t.insert("memberships", subscriptionRow("s1", "m1", "p1", days(5), from));
        const Membership before = d.stored("s1");
        await(d.actions.setStatusAsync(before, to));
        const Membership after = d.stored("s1");
        QCOMPARE(after.status, to);
        QCOMPARE(after.end_date, before.end_date);
        QCOMPARE(after.start_date, before.start_date);
        // Strictly later: a status change has to move updated_at forward even though both dates
        // stay as they were.
        QVERIFY(after.updated_at.isAfter(before.updated_at));
        QCOMPARE(d.t.count("invoices"), 0);
        // Deletion is not a status, so it cannot slip past the delete guard this way; an unknown
        // word is refused with the word in the message.
        QCOMPARE(errorOf(d.actions.setStatusAsync(after, "deleted")),
                 QStringLiteral("Unknown membership status: deleted"));
    }

    // Which list shows which subscription.
    void listWindows_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<double>("endDays");
        QTest::addColumn<bool>("expiringSoon");
        QTest::addColumn<bool>("expired");
        // 1/1440 of a day is one minute. The edge of the Expiring Soon window lies between this
        // row and the next, which is 8 days away.
        QTest::addRow("active, 7 days away less a minute") << "active" << 7.0 - 1.0 / 1440 << true << false;
        QTest::addRow("active, 8 days away") << "active" << 8.0 << false << false;
        // A past end puts a subscription in Expired whether its status is active or, as in the
        // next row, frozen.
        QTest::addRow("active, ended") << "active" << -1.0 << false << true;
        QTest::addRow("frozen, ended") << "frozen" << -1.0 << false << true;
        // Three days from its end, yet not in Expiring Soon: a frozen subscription does not count
        // there.
        QTest::addRow("frozen, running") << "frozen" << 3.0 << false << false;
        // The status alone is enough for Expired, even with 3 days still to run, and it keeps the
        // row out of Expiring Soon.
        QTest::addRow("expired status, running") << "expired" << 3.0 << false << true;
    }
    void listWindows()
    {
        QFETCH(QString, status);
        QFETCH(double, endDays);
        QFETCH(bool, expiringSoon);
        QFETCH(bool, expired);
        Desk d;
        d.t.insert("memberships", subscriptionRow("s1", "m1", "p1", days(endDays), status));
        // Each list is built explicitly, since a list reads nothing until it is asked to. All must
        // show the row in every case.
        await(d.lists.all()->build());
        await(d.lists.expiringSoon()->build());
        await(d.lists.expired()->build());
        QCOMPARE(d.lists.all()->count(), 1);
        QCOMPARE(d.lists.expiringSoon()->count(), expiringSoon ? 1 : 0);
        QCOMPARE(d.lists.expired()->count(), expired ? 1 : 0);
    }

    void paging_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<QList<int>>("sizes"); // after the first page and each further one
        // A page holds 100 rows and a short page ends the list: 150 rows give counts of 100, then
        // 150. With exactly 100 the first page is full, so hasMore stays true until a second read
        // adds nothing.
        QTest::addRow("150") << 150 << QList<int>{100, 150};
        QTest::addRow("exactly 100: one more read finds nothing") << 100 << QList<int>{100, 100};
        QTest::addRow("none") << 0 << QList<int>{0};
    }
    void paging()
    {
        QFETCH(int, rows);
        QFETCH(QList<int>, sizes);
        Desk d;
        QList<Row> subscriptions;
        // Ids are padded to three digits, and each row is dated i/1000 of a day, 86.4 seconds,
        // before the previous one, so the order is definite and s000 is the newest.
        for (int i = 0; i < rows; ++i)
            subscriptions << subscriptionRow(QStringLiteral("s%1").arg(i, 3, 10, QLatin1Char('0')), "m1",
                                             "p1", days(30), "active", days(-i / 1000.0));
        d.t.insert("memberships", subscriptions);
        SubscriptionListState &all = *d.lists.all();
        await(all.build());
        QList<int> seen{all.count()};
        // Records the count after each further page; the recorded sizes must match the table
        // exactly, so one read too many or too few fails.
        while (all.hasMore()) {
            await(all.loadMoreAsync());
            seen << all.count();
        }
        QCOMPARE(seen, sizes);
        QVERIFY(!all.loadingMore());
        // The first page is not counted: 150 rows give two sizes and a value of 1, no rows give
        // one size and 0. The empty second read of the 100-row case does count.
        QCOMPARE(all.pagesLoaded(), sizes.size() - 1);
        // Newest first.
        if (rows > 0)
            QCOMPARE(all.page().items.first().id, QStringLiteral("s000"));
        // Nothing more is read once a page came back short.
        await(all.loadMoreAsync());
        QCOMPARE(all.pagesLoaded(), sizes.size() - 1);
    }

    // The member-name search, with texts of any script and LIKE's own characters.
    void search_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("found");
        QTest::addRow("part of a name, any case") << "sar" << QStringList{"s1"};
        QTest::addRow("persian") << "احمد" << QStringList{"s2"};
        // This character takes two UTF-16 units in a QString, so it checks that the text is not
        // cut between them on its way to the query.
        QTest::addRow("emoji") << "💪" << QStringList{"s3"};
        // The quote has to reach the query as part of the text; it must not end an SQL string.
        QTest::addRow("quote") << "O'B" << QStringList{"s3"};
        // The percent sign is not escaped, so it matches each name instead of looking for a
        // literal percent.
        QTest::addRow("percent is a wildcard") << "%" << QStringList{"s1", "s2", "s3"};
        QTest::addRow("nobody") << "zzz" << QStringList{};
    }
    void search()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, found);
        Desk d;
        d.t.insert("members", {memberRow("m1", "Sara Khan"), memberRow("m2", "احمد رحیمی"),
                               memberRow("m3", "Liam O'Brien 💪")});
        // A subscription stores just the member's id, so finding one by name requires looking into
        // the members table.
        d.t.insert("memberships",
                   {subscriptionRow("s1", "m1", "p1", days(3)), subscriptionRow("s2", "m2", "p1", days(3)),
                    subscriptionRow("s3", "m3", "p1", days(3))});
        // Called without build() first: the search does the list's first read by itself.
        await(d.lists.all()->searchAsync(text));
        QCOMPARE(ids(*d.lists.all()), found);
        QCOMPARE(d.lists.all()->searchText(), text);
    }

    // After a write, All is read again and the other two start over, all
    // without a search.
    void writesRefreshTheThreeLists()
    {
        Desk d;
        // A plan of 5 days, so the new subscription falls inside the Expiring Soon window at once.
        d.t.insert("plans", planRow("p1", "Gold", 25, 5));
        d.t.insert("members", memberRow("m1", "Sara"));
        // A search that matches nobody empties both lists, so if a refresh kept the old text, the
        // counts below would stay at 0.
        await(d.lists.all()->searchAsync("nobody"));
        await(d.lists.expiringSoon()->searchAsync("nobody"));
        QCOMPARE(d.lists.all()->count(), 0);

        await(d.actions.createForPlanAsync("m1", "p1"));
        // Checked without waiting: All has been read again by the time the action's task is done.
        QCOMPARE(d.lists.all()->searchText(), QString());
        QCOMPARE(d.lists.all()->count(), 1);
        // Expiring Soon had been built: it is read again at once.
        QTRY_COMPARE(d.lists.expiringSoon()->count(), 1);
        QCOMPARE(d.lists.expiringSoon()->searchText(), QString());
        // Expired was never shown: it stays unbuilt until somebody reads it.
        QCOMPARE(d.lists.expired()->value(), SubscriptionListState::Value::None);
    }

    // Only the latest read counts.
    void olderAnswersAreDropped()
    {
        Desk d;
        d.t.insert("members", {memberRow("m1", "Sara"), memberRow("m2", "Omid")});
        d.t.insert("memberships",
                   {subscriptionRow("s1", "m1", "p1", days(3)), subscriptionRow("s2", "m2", "p1", days(3))});
        // Both searches are started before either is awaited, so two reads of the same list
        // overlap.
        auto first = d.lists.all()->searchAsync("Sara");
        auto second = d.lists.all()->searchAsync("Omid");
        // Tasks cannot be copied, so they are moved into await. Both must finish before the check,
        // or a late first answer could still arrive unseen.
        await(std::move(first));
        await(std::move(second));
        QCOMPARE(ids(*d.lists.all()), QStringList{"s2"});
    }

    void failedReadShowsTheError()
    {
        Desk d;
        // A row that cannot be read as a subscription is left out of the page;
        // a read that fails as a whole shows its error.
        d.t.insert("memberships",
                   {subscriptionRow("s1", "m1", "p1", days(3)),
                    with(subscriptionRow("s2", "m1", "p1", days(3)), "created_at", "not a date")});
        await(d.lists.all()->build());
        QVERIFY(!d.lists.all()->hasError());
        QCOMPARE(ids(*d.lists.all()), QStringList{"s1"});

        d.t.rows("DROP TABLE memberships");
        // The list still holds its earlier page; discarding it makes the next build read the table
        // again and meet the failure.
        d.lists.all()->discard();
        await(d.lists.all()->build());
        QVERIFY(d.lists.all()->hasError());
        QVERIFY2(d.lists.all()->errorText().contains("memberships"), qPrintable(d.lists.all()->errorText()));
    }
};

// Runs with an event loop but no GUI, so no display is needed. The moc include below is required
// because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(SubscriptionsTest)
#include "tst_subscriptions.moc"

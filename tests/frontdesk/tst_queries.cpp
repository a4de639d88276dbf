// The listing queries over a small real database: search patterns, paging,
// the joined lists, the subscription windows and the lookups.

#include "data/SqlConnection.h"
#include "data/queries/CatalogQueries.h"
#include "data/queries/HistoryQueries.h"
#include "data/queries/MemberQueries.h"
#include "data/queries/QueryIndexes.h"
#include "data/queries/SubscriptionQueries.h"
#include "fixture.h"

#include <QSet>

using namespace trelvo;
using namespace trelvo::test;

namespace {

// Sorts by character code, capitals before small letters, so "ali%" comes after "Zara". The
// expected lists have to be written in that order.
QStringList sortedNames(const QList<Member> &members)
{
    QStringList names;
    for (const Member &m : members)
        names << m.name;
    names.sort();
    return names;
}

// Sorting drops the order of the query, so callers check which rows came back and not their
// sequence. The expected ids must be sorted too, for example "past" before "past-7d".
QStringList ids(const QList<Membership> &rows)
{
    QStringList out;
    for (const Membership &m : rows)
        out << m.id;
    out.sort();
    return out;
}

// The number is padded to three digits, so 7 gives "e007". A higher number is an older row, the
// reverse of the member and locker rows in the paging test.
Row equipmentRow(int i)
{
    const QString id = QStringLiteral("e%1").arg(i, 3, 10, QLatin1Char('0'));
    return Row{{QStringLiteral("id"), id},
               {QStringLiteral("name"), QStringLiteral("Bench ") + id},
               {QStringLiteral("purchase_date"), at(-i).toString()},
               {QStringLiteral("created_at"), at(-i).toString()},
               {QStringLiteral("updated_at"), at(-i).toString()}};
}

// Product 1 gets the id "p001", which the sales test refers to by that text.
Row productRow(int i)
{
    const QString id = QStringLiteral("p%1").arg(i, 3, 10, QLatin1Char('0'));
    return Row{{QStringLiteral("id"), id},
               {QStringLiteral("product_name"), QStringLiteral("Protein ") + id},
               {QStringLiteral("quantity"), qint64(5)},
               {QStringLiteral("price"), 3.5},
               {QStringLiteral("created_at"), at(-i).toString()}};
}

// Without a memberId the column is NULL, which makes a locker that belongs to nobody.
Row lockerRow(const QString &id, const QString &name, const Timestamp &created, const QVariant &memberId = {})
{
    return Row{{QStringLiteral("id"), id},
               {QStringLiteral("user_id"), QStringLiteral("u1")},
               {QStringLiteral("name"), name},
               {QStringLiteral("member_id"), memberId},
               {QStringLiteral("created_at"), created.toString()},
               {QStringLiteral("updated_at"), created.toString()}};
}

// The 250-row paging walk of one list kind.
template <typename Record> void walkPages(queries::PagedSource<Record> source, queries::Recount recount)
{
    // Expects 250 live rows in the source. A failed check returns from this helper only and not
    // from the test that called it, so callers should have nothing left to do after the walk.
    auto state = await(queries::loadFirstPage(source, QString()));
    QCOMPARE(state.items.size(), 100);
    QCOMPARE(state.totalCount, 250);
    QCOMPARE(state.page, 1);
    QCOMPARE(state.pageSize, 100);
    QVERIFY(!state.loadingMore);
    QList<int> sizes;
    while (state.canLoadMore()) {
        // The caller marks the state as loading before it asks for more, and the state that comes
        // back must have the mark cleared.
        state.loadingMore = true;
        state = await(queries::loadNextPage(source, state, recount));
        sizes << int(state.items.size());
    }
    // These are running totals, not page sizes: 100 rows from the first load, then 200, then 250
    // after a last page of 50.
    QCOMPARE(sizes, (QList<int>{200, 250}));
    QCOMPARE(state.page, 3);
    QVERIFY(!state.loadingMore);
    QVERIFY(!state.canLoadMore());
    // If pages overlapped, one row could appear twice while another was missing and the total
    // would still be 250. Counting distinct ids rules that out.
    QSet<QString> distinct;
    for (const Record &r : state.items)
        distinct.insert(r.id);
    QCOMPARE(distinct.size(), 250);
}

} // namespace

class QueriesTest : public QObject
{
    Q_OBJECT

private slots:
    void memberSearch_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<QStringList>("names");
        // "Ali Deleted" is missing on purpose: it matches several of these searches but is
        // soft-deleted.
        const QStringList everyone{"Ali Khan", "Mina_Noori", "Zara", "ali%"};
        QTest::addRow("none") << "" << everyone;
        QTest::addRow("percent is a wildcard") << "%" << everyone;
        QTest::addRow("underscore is a wildcard") << "_" << everyone;
        QTest::addRow("blank matches names with a blank") << " " << QStringList{"Ali Khan"};
        QTest::addRow("ascii case ignored") << "ALI" << QStringList{"Ali Khan", "ali%"};
        // The underscore stands for exactly one character, so "a_n" finds the "a_N" in
        // "Mina_Noori". "Ali Khan" does not match, since nothing stands between its last "a" and
        // "n".
        QTest::addRow("underscore between letters") << "a_n" << QStringList{"Mina_Noori"};
        // The blank at the end is part of the search, and no name has "Zara" followed by a blank.
        QTest::addRow("not trimmed") << "Zara " << QStringList{};
        QTest::addRow("phone") << "0799" << QStringList{"Zara"};
        // The address comes from memberRow(), as the test sets no e-mail itself. It also shows
        // that the e-mail column is searched and not just the name.
        QTest::addRow("email") << "mina_noori@" << QStringList{"Mina_Noori"};
    }
    void memberSearch()
    {
        QFETCH(QString, search);
        QFETCH(QStringList, names);
        TempDatabase t;
        t.insert(QStringLiteral("members"),
                 {memberRow("m1", "Ali Khan"), memberRow("m2", "Mina_Noori"),
                  with(memberRow("m3", "Zara"), "phone", "0799123"), memberRow("m4", "ali%"),
                  with(memberRow("m5", "Ali Deleted"), "is_deleted", 1)});
        const MemberQueries q(*t.db);
        QCOMPARE(sortedNames(await(q.page(search, 0))), names);
        // The count has to apply the same search and the same deletion rule as the page; otherwise
        // the paging would expect rows that do not come.
        QCOMPARE(await(q.count(search)), names.size());
    }

    void pagingWalksToTheEnd_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addRow("members") << "members";
        QTest::addRow("equipment") << "equipment";
        QTest::addRow("products") << "products";
        QTest::addRow("lockers") << "lockers";
    }
    void pagingWalksToTheEnd()
    {
        QFETCH(QString, kind);
        TempDatabase t;
        QList<Row> rows;
        // One row more than the 250 that walkPages() expects, because the last one is marked
        // deleted after the loop.
        for (int i = 0; i < 251; ++i) {
            const QString id = QStringLiteral("%1").arg(i, 3, 10, QLatin1Char('0'));
            // Members get a later time with each step, so the deleted last row is the newest and
            // would turn up on the first page if the filter were missing.
            if (kind == "members")
                rows << memberRow("m" + id, "Member " + id, {}, "active", at(0, i));
            else if (kind == "equipment")
                rows << equipmentRow(i);
            else if (kind == "products")
                rows << productRow(i);
            else
                rows << lockerRow("l" + id, "Locker " + id, at(0, i));
        }
        // One soft-deleted row more, never counted.
        rows.last().set(QStringLiteral("is_deleted"), qint64(1));
        // The kind is also the table name, except for products, which are stored in "inventory".
        const QString table = kind == "products" ? "inventory" : kind;
        t.insert(table, rows);
        if (kind == "members")
            walkPages(MemberQueries(*t.db).pagedSource(), queries::Recount::Yes);
        else if (kind == "equipment")
            walkPages(EquipmentQueries(*t.db).pagedSource(), queries::Recount::Yes);
        else if (kind == "products")
            walkPages(ProductQueries(*t.db).pagedSource(), queries::Recount::No);
        else
            walkPages(LockerQueries(*t.db).pagedSource(), queries::Recount::Yes);
    }

    // Plan names of active memberships joined by ", "; none gives NULL;
    // newest member first.
    void membersPageJoinsActivePlanNames()
    {
        TempDatabase t;
        // "No Plan" is created later than "Two Plans", so it must come first although it is
        // inserted second.
        t.insert("members", {memberRow("m1", "Two Plans", {}, "active", at(0, 1)),
                             memberRow("m2", "No Plan", {}, "active", at(0, 2))});
        t.insert("plans", {planRow("p1", "Gold"), planRow("p2", "Yoga"), planRow("p3", "Old")});
        // The third membership is cancelled, so its plan "Old" must not show up in the joined
        // names.
        t.insert("memberships", {membershipRow("s1", "m1", "p1", at(30).toString()),
                                 membershipRow("s2", "m1", "p2", at(30).toString()),
                                 membershipRow("s3", "m1", "p3", at(30).toString(), "cancelled")});
        const QList<Member> page = await(MemberQueries(*t.db).page({}, 0));
        QCOMPARE(page.size(), 2);
        QCOMPARE(page[0].name, QStringLiteral("No Plan"));
        QVERIFY(!page[0].plan_name);
        // Sorted because the order of the names is not the point here; only which names are joined
        // is checked.
        QStringList plans = page[1].plan_name.value_or(QString()).split(", ");
        plans.sort();
        QCOMPARE(plans, (QStringList{"Gold", "Yoga"}));
    }

    // The unsearched count is kept between reads. It must follow every kind
    // of write, while the name index reads the same table's writes, and a
    // commit made through another connection to the file.
    void memberCountFollowsWrites()
    {
        TempDatabase t;
        t.insert("members", {memberRow("m1", "Ana"), memberRow("m2", "Bo"), memberRow("m3", "Cy")});
        const MemberQueries q(*t.db);
        // Counts straight from the table, past MemberQueries, and so gives the figure that the
        // kept count has to match.
        const auto live = [&t] {
            return t.scalar("SELECT COUNT(*) FROM members WHERE is_deleted = 0").toLongLong();
        };
        QCOMPARE(await(q.count({})), qint64(3));
        // Only "Ana" contains an "a". This search also makes the name index read the table before
        // the next write.
        QCOMPARE(await(q.searchByName("a", 10)).size(), 1);
        t.insert("members", {memberRow("m4", "Dee"), memberRow("m5", "Eve")});
        // "Dee" and "Eve" match. The search comes before the count on purpose: the name index
        // takes notice of the insert first, and the count must still learn of it and go from 3 to
        // 5.
        QCOMPARE(await(q.searchByName("e", 10)).size(), 2);
        QCOMPARE(await(q.count({})), qint64(5));
        await(t.db->execute("UPDATE members SET is_deleted = 1 WHERE id = 'm1'"));
        QCOMPARE(await(q.count({})), qint64(4));
        // Restoring m1 brings the count to 5 and removing m5 takes it back to 4, so two kinds of
        // write lie between the reads.
        await(t.db->execute("UPDATE members SET is_deleted = 0 WHERE id = 'm1'"));
        await(t.db->execute("DELETE FROM members WHERE id = 'm5'"));
        QCOMPARE(await(q.count({})), live());
        {
            // A second connection to the same database file, closed at the end of the block. Its
            // commit does not pass through t.db, so the kept count has to notice it by other
            // means. Of m1 to m4, only m1 and m4 stay live.
            auto other = SqlConnection::open(t.dir.filePath(QStringLiteral("gym_management.db")));
            other->execute("UPDATE members SET is_deleted = 1 WHERE id IN ('m2', 'm3')");
        }
        QCOMPARE(await(q.count({})), qint64(2));
        // Asks once more with no write in between, so a count that was kept after the outside
        // commit must also be right.
        QCOMPARE(await(q.count({})), live());
    }

    void subscriptionLists_data()
    {
        QTest::addColumn<int>("list");
        QTest::addColumn<QString>("search");
        QTest::addColumn<QStringList>("expected");
        // The lists travel through the data table as plain integers and are cast back to
        // SubscriptionList in the test, which avoids registering the enum as a metatype.
        const int all = int(SubscriptionList::All), soon = int(SubscriptionList::ExpiringSoon),
                  expired = int(SubscriptionList::Expired);
        // All rows but the soft-deleted one, whatever their status or end date.
        QTest::addRow("all") << all << "" << QStringList{"ends-now", "expired-future", "in-7d",
                                                         "past",     "past-7d",        "tomorrow"};
        // "ends-now" is not in this list, as the end must lie after now, and "past-7d" misses the
        // upper limit by 1000 microseconds.
        QTest::addRow("expiring soon: after now, up to exactly 7 days")
            << soon << "" << QStringList{"in-7d", "tomorrow"};
        // "expired-future" ends in 20 days but counts through its status. "ends-now" is not here
        // either: an end equal to now belongs to neither of the two narrower lists.
        QTest::addRow("expired: ended or marked expired")
            << expired << "" << QStringList{"expired-future", "past"};
        QTest::addRow("all, searched by member name") << all << "sara" << QStringList{"in-7d", "tomorrow"};
        QTest::addRow("expiring soon, searched") << soon << "sara" << QStringList{"in-7d", "tomorrow"};
        QTest::addRow("expired, searched") << expired << "omar" << QStringList{"expired-future", "past"};
        // The underscore matches any single character, so both member names fit and the result is
        // the same as without a search.
        QTest::addRow("search wildcard")
            << all << "_"
            << QStringList{"ends-now", "expired-future", "in-7d", "past", "past-7d", "tomorrow"};
    }
    void subscriptionLists()
    {
        QFETCH(int, list);
        QFETCH(QString, search);
        QFETCH(QStringList, expected);
        TempDatabase t;
        // One fixed time is used for the rows and for the query, so the limits at now and at seven
        // days are hit exactly instead of drifting with the clock.
        const Timestamp now = at(0);
        t.insert("members", {memberRow("sara", "Sara"), memberRow("omar", "Omar")});
        t.insert("memberships",
                 {membershipRow("tomorrow", "sara", "p", at(1).toString()),
                  membershipRow("in-7d", "sara", "p", now.addDays(7).toString()),
                  membershipRow("past-7d", "omar", "p", now.addDays(7).addMicros(1000).toString()),
                  membershipRow("ends-now", "omar", "p", now.toString()),
                  membershipRow("past", "omar", "p", at(-1).toString()),
                  membershipRow("expired-future", "omar", "p", at(20).toString(), "expired"),
                  with(membershipRow("deleted", "omar", "p", at(-1).toString()), "is_deleted", 1)});
        const auto rows = await(SubscriptionQueries(*t.db).page(SubscriptionList(list), search, 0, now));
        QCOMPARE(ids(rows), expected);
    }

    // 100 rows a page; has-more turns false on a short page.
    void subscriptionPaging()
    {
        TempDatabase t;
        QList<Row> rows;
        // No member "m" is stored, so this also shows that a subscription is listed when its
        // member row is absent.
        for (int i = 0; i < 150; ++i)
            rows << membershipRow(QStringLiteral("s%1").arg(i, 3, 10, QLatin1Char('0')), "m", "p",
                                  at(30).toString(), "active", {}, at(0, i));
        t.insert("memberships", rows);
        const SubscriptionQueries q(*t.db);
        SubscriptionPage state = await(q.loadFirst(SubscriptionList::All));
        QCOMPARE(state.items.size(), 100);
        // The highest number has the latest creation time, so the first page runs from s149 down
        // to s050.
        QCOMPARE(state.items.first().id, QStringLiteral("s149"));
        QVERIFY(state.hasMore);
        // Pages are counted from 0 here, unlike the state in walkPages(), whose first page is 1.
        QCOMPARE(state.pageIndex, 0);
        // Set by the caller before the request, as in walkPages(); the returned state must have it
        // cleared again.
        state.loading = true;
        state = await(q.loadMore(SubscriptionList::All, state));
        QCOMPARE(state.items.size(), 150);
        QCOMPARE(state.pageIndex, 1);
        // The second page brings 50 rows, fewer than a full page, and that ends the list.
        QVERIFY(!state.hasMore);
        QVERIFY(!state.loading);
        QVERIFY(!state.canLoadMore());
    }

    void activeMembership_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<int>("endDay");
        QTest::addColumn<int>("startDay");
        QTest::addColumn<int>("deleted");
        QTest::addColumn<bool>("found");
        QTest::addRow("active, ends later") << "active" << 5 << -5 << 0 << true;
        // The start date plays no part: a membership that begins in ten days is found as long as
        // its status is active and its end lies ahead.
        QTest::addRow("starts in the future") << "active" << 40 << 10 << 0 << true;
        QTest::addRow("ended") << "active" << -1 << -30 << 0 << false;
        QTest::addRow("frozen") << "frozen" << 5 << -5 << 0 << false;
        QTest::addRow("cancelled") << "cancelled" << 5 << -5 << 0 << false;
        // The status is matched with regard to case, in contrast to the name search and the card
        // code.
        QTest::addRow("status compared exactly") << "Active" << 5 << -5 << 0 << false;
        QTest::addRow("soft-deleted") << "active" << 5 << -5 << 1 << false;
    }
    void activeMembership()
    {
        QFETCH(QString, status);
        QFETCH(int, endDay);
        QFETCH(int, startDay);
        QFETCH(int, deleted);
        QFETCH(bool, found);
        TempDatabase t;
        t.insert("memberships",
                 with(membershipRow("s1", "m1", "p", at(endDay).toString(), status, at(startDay).toString()),
                      "is_deleted", deleted));
        const auto result = await(SubscriptionQueries(*t.db).activeOf("m1", at(0)));
        // Only whether a row is found is compared, because the table holds a single membership.
        QCOMPARE(result.has_value(), found);
    }

    void activeMembershipTakesTheLatestEnd()
    {
        TempDatabase t;
        // Member m1 has two memberships that qualify, and the one ending on day 60 must win over
        // day 3. The row of m2 ends later still and must not be picked up.
        t.insert("memberships", {membershipRow("soon", "m1", "p", at(3).toString()),
                                 membershipRow("later", "m1", "p", at(60).toString()),
                                 membershipRow("other", "m2", "p", at(90).toString())});
        QCOMPARE(await(SubscriptionQueries(*t.db).activeOf("m1", at(0)))->id, QStringLiteral("later"));
    }

    void cardCode_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("member");
        // The second column is the id of the member to be found, and an empty text means that no
        // member may be found.
        QTest::addRow("exact") << "3f2a9c1e-aaaa-4bbb-8ccc-0123456789ab"
                               << "m1";
        QTest::addRow("upper case") << "3F2A9C1E-AAAA-4BBB-8CCC-0123456789AB"
                                    << "m1";
        // The code is compared for equality and not as a pattern, so a lone percent sign does not
        // match everyone as it does in the member search.
        QTest::addRow("percent alone") << "%"
                                       << "";
        QTest::addRow("underscores in place of letters") << "3f2a9c1e_aaaa_4bbb_8ccc_0123456789ab"
                                                         << "";
        // The stored code itself is "50%_off". The next row scans "50xyoff", which would match if
        // the stored text were used as a pattern.
        QTest::addRow("percent matched literally") << "50%_off"
                                                   << "m3";
        QTest::addRow("not the percent's match") << "50xyoff"
                                                 << "";
        QTest::addRow("soft-deleted member") << "deleted-code"
                                             << "";
        // m2-id has no uuid, so its id serves as the card code, and it too is compared without
        // regard to ASCII case.
        QTest::addRow("null uuid: the id is the card") << "M2-ID"
                                                       << "m2-id";
        QTest::addRow("empty") << ""
                               << "";
        // The text is compared as a value like any other code, so the quote and the condition in
        // it have no effect.
        QTest::addRow("sql text") << "' OR 1=1 --"
                                  << "";
        // SQLite's NOCASE folds only the letters A to Z, so "ÄBC" does not find the stored "äbc".
        QTest::addRow("non-ascii case kept") << "ÄBC"
                                             << "";
    }
    void cardCode()
    {
        QFETCH(QString, code);
        QFETCH(QString, member);
        TempDatabase t;
        t.insert("members",
                 {memberRow("m1", "Ali", "3f2a9c1e-aaaa-4bbb-8ccc-0123456789ab"), memberRow("m2-id", "Nulla"),
                  memberRow("m3", "Percent", "50%_off"), memberRow("m4", "Umlaut", "äbc"),
                  with(memberRow("m5", "Gone", "deleted-code"), "is_deleted", 1)});
        const auto found = await(MemberQueries(*t.db).byCardCode(code));
        // A missing result is turned into an empty text, to fit the expected column.
        QCOMPARE(found ? found->id : QString(), member);
    }

    // The card lookup and a member's subscription use an index, not a scan.
    void lookupsUseTheIndexes()
    {
        TempDatabase t;
        t.insert("members", memberRow("m1", "Ali", "abc"));
        // Runs the index statements itself, so the test depends on their text and not on when the
        // application happens to execute them.
        for (const QString &sql : queries::indexStatements())
            await(t.db->execute(sql));
        // Joins the steps of the query plan into one line, in which the name of an index can be
        // searched for.
        const auto plan = [&](const QString &sql, const QVariantList &args) {
            QStringList details;
            for (const Row &row : await(t.db->rawQuery("EXPLAIN QUERY PLAN " + sql, args)))
                details << row.value(u"detail").toString();
            return details.join(" | ");
        };
        // SQLite uses an index on an expression only if the query has the same expression and
        // collation. Changing COALESCE(uuid, id) or NOCASE on one side alone would turn the lookup
        // into a scan. The statement is written out here, so it has to follow changes to the real
        // lookup by hand.
        QVERIFY2(plan("SELECT * FROM members WHERE COALESCE(uuid, id) = ? COLLATE NOCASE AND is_deleted = 0 "
                      "LIMIT ?",
                      {"abc", 1})
                     .contains("idx_members_card_code"),
                 "card lookup");
        // Equality on member and status with a range on the end date, the same conditions that the
        // activeOf() tests check by their results.
        QVERIFY2(plan("SELECT * FROM memberships WHERE member_id = ? AND status = ? AND end_date >= ? AND "
                      "is_deleted = 0",
                      {"m1", "active", "2025"})
                     .contains("idx_memberships_member_status"),
                 "subscription lookup");
    }

    void lockersOrderAndMemberName()
    {
        TempDatabase t;
        t.insert("members", memberRow("m1", "Karim"));
        // Names are ordered without regard to case: by character code "A-1" would come before
        // "a-0". Locker l4 points at a member that does not exist and must stay in the list, just
        // without a member name.
        t.insert("lockers", {lockerRow("l1", "b-2", at(0)), lockerRow("l2", "A-1", at(0), "m1"),
                             lockerRow("l3", "a-0", at(-1)), lockerRow("l4", "c", at(0), "missing")});
        const QList<Locker> rows = await(LockerQueries(*t.db).page({}, 0));
        QStringList order;
        for (const Locker &l : rows)
            order << l.name + "/" + l.member_name.value_or("-");
        QCOMPARE(order, (QStringList{"a-0/-", "A-1/Karim", "b-2/-", "c/-"}));
    }

    void attendancePage_data()
    {
        QTest::addColumn<QString>("member");
        QTest::addColumn<int>("fromDay");
        QTest::addColumn<int>("toDay");
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("pageSize");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<int>("count");
        // Marks a limit that is not set. attendancePage() tests for the literal 999, so the two
        // have to be changed together.
        const int none = 999;
        // Four of the five rows: a5 is soft-deleted and appears in no list and no count.
        QTest::addRow("all, newest first")
            << "" << none << none << 1 << 100 << QStringList{"a4", "a3", "a2", "a1"} << 4;
        // Pages are counted from 1. With two rows a page, a4 and a3 fill the first, and the second
        // holds a2 and a1. The count stays 4, as it ignores the paging.
        QTest::addRow("second page of two") << "" << none << none << 2 << 2 << QStringList{"a2", "a1"} << 4;
        QTest::addRow("one member") << "m1" << none << none << 1 << 100 << QStringList{"a3", "a1"} << 2;
        QTest::addRow("from, inclusive")
            << "" << -2 << none << 1 << 100 << QStringList{"a4", "a3", "a2"} << 3;
        QTest::addRow("to, inclusive") << "" << none << -2 << 1 << 100 << QStringList{"a2", "a1"} << 2;
        // m2 has a2 on day -2 and a4 on day 0, and the upper limit of day -1 leaves only a2.
        QTest::addRow("all three") << "m2" << -3 << -1 << 1 << 100 << QStringList{"a2"} << 1;
    }
    void attendancePage()
    {
        QFETCH(QString, member);
        QFETCH(int, fromDay);
        QFETCH(int, toDay);
        QFETCH(int, page);
        QFETCH(int, pageSize);
        QFETCH(QStringList, expected);
        QFETCH(int, count);
        TempDatabase t;
        const auto checkIn = [](const QString &id, const QString &memberId, int day, int deleted = 0) {
            return Row{{"id", id},
                       {"member_id", memberId},
                       {"check_in", at(day).toString()},
                       {"created_at", at(day).toString()},
                       {"is_deleted", deleted}};
        };
        t.insert("attendance", {checkIn("a1", "m1", -3), checkIn("a2", "m2", -2), checkIn("a3", "m1", -1),
                                checkIn("a4", "m2", 0), checkIn("a5", "m1", 0, 1)});
        // A field that is left unset puts no condition on the query, so each row of the table sets
        // only the limits it is about.
        AttendanceFilter filter;
        if (!member.isEmpty())
            filter.memberId = member;
        if (fromDay != 999)
            filter.from = at(fromDay);
        if (toDay != 999)
            filter.to = at(toDay);
        const AttendanceQueries q(*t.db);
        QStringList got;
        for (const Attendance &a : await(q.page(filter, page, pageSize)))
            got << a.id;
        QCOMPARE(got, expected);
        QCOMPARE(await(q.count(filter)), count);
    }

    // A sale whose product row, or whose member's row, is gone is not
    // listed; a walk-in (no member) is, marked as one.
    void saleHistory()
    {
        TempDatabase t;
        t.insert("members", memberRow("m1", "Buyer"));
        t.insert("inventory", {productRow(1), productRow(2)});
        const auto sale = [](const QString &id, const QString &product, const QVariant &member, int day) {
            return Row{{"id", id},       {"product_id", product}, {"member_id", member},
                       {"quantity", 3},  {"total", 10.5},         {"sold_at", at(day).toString()},
                       {"is_deleted", 0}};
        };
        // s3 drops out because its member row is gone, s4 and s6 because their product is. That
        // leaves s2, s1 and s5, newest first.
        t.insert("product_sales", {sale("s1", "p001", "m1", -2), sale("s2", "p002", "m1", -1),
                                   sale("s3", "p001", "removed", 0), sale("s4", "gone", "m1", 0),
                                   sale("s5", "p001", QVariant(), -3), sale("s6", "gone", QVariant(), -3)});
        const QList<Row> all = await(SaleQueries(*t.db).all());
        QCOMPARE(all.size(), 3);
        // Both the names and the order of the columns are fixed, so adding or moving a column in
        // the query fails here.
        QCOMPARE(all[0].columns(),
                 (QStringList{"created_at", "amount", "description", "member_name", "walk_in"}));
        QCOMPARE(all[0].value(u"created_at").toString(), at(-1).toString());
        // The description is the quantity as text, here the 3 that was sold.
        QCOMPARE(all[0].value(u"description"), QVariant(QStringLiteral("3")));
        QCOMPARE(all[0].value(u"member_name").toString(), QStringLiteral("Buyer"));
        QCOMPARE(all[0].value(u"walk_in").toLongLong(), 0);
        // The last row is s5, the walk-in from day -3: it has no member name, and walk_in is 1
        // instead of 0.
        QCOMPARE(all[2].value(u"created_at").toString(), at(-3).toString());
        QVERIFY(all[2].isNull(u"member_name"));
        QCOMPARE(all[2].value(u"walk_in").toLongLong(), 1);
        // Of the three sales of p001, s3 is left out for its missing member, so s1 comes first and
        // the walk-in s5 second.
        const QList<Row> one = await(SaleQueries(*t.db).ofProduct("p001"));
        QCOMPARE(one.size(), 2);
        QCOMPARE(one[0].value(u"amount").toDouble(), 10.5);
        QCOMPARE(one[1].value(u"walk_in").toLongLong(), 1);
    }

    void paymentsOfMember()
    {
        TempDatabase t;
        t.insert("invoices", {Row{{"id", "i1"}, {"member_id", "m1"}, {"amount", 10.0}},
                              Row{{"id", "i2"}, {"member_id", "m2"}, {"amount", 10.0}}});
        // A payment holds no member id. It belongs to a member through its invoice, so i1 leads to
        // m1 and i2 to m2.
        const auto payment = [](const QString &id, const QString &invoice, int day, int deleted = 0) {
            return Row{{"id", id},
                       {"invoice_id", invoice},
                       {"amount", 10.0},
                       {"status", "completed"},
                       {"created_at", at(day).toString()},
                       {"is_deleted", deleted}};
        };
        t.insert("payments", {payment("p1", "i1", -2), payment("p2", "i1", -1), payment("p3", "i2", 0),
                              payment("p4", "i1", 0, 1)});
        QStringList got;
        for (const Payment &p : await(PaymentQueries(*t.db).ofMember("m1")))
            got << p.id;
        // p3 belongs to the other member and p4 is soft-deleted. The full list below contains p3
        // as well and so has three rows.
        QCOMPARE(got, (QStringList{"p2", "p1"}));
        QCOMPARE(await(PaymentQueries(*t.db).all()).size(), 3);
    }

    // A row that cannot be read (stored by another program, or downloaded
    // before rows were checked) is left out of a list, never failing it, and
    // the paging still walks to the end. A single lookup of it still fails.
    void unreadableRowsAreLeftOutOfLists()
    {
        TempDatabase t;
        QList<Row> members;
        QList<Row> subscriptions;
        // The newest row has number 149, so the first page holds 149 down to 50 and the damaged
        // rows 140 and 141 fall into it.
        for (int i = 0; i < 150; ++i) {
            const QString id = QStringLiteral("%1").arg(i, 3, 10, QLatin1Char('0'));
            members << memberRow("m" + id, "Member " + id, {}, "active", at(0, i));
            subscriptions << membershipRow("s" + id, "m" + id, "p", at(30).toString(), "active", {},
                                           at(0, i));
        }
        // In the first page of each list, newest first.
        members[140].set(QStringLiteral("join_date"), QStringLiteral("garbage"));
        members[141].set(QStringLiteral("email"), QVariant()); // reads: no e-mail
        // Has the shape of a date, but February has no 30th day, so the row cannot be read.
        subscriptions[140].set(QStringLiteral("end_date"), QStringLiteral("2024-02-30"));
        t.insert("members", members);
        t.insert("memberships", subscriptions);
        t.insert("plans", {planRow("p1", "Good"), with(planRow("p2", "Bad"), "name", QVariant())});

        const MemberQueries memberQueries(*t.db);
        auto memberPages = await(queries::loadFirstPage(memberQueries.pagedSource(), QString()));
        // 100 rows are fetched and one is dropped. The total remains 150 because the count does
        // not read the rows as records.
        QCOMPARE(memberPages.items.size(), 99);
        QCOMPARE(memberPages.totalCount, 150);
        QVERIFY(memberPages.canLoadMore());
        memberPages.loadingMore = true;
        memberPages = await(queries::loadNextPage(memberQueries.pagedSource(), memberPages));
        QCOMPARE(memberPages.items.size(), 149);
        // 149 items never reach the total of 150, so the end must not depend on the two being
        // equal; otherwise the list would ask for more without end.
        QVERIFY(!memberPages.canLoadMore());

        const SubscriptionQueries subscriptionQueries(*t.db);
        SubscriptionPage subscriptionPages = await(subscriptionQueries.loadFirst(SubscriptionList::All));
        QCOMPARE(subscriptionPages.items.size(), 99);
        // The list has 99 items, fewer than a full page, and still there is more: the dropped row
        // must not make the page look like the last one.
        QVERIFY(subscriptionPages.hasMore);
        subscriptionPages.loading = true;
        subscriptionPages = await(subscriptionQueries.loadMore(SubscriptionList::All, subscriptionPages));
        QCOMPARE(subscriptionPages.items.size(), 149);
        QVERIFY(!subscriptionPages.hasMore);

        const QList<Plan> plans = await(PlanQueries(*t.db).list({}));
        // Plan p2 has no name and is left out, while p1 beside it is still listed.
        QCOMPARE(plans.size(), 1);
        QCOMPARE(plans.first().id, QStringLiteral("p1"));
        try {
            await(PlanQueries(*t.db).byId("p2"));
            QFAIL("the lookup should fail");
        } catch (const AppError &e) {
            // The message has to name the table and the column, so that the damaged value can be
            // found.
            QVERIFY2(e.message().contains("plans.name"), qPrintable(e.message()));
        }
        // An id that does not exist gives an empty result and no error, which keeps it apart from
        // a row that exists but cannot be read.
        QVERIFY(!await(PlanQueries(*t.db).byId("missing")));
    }
};

QTEST_GUILESS_MAIN(QueriesTest)
#include "tst_queries.moc"

// The members page against the statement it replaced (members × memberships ×
// plans grouped whole, then paged), on randomly generated databases: the same
// rows in the same order with the same columns, the same plan names, and the
// plan names in membership order.

#include "data/queries/MemberQueries.h"
#include "data/queries/PagedQuery.h"
#include "fixture.h"

#include <QRandomGenerator>

#include <algorithm>

using namespace trelvo;
using namespace trelvo::test;

namespace {

// The former statement, kept here as the reference. `liveMemberships` adds
// the one intended change: a deleted membership no longer lends its plan name.
QString referenceSql(bool searching, bool liveMemberships)
{
    // With a search the statement takes five values, the pattern three times and then limit and
    // offset; without one it takes the last two. pageArgs() builds its list in this order.
    QString condition = QStringLiteral("m.is_deleted = 0");
    if (searching)
        condition += QStringLiteral(" AND (m.name LIKE ? OR m.email LIKE ? OR m.phone LIKE ?)");
    // The membership conditions stand in the ON clause, not in WHERE, so a member without an
    // active membership keeps its row. GROUP_CONCAT skips NULL names and gives NULL when no name
    // is left.
    return QStringList{
        QStringLiteral("SELECT m.*, GROUP_CONCAT(p.name, ', ') as plan_name"),
        QStringLiteral("FROM members m"),
        QStringLiteral("LEFT JOIN memberships ms ON m.id = ms.member_id AND ms.status = 'active'") +
            (liveMemberships ? QStringLiteral(" AND ms.is_deleted = 0") : QString()),
        QStringLiteral("LEFT JOIN plans p ON ms.plan_id = p.id"),
        QStringLiteral("WHERE ") + condition,
        QStringLiteral("GROUP BY m.id"),
        QStringLiteral("ORDER BY m.created_at DESC"),
        QStringLiteral("LIMIT ? OFFSET ?"),
    }
        .join(QLatin1Char('\n'));
}

// Texts drawn from a few characters, so searches (wildcards included) hit.
QString randomText(QRandomGenerator &random, int maxLength)
{
    // There is no comma among these characters. A plan name therefore cannot contain the ", "
    // separator, and sortedPlans() can split a joined list without doubt.
    static const QString alphabet = QStringLiteral("ab_%z5 ");
    QString text;
    // The upper bound of bounded() is exclusive, so the length runs from 1 to maxLength and the
    // text is not empty.
    const int length = random.bounded(1, maxLength + 1);
    for (int i = 0; i < length; ++i)
        text += alphabet.at(random.bounded(int(alphabet.size())));
    return text;
}

// The expected plan names, collected while the rows are made and without any SQL, so that they are
// a second witness beside the reference statement.
struct Generated
{
    // member id -> its live active memberships as (created_at, id, plan name)
    QHash<QString, QList<std::tuple<QString, QString, QString>>> activePlans;
};

// A database of 0–250 members (some deleted, created_at often shared), each
// with 0–3 memberships of random status and deletion, over a few plans (one
// deleted, one membership pointing at no plan).
Generated fill(TempDatabase &t, QRandomGenerator &random)
{
    Generated made;
    // The loop below makes plans for the first four ids only, so a membership on "gone" points at
    // no plan row.
    const QStringList planIds{"p1", "p2", "p3", "p4", "gone"};
    QHash<QString, QString> planNames;
    QList<Row> plans;
    for (int i = 0; i < 4; ++i) {
        // The deleted plan keeps its entry in planNames: the statements do not look at a plan's
        // is_deleted, so it still lends its name, whereas a deleted membership does not.
        const QString name = i == 3 ? QStringLiteral("Retired") : randomText(random, 6);
        planNames.insert(planIds.at(i), name);
        plans << with(planRow(planIds.at(i), name), "is_deleted", qint64(i == 3 ? 1 : 0));
    }
    t.insert("plans", plans);

    QList<Row> members;
    QList<Row> memberships;
    // Gives 0 to 250 members, so that runs cover an empty table, a single page and several pages.
    const int count = random.bounded(251);
    for (int i = 0; i < count; ++i) {
        // The ids are random and so do not follow the order of insertion. With only 12 possible
        // creation times, many members tie, and the page has to order the ties as the reference
        // does.
        const QString id = QStringLiteral("m%1").arg(random.generate(), 8, 16, QLatin1Char('0'));
        Row member = memberRow(id, randomText(random, 8), {}, "active", at(0, random.bounded(12)));
        member.set("email", randomText(random, 5));
        member.set("phone", randomText(random, 4));
        member.set("is_deleted", qint64(random.bounded(7) == 0 ? 1 : 0));
        members << member;
        const int taken = random.bounded(4);
        for (int n = 0; n < taken; ++n) {
            const QString msId = QStringLiteral("s%1").arg(random.generate(), 8, 16, QLatin1Char('0'));
            const QString plan = planIds.at(random.bounded(int(planIds.size())));
            const QString status =
                random.bounded(3) == 0 ? QStringLiteral("expired") : QStringLiteral("active");
            const bool deleted = random.bounded(5) == 0;
            // Three possible times for up to three memberships make equal times frequent, and then
            // the membership id decides the order of the names.
            const Timestamp created = at(-random.bounded(3));
            memberships << with(membershipRow(msId, id, plan, at(30).toString(), status, {}, created),
                                "is_deleted", qint64(deleted ? 1 : 0));
            // Repeats the join conditions in plain code. A membership on "gone" is left out
            // because its plan name would be NULL and GROUP_CONCAT passes over it.
            if (status == QLatin1String("active") && !deleted && planNames.contains(plan))
                made.activePlans[id].append({created.toString(), msId, planNames.value(plan)});
        }
    }
    t.insert("members", members);
    t.insert("memberships", memberships);
    return made;
}

// SQLite does not promise an order for GROUP_CONCAT here, so both sides are sorted before they are
// compared: "zb, a5" and "a5, zb" give the same list. NULL gives an empty list.
QStringList sortedPlans(const QVariant &value)
{
    if (value.isNull())
        return {};
    QStringList names = value.toString().split(QStringLiteral(", "));
    names.sort();
    return names;
}

// A negative limit means no limit in SQLite, which is how the caller reads all rows at once with
// -1.
QVariantList pageArgs(const QString &search, qint64 offset, qint64 limit = queries::kPageSize)
{
    QVariantList args;
    if (!search.isEmpty()) {
        const QString pattern = queries::searchPattern(search);
        args = {pattern, pattern, pattern};
    }
    return args << limit << offset;
}

} // namespace

class TestMembersPageRandom : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void sameRowsAsTheGroupedStatement_data()
    {
        QTest::addColumn<quint32>("seed");
        // The fixed seeds give the same databases in each run, while the fresh one below tries a
        // new one. Its row name shows the seed, so a failure can be repeated by adding that number
        // here.
        for (quint32 seed : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u, 9u, 10u, 11u, 12u})
            QTest::addRow("seed %u", seed) << seed;
        const quint32 fresh = QRandomGenerator::global()->generate();
        QTest::addRow("seed %u (fresh)", fresh) << fresh;
    }

    void sameRowsAsTheGroupedStatement()
    {
        QFETCH(quint32, seed);
        // All random choices come from this one generator in a fixed order. An extra draw anywhere
        // in fill() changes the database of every seed.
        QRandomGenerator random(seed);
        TempDatabase t;
        const Generated made = fill(t, random);
        const MemberQueries members(*t.db);

        for (const QString &search :
             {QString(), QStringLiteral("a"), QStringLiteral("%"), QStringLiteral("_"), QStringLiteral("a_"),
              QStringLiteral("%5"), QStringLiteral("zzzz"), QStringLiteral(" ")}) {
            const bool searching = !search.isEmpty();
            const qint64 total = await(members.count(search));
            // Whether deleted memberships are joined does not change which members come back, as
            // the left joins are grouped per member, so the former statement serves to check the
            // count.
            const QList<Row> everyRow =
                await(t.db->rawQuery(referenceSql(searching, false), pageArgs(search, 0, -1)));
            QCOMPARE(total, everyRow.size());
            // With 130 matches, offset 100 gives the last 30 rows, and 200, 130 and 167 give empty
            // pages. An empty table makes all five pages empty.
            for (const qint64 offset : {qint64(0), qint64(100), qint64(200), total, total + 37}) {
                const QString where = QStringLiteral("search \"%1\", offset %2").arg(search).arg(offset);
                const QVariantList args = pageArgs(search, offset);
                const QList<Row> reference = await(t.db->rawQuery(referenceSql(searching, false), args));
                // Same rows as the reference, but without the names lent by deleted memberships.
                // It is used for plan_name only.
                const QList<Row> live = await(t.db->rawQuery(referenceSql(searching, true), args));
                const QList<Row> rows = await(t.db->rawQuery(MemberQueries::pageSql(searching), args));
                const QList<Member> records = await(members.page(search, offset));
                // Has to come before the loop, which uses one index for all four lists.
                QVERIFY2(rows.size() == reference.size(), qPrintable(where));
                QCOMPARE(records.size(), rows.size());
                for (qsizetype i = 0; i < rows.size(); ++i) {
                    const Row &row = rows.at(i);
                    const QString id = row.value(u"id").toString();
                    QVERIFY2(row.columns() == reference.at(i).columns(), qPrintable(where));
                    // plan_name is taken out on both sides because it may differ from the former
                    // statement by design; the other values must agree in each column.
                    QVERIFY2(row.without({"plan_name"}).values() ==
                                 reference.at(i).without({"plan_name"}).values(),
                             qPrintable(where + QStringLiteral(", row %1").arg(i)));
                    QCOMPARE(records.at(i).id, id);
                    QCOMPARE(sortedPlans(row.value(u"plan_name")),
                             sortedPlans(live.at(i).value(u"plan_name")));

                    // Tuples compare by creation time first and then by id, which is the
                    // membership order. A member without an entry yields an empty list.
                    auto plans = made.activePlans.value(id);
                    std::sort(plans.begin(), plans.end());
                    QStringList inOrder;
                    for (const auto &plan : std::as_const(plans))
                        inOrder << std::get<2>(plan);
                    // No plan must come back as NULL and not as an empty text. In the record both
                    // end up as "", so only the comparison of the raw row tells them apart.
                    const QVariant expected = inOrder.isEmpty() ? QVariant() : QVariant(inOrder.join(", "));
                    QCOMPARE(row.value(u"plan_name"), expected);
                    QCOMPARE(records.at(i).plan_name.value_or(QString()), expected.toString());
                }
            }
        }
    }

    // The page is read off an index, not by grouping every member.
    void pageIsReadOffTheIndex()
    {
        TempDatabase t;
        t.insert("members", memberRow("m1", "Ali"));
        QStringList details;
        // EXPLAIN QUERY PLAN describes the access path without running the statement, so one
        // member is enough.
        for (const Row &row :
             await(t.db->rawQuery("EXPLAIN QUERY PLAN " + MemberQueries::pageSql(false), {100, 0})))
            details << row.value(u"detail").toString();
        const QString plan = details.join(" | ");
        // Nothing in this test creates the index, so it has to be there in a fresh TempDatabase.
        // On failure the whole plan is printed.
        QVERIFY2(plan.contains("idx_members_page_live"), qPrintable(plan));
    }
};

// Runs under QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestMembersPageRandom)
#include "tst_members_page_random.moc"

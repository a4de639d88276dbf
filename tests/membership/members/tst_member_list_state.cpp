// The members list state on a real SQLite file: first page, paging to the
// end, search, reload, discard, stale answers and failures.
#include "membership/members/MemberListState.h"

#include "common/AppError.h"
#include "frontdesk/CheckInResult.h"
#include "frontdesk/CheckInService.h"

#include "membertest.h"

#include <QSignalSpy>
#include <QTest>

using namespace trelvo;
using namespace trelvo::test;

namespace {

// `count` members, the newest first in the list: "Member 0" is the newest.
QList<Row> manyMembers(int count)
{
    QList<Row> rows;
    // Each member is 86.4 seconds older than the one before, far more than the time the loop
    // takes, so the order by creation is certain. Ids are padded to three digits: 7 becomes "m007"
    // and 119 "m119".
    for (int i = 0; i < count; ++i)
        rows << memberRow(QStringLiteral("m%1").arg(i, 3, 10, QLatin1Char('0')),
                          QStringLiteral("Member %1").arg(i), daysFromNow(-1 - i / 1000.0));
    return rows;
}

// In list order, so a comparison checks the sorting too. The snapshot is dereferenced unchecked:
// call this only after a load has finished.
QStringList names(const MemberListState &state)
{
    QStringList out;
    for (const Member &m : state.snapshot()->items)
        out << m.name;
    return out;
}

} // namespace

// Each test makes its own Db first and the state after it, so no rows carry over and the state is
// destroyed before the database it works on.
class MemberListStateTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this once, before the first test, and no test here signs out again.
    void initTestCase() { signIn(); }

    void pagesThroughToTheEnd()
    {
        Db db;
        db.insert(QStringLiteral("members"), manyMembers(250));
        MemberListState state(*db);
        await(state.build());
        QCOMPARE(state.value(), MemberListState::Value::Loaded);
        QCOMPARE(state.snapshot()->items.size(), 100);
        // The total counts every match in the database, not the rows loaded so far: 250 against
        // the 100 of the first page.
        QCOMPARE(state.totalCount(), 250);
        QCOMPARE(state.pagesLoaded(), 1);
        QCOMPARE(state.snapshot()->items.first().name, QStringLiteral("Member 0")); // newest first

        // Further pages are inserted after the rows shown, never a reset:
        // a grid keeps its place.
        QSignalSpy resets(state.model(), &QAbstractItemModel::modelReset);
        QSignalSpy inserted(state.model(), &QAbstractItemModel::rowsInserted);
        // The second page adds 100 rows and the third the last 50. The third call finds nothing
        // left and must leave the list as it is.
        const QList<int> expected{200, 250, 250};
        for (int size : expected) {
            await(state.loadMoreAsync());
            QCOMPARE(state.snapshot()->items.size(), size);
            QVERIFY(!state.loadingMore());
        }
        QCOMPARE(resets.size(), 0);
        // Two insertions for three calls, as the last one had no rows to add. The arguments of
        // rowsInserted are parent, first and last, so the second insertion covers rows 200 to 249.
        QCOMPARE(inserted.size(), 2);
        QCOMPARE(inserted.at(1).at(1).toInt(), 200);
        QCOMPARE(inserted.at(1).at(2).toInt(), 249);
        QCOMPARE(state.pagesLoaded(), 3);
        QCOMPARE(state.model()->count(), 250);
        QCOMPARE(state.members().size(), 250);
        QCOMPARE(state.snapshot()->items.last().name, QStringLiteral("Member 249"));

        // Every row of the model is its loaded member, read role by role in
        // any order, as a view does.
        const QHash<int, QByteArray> roles = state.model()->roleNames();
        // Roles are looked up by the names QML uses, so the test doesn't depend on their numbers.
        const int nameRole = roles.key("name");
        const int idRole = roles.key("id");
        // The jumps and the repeated 0 would expose a value kept over from another row; 99 and 100
        // lie on either side of a page border.
        for (int row : {249, 0, 0, 150, 99, 100, 249}) {
            const QModelIndex index = state.model()->index(row);
            QCOMPARE(state.model()->data(index, nameRole).toString(), QStringLiteral("Member %1").arg(row));
            QCOMPARE(state.model()->data(index, idRole).toString(), state.snapshot()->items.at(row).id);
            QCOMPARE(state.model()->get(row).value("name").toString(), QStringLiteral("Member %1").arg(row));
            QCOMPARE(state.members().at(row).toMap().value("name").toString(),
                     QStringLiteral("Member %1").arg(row));
        }
        // Row 250 is one past the end and must give an invalid value, not the last member's.
        QVERIFY(!state.model()->data(state.model()->index(250), nameRole).isValid());

        // A new search starts the rows over.
        await(state.searchAsync(QStringLiteral("Member 12")));
        QCOMPARE(resets.size(), 2); // loading, then the first page
        QCOMPARE(state.model()->data(state.model()->index(0), nameRole).toString(),
                 state.snapshot()->items.first().name);
        // "Member 12" fits Member 12 and Members 120 to 129, so the rows of the old list have to
        // be gone from the model as well.
        QCOMPARE(state.model()->count(), int(state.snapshot()->items.size()));
    }

    void loadMoreShowsItsTileAndCountsAgain()
    {
        Db db;
        db.insert(QStringLiteral("members"), manyMembers(150));
        MemberListState state(*db);
        await(state.build());
        // A member added on another PC meanwhile shows up in the new count.
        db.insert(QStringLiteral("members"),
                  memberRow(QStringLiteral("late"), QStringLiteral("Late"), daysFromNow(-5)));
        // Recording starts after the first load, so only the signals of loadMoreAsync are kept.
        // "Late" is older than the other 150 members, so it comes last and the second page brings
        // 51 rows.
        QList<bool> tiles;
        connect(&state, &MemberListState::changed, this, [&] { tiles << state.loadingMore(); });
        await(state.loadMoreAsync());
        // One signal when loading starts, with the tile showing, and one when it ends, with the
        // tile gone.
        QCOMPARE(tiles, (QList<bool>{true, false}));
        QCOMPARE(state.totalCount(), 151);
        QCOMPARE(state.snapshot()->items.size(), 151);
    }

    void searchMatchesNameEmailAndPhone_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("found");
        // The expected names are newest first: Ali_Khan is one day old, رضا کریمی two and Sara
        // Ahmadi three.
        QTest::addRow("name, any case") << "sara" << QStringList{"Sara Ahmadi"};
        // The address comes from the id in memberRow, so "m2@mail" fits only the second member.
        QTest::addRow("email") << "m2@mail" << QStringList{"رضا کریمی"};
        QTest::addRow("phone") << "0799" << QStringList{"Ali_Khan"};
        QTest::addRow("persian") << "کریمی" << QStringList{"رضا کریمی"};
        QTest::addRow("underscore is a wildcard") << "i_K" << QStringList{"Ali_Khan"};
        QTest::addRow("percent is a wildcard") << "S%A" << QStringList{"Sara Ahmadi"};
        QTest::addRow("blank (the phones hold blanks too)")
            << " " << QStringList{"Ali_Khan", "رضا کریمی", "Sara Ahmadi"};
        QTest::addRow("nothing") << "zzz" << QStringList{};
        // A quote in the text has to reach the query as plain text; it finds nobody but must not
        // break the SQL.
        QTest::addRow("quote") << "O'Brien" << QStringList{};
    }
    void searchMatchesNameEmailAndPhone()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, found);
        Db db;
        db.insert(QStringLiteral("members"),
                  {memberRow(QStringLiteral("m1"), QStringLiteral("Sara Ahmadi"), daysFromNow(-3)),
                   memberRow(QStringLiteral("m2"), QStringLiteral("رضا کریمی"), daysFromNow(-2)),
                   memberRow(QStringLiteral("m3"), QStringLiteral("Ali_Khan"), daysFromNow(-1),
                             QStringLiteral("0799 123"))});
        MemberListState state(*db);
        // There is no build() before this: a search can be the first load of a state.
        await(state.searchAsync(text));
        QCOMPARE(names(state), found);
        // The total follows the search, so it is the number of matches and not the three members
        // stored.
        QCOMPARE(state.totalCount(), found.size());
        QCOMPARE(state.searchText(), text);
    }

    void planNamesAndReloadAfterWrites()
    {
        Db db;
        db.insert(QStringLiteral("members"),
                  {memberRow(QStringLiteral("m1"), QStringLiteral("Sara")),
                   memberRow(QStringLiteral("m2"), QStringLiteral("Sam"), daysFromNow(-2))});
        db.insert(QStringLiteral("plans"), {planRow(QStringLiteral("p1"), QStringLiteral("Gold")),
                                            planRow(QStringLiteral("p2"), QStringLiteral("Yoga"))});
        // Sara has two active subscriptions, Sam only a frozen one. The plan names shown and the
        // deletes at the end of the test both depend on this.
        db.insert(QStringLiteral("memberships"),
                  {membershipRow(QStringLiteral("s1"), QStringLiteral("m1"), QStringLiteral("p1"),
                                 QStringLiteral("active"), daysFromNow(5)),
                   membershipRow(QStringLiteral("s2"), QStringLiteral("m1"), QStringLiteral("p2"),
                                 QStringLiteral("active"), daysFromNow(9)),
                   membershipRow(QStringLiteral("s3"), QStringLiteral("m2"), QStringLiteral("p1"),
                                 QStringLiteral("frozen"), daysFromNow(9))});
        MemberListState state(*db);
        await(state.searchAsync(QStringLiteral("Sa")));
        const QVariantMap sara = state.members().first().toMap();
        // Sorted before comparing, because the test does not fix the order in which the plan names
        // are joined.
        QStringList plans = sara.value(QStringLiteral("plan_name")).toString().split(QStringLiteral(", "));
        plans.sort();
        QCOMPARE(plans, (QStringList{"Gold", "Yoga"}));
        QCOMPARE(state.members().at(1).toMap().value(QStringLiteral("plan_name")).toString(),
                 QString()); // frozen only

        // An add reloads with the same search; a refresh (discard) drops it.
        Member added = MemberListState::newMember({{"name", "Sana"}, {"email", "s@x.test"}, {"phone", "1"}},
                                                  Timestamp::now());
        await(state.addMemberAsync(added));
        // Sana was created just now and so comes first. The add reloaded the list by itself, with
        // "Sa" still applied.
        QCOMPARE(names(state), (QStringList{"Sana", "Sara", "Sam"}));
        QCOMPARE(state.searchText(), QStringLiteral("Sa"));
        // Returns before the reload is done, so Loading can be seen right after it. QTRY_COMPARE
        // then runs the event loop until the rows have arrived.
        state.discard();
        QCOMPARE(state.value(), MemberListState::Value::Loading);
        QTRY_COMPARE(state.value(), MemberListState::Value::Loaded);
        QCOMPARE(state.searchText(), QString());
        QCOMPARE(state.totalCount(), 3);

        // A refused delete passes the error on and changes nothing.
        QVERIFY_THROWS_EXCEPTION(AppError, await(state.deleteMemberAsync(QStringLiteral("m1"))));
        QCOMPARE(state.totalCount(), 3);
        // Sam can be deleted although he has a frozen subscription, while Sara with her active
        // ones was refused.
        await(state.deleteMemberAsync(QStringLiteral("m2")));
        QCOMPARE(names(state), (QStringList{"Sana", "Sara"}));
    }

    void aNewerSearchWins()
    {
        Db db;
        db.insert(QStringLiteral("members"), {memberRow(QStringLiteral("m1"), QStringLiteral("Anna")),
                                              memberRow(QStringLiteral("m2"), QStringLiteral("Bob"))});
        MemberListState state(*db);
        // Both searches are started before either is awaited, so they overlap. Whichever answer
        // comes in last, the one for "Ann" must not replace the rows or the text of "Bo".
        auto first = state.searchAsync(QStringLiteral("Ann"));
        auto second = state.searchAsync(QStringLiteral("Bo"));
        await(std::move(first));
        await(std::move(second));
        QCOMPARE(names(state), QStringList{"Bob"});
        QCOMPARE(state.searchText(), QStringLiteral("Bo"));
    }

    void unreadableRowsAreLeftOut()
    {
        Db db;
        // Two pages: 100 members and then 20, the oldest of which is m119.
        db.insert(QStringLiteral("members"), manyMembers(120));
        // The oldest row has no name (written by another program): it is left
        // out of its page, and the list reaches its end.
        db.exec(QStringLiteral("UPDATE members SET name = NULL WHERE id = 'm119'"));
        MemberListState state(*db);
        await(state.build());
        QCOMPARE(state.snapshot()->items.size(), 100);
        await(state.loadMoreAsync());
        QCOMPARE(state.value(), MemberListState::Value::Loaded);
        // The second page holds 20 rows but only 19 can be read, giving 119. The total is still
        // 120, because the row without a name is counted.
        QCOMPARE(state.snapshot()->items.size(), 119);
        QCOMPARE(state.totalCount(), 120);
        QVERIFY(!state.loadingMore());
        // The end can't be judged by comparing 119 with 120: the list would then ask for more rows
        // for ever.
        QVERIFY(!state.snapshot()->canLoadMore());

        await(state.searchAsync(QStringLiteral("m119@"))); // by e-mail: the name is NULL
        // The only match can't be read, which must give an empty list and not an error.
        QCOMPARE(state.value(), MemberListState::Value::Loaded);
        QVERIFY(state.errorText().isEmpty());
        QCOMPARE(state.model()->count(), 0);
    }

    // The e-mail may be left out (stored as NULL); one given is trimmed and
    // must have the shape of one. Added or edited, a member without one
    // reads back, is found by the search, and checks in at the desk.
    void emailIsOptional_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("stored"); // "" stands for NULL
        QTest::addRow("left out") << "" << true << "";
        QTest::addRow("blanks only") << "   " << true << "";
        QTest::addRow("plain") << "nadia@mail.test" << true << "nadia@mail.test";
        QTest::addRow("blanks around") << " nadia@mail.test " << true << "nadia@mail.test";
        QTest::addRow("no @") << "nadia.mail.test" << false << "";
        QTest::addRow("no dot in the domain") << "nadia@mail" << false << "";
        QTest::addRow("nothing before @") << "@mail.test" << false << "";
        QTest::addRow("blank inside") << "na dia@mail.test" << false << "";
        QTest::addRow("two @") << "na@dia@mail.test" << false << "";
        QTest::addRow("empty domain part") << "nadia@mail..test" << false << "";
        QTest::addRow("a phone number") << "0788 100 200" << false << "";
    }
    void emailIsOptional()
    {
        QFETCH(QString, typed);
        QFETCH(bool, accepted);
        QFETCH(QString, stored);
        Db db;
        db.insert(QStringLiteral("plans"), planRow(QStringLiteral("p1"), QStringLiteral("Gold")));
        MemberListState state(*db);
        await(state.build());
        // The check offered to a form has to agree with what saving does below, for every address
        // in the table.
        QCOMPARE(state.emailAcceptable(typed), accepted);
        const QVariantMap fields{{"name", "Nadia"}, {"email", typed}, {"phone", "0788 100 200"}};
        // Building the member does not refuse a bad e-mail; addMemberAsync does, when it is saved.
        const Member added = MemberListState::newMember(fields, Timestamp::now());
        if (!accepted) {
            // Stays empty if nothing is thrown, and then the comparison below fails.
            QString error;
            try {
                await(state.addMemberAsync(added));
            } catch (const AppError &e) {
                error = errorText(e);
            }
            QCOMPARE(error, QStringLiteral("Please enter a valid email"));
            // The refusal has to come before anything is written.
            QCOMPARE(db.count(QStringLiteral("members")), qint64(0));
            // An edit that would give a member such an e-mail is refused too.
            db.insert(QStringLiteral("members"), memberRow(QStringLiteral("m1"), QStringLiteral("Sara")));
            const std::optional<Member> sara = await(state.repository().findById(QStringLiteral("m1")));
            QVERIFY_THROWS_EXCEPTION(AppError, await(state.editMemberAsync(MemberListState::editedMember(
                                                   *sara, {{"name", "Sara"}, {"email", typed}}))));
            // The address memberRow gave is still there, so the refused edit changed nothing. Only
            // one member is stored, so the query needs no condition.
            QCOMPARE(db.scalar(QStringLiteral("SELECT email FROM members")).toString(),
                     QStringLiteral("m1@mail.test"));
            // The rest of the test is for accepted addresses only.
            return;
        }
        await(state.addMemberAsync(added));
        const QVariant column = db.scalar(QStringLiteral("SELECT email FROM members"));
        // Checked apart from the text, because NULL and an empty string both read as "" through
        // toString().
        QCOMPARE(column.isNull(), stored.isEmpty());
        QCOMPARE(column.toString(), stored);

        // Read back: the list, the lookup and the search by phone.
        QCOMPARE(state.members().first().toMap().value(QStringLiteral("email")).toString(), stored);
        const std::optional<Member> found = await(state.repository().findById(added.id));
        QVERIFY(found);
        // A NULL column comes back as an empty string in the Member.
        QCOMPARE(found->email, stored);
        // With the e-mail left out, the search runs over a NULL column and must still find the
        // member by the phone.
        await(state.searchAsync(QStringLiteral("0788")));
        QCOMPARE(names(state), QStringList{"Nadia"});

        // Checked in by card with a running subscription.
        db.insert(QStringLiteral("memberships"),
                  membershipRow(QStringLiteral("s1"), added.id, QStringLiteral("p1"),
                                QStringLiteral("active"), daysFromNow(20)));
        // The subscription above ends in 20 days and so began 10 days ago: it is running now, and
        // the card code from newMember is enough to check in.
        CheckInService desk(*db);
        await(desk.processCode(added.uuid));
        // On failure the desk's own message is printed, which tells why the check-in was refused.
        QVERIFY2(desk.result()->isSuccess(), qPrintable(desk.result()->messageValue().toString()));
        QCOMPARE(desk.result()->member()->email, stored);
        // Exactly one visit is written, under the new member's id.
        QCOMPARE(db.count(QStringLiteral("attendance"), QStringLiteral("member_id = ?"), {added.id}),
                 qint64(1));

        // An edit that leaves the e-mail out stores NULL again.
        await(state.editMemberAsync(
            MemberListState::editedMember(*found, {{"name", "Nadia"}, {"email", ""}, {"phone", "0788"}})));
        QVERIFY(db.scalar(QStringLiteral("SELECT email FROM members")).isNull());
    }

    void mapsCarryWhatTheScreensShow()
    {
        // Needs no database, since toMap works on a plain Member. Plan and shift are left unset
        // and must read as empty text.
        Member m;
        m.id = QStringLiteral("id-1");
        m.uuid = QStringLiteral("card-1");
        m.name = QStringLiteral("Sara");
        m.status = QStringLiteral("active");
        m.photo_path = QStringLiteral("/home/desk/Pictures/sara 1.jpg");
        const QVariantMap map = MemberListState::toMap(m);
        // The path passes through unchanged, with its blank kept and not encoded as in a URL.
        QCOMPARE(map.value(QStringLiteral("photo_path")).toString(),
                 QStringLiteral("/home/desk/Pictures/sara 1.jpg"));
        QCOMPARE(map.value(QStringLiteral("plan_name")).toString(), QString());
        QCOMPARE(map.value(QStringLiteral("shift")).toString(), QString());
        QCOMPARE(map.value(QStringLiteral("uuid")).toString(), QStringLiteral("card-1"));
    }
};

// The check-in plays its sounds through a GUI application.
QTEST_MAIN(MemberListStateTest)
#include "tst_member_list_state.moc"

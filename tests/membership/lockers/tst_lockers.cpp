// Lockers on a real SQLite file: names unique per owner after trimming and
// ignoring case (checked first, the unique index as the last word), the
// owner rule, assign and unassign, delete, paging and order.
#include "../members/membertest.h"
#include "membership/lockers/LockerListState.h"
#include "membership/lockers/LockerRepository.h"
#include "membership/members/MemberRepository.h"

#include <QTest>

using namespace trelvo;
using namespace trelvo::test;

namespace {

// These tests run LockerRepository and LockerListState against a database that each test opens for
// itself, and check both the returned value or error text and the raw table rows. Writes are
// coroutine tasks that await() runs to their end, and errorOf() turns a refusal into text, so that
// accepted and refused writes are compared in the same way. locker() builds records without an
// owner or a member, which leaves the owner to be found by the repository unless a test sets
// user_id. Tests of the list state go through its own write methods, and call build() again after
// the table was changed around it.
Locker locker(const QString &id, const QString &name, const Timestamp &at = Timestamp::now())
{
    Locker l;
    l.id = id;
    l.name = name;
    l.created_at = at;
    l.updated_at = at;
    return l;
}

// An empty result means the task ended without an AppError; the row count it returned is dropped.
// Exceptions of other types pass through and fail the test.
QString errorOf(QCoro::Task<qint64> task)
{
    try {
        await(std::move(task));
    } catch (const AppError &e) {
        return e.message();
    }
    return {};
}

} // namespace

class LockersTest : public QObject
{
    Q_OBJECT

private slots:
    // Runs before each test and each data row, so the sign-out in writesNeedAnOwner does not reach
    // the tests after it.
    void init() { signIn(); }

    // Each row gives a name tried after "  A-1 " was stored; an empty error means that the second
    // name is accepted.
    void namesAreUniqueAfterTrimmingAndCase_data()
    {
        QTest::addColumn<QString>("second");
        QTest::addColumn<QString>("error");
        QTest::addRow("same") << "A-1"
                              << "Locker name already exists.";
        QTest::addRow("other case") << "a-1"
                                    << "Locker name already exists.";
        // The tab matters: SQLite's trim() strips only spaces by default, so trimming with it
        // alone would let this name through.
        QTest::addRow("blanks around") << "  A-1\t"
                                       << "Locker name already exists.";
        QTest::addRow("different") << "A-2"
                                   << "";
        QTest::addRow("persian") << "کمد ۱"
                                 << "";
        // A quote ends an SQL string literal, and % and _ are wildcards in LIKE, so this name
        // shows that names are handled as plain text.
        QTest::addRow("quotes and percent") << "O'Neil %_"
                                            << "";
    }
    void namesAreUniqueAfterTrimmingAndCase()
    {
        QFETCH(QString, second);
        QFETCH(QString, error);
        Db db;
        LockerRepository repository(*db);
        await(repository.insert(locker(QStringLiteral("l1"), QStringLiteral("  A-1 "))));
        QCOMPARE(db.scalar(QStringLiteral("SELECT name FROM lockers WHERE id = 'l1'")).toString(),
                 QStringLiteral("A-1"));
        QCOMPARE(errorOf(repository.insert(locker(QStringLiteral("l2"), second))), error);
        // A refused insert leaves only l1; an accepted one makes two rows.
        QCOMPARE(db.count(QStringLiteral("lockers")), error.isEmpty() ? 2 : 1);
    }

    void aDeletedNameCanBeUsedAgainAndRenamesAreChecked()
    {
        Db db;
        LockerRepository repository(*db);
        await(repository.insert(locker(QStringLiteral("l1"), QStringLiteral("A-1"))));
        await(repository.insert(locker(QStringLiteral("l2"), QStringLiteral("B-1"))));
        // Deleting only sets is_deleted, so the row and its name stay in the table.
        await(repository.remove(QStringLiteral("l1")));
        await(repository.insert(locker(QStringLiteral("l3"), QStringLiteral("a-1"))));
        QCOMPARE(db.count(QStringLiteral("lockers"), QStringLiteral("is_deleted = 0")), 2);
        // The same name deleted a second time, and used once more.
        QCOMPARE(await(repository.remove(QStringLiteral("l3"))), 1);
        await(repository.insert(locker(QStringLiteral("l4"), QStringLiteral("A-1"))));
        // Now l1 "A-1" and l3 "a-1" are both deleted, beside the live l2 and l4. An index that
        // ignored case and merely added is_deleted to its key would have refused the second
        // deletion, so uniqueness has to cover live rows only.
        QCOMPARE(db.count(QStringLiteral("lockers"), QStringLiteral("is_deleted = 1")), 2);
        QCOMPARE(db.count(QStringLiteral("lockers"), QStringLiteral("is_deleted = 0")), 2);

        // Renaming onto another live locker's name is refused; keeping its own name is not.
        Locker renamed = locker(QStringLiteral("l2"), QStringLiteral("A-1 "));
        renamed.user_id = kUser;
        QCOMPARE(errorOf(repository.update(renamed)), QStringLiteral("Locker name already exists."));
        // Trimmed, this differs from the stored "B-1" in case alone. The check must leave out the
        // record's own id, or a locker could not change the case of its own name.
        renamed.name = QStringLiteral(" b-1 ");
        QCOMPARE(await(repository.update(renamed)), 1);
        QCOMPARE(db.scalar(QStringLiteral("SELECT name FROM lockers WHERE id = 'l2'")).toString(),
                 QStringLiteral("b-1"));
    }

    void theUniqueIndexHasTheLastWord()
    {
        Db db;
        // The trigger's insert belongs to the statement that fired it, so when the index refuses
        // l2 the row 'other' is undone too and the count is 0. The WHEN clause limits the trigger
        // to l2, which keeps its own insert from firing it again.
        LockerRepository repository(*db);
        // The same name lands at the very moment of the write (as from another
        // PC): the check saw nothing, the index refuses, and the refusal reads
        // like the check's. Nothing of the write stays.
        db.exec(QStringLiteral("CREATE TRIGGER race BEFORE INSERT ON lockers WHEN NEW.id = 'l2' BEGIN "
                               "INSERT INTO lockers (id, user_id, name, is_deleted) VALUES ('other', "
                               "NEW.user_id, 'A-1', 0); END"));
        QCOMPARE(errorOf(repository.insert(locker(QStringLiteral("l2"), QStringLiteral("a-1 ")))),
                 QStringLiteral("Locker name already exists."));
        QCOMPARE(db.count(QStringLiteral("lockers")), 0);
    }

    void writesNeedAnOwner()
    {
        Db db;
        LockerRepository repository(*db);
        // An empty user id stands for nobody signed in.
        signIn(QString());
        QCOMPARE(errorOf(repository.insert(locker(QStringLiteral("l1"), QStringLiteral("A-1")))),
                 QStringLiteral("User not found"));
        QCOMPARE(db.count(QStringLiteral("lockers")), 0);

        // An update takes the record's owner, else the stored one, else the signed-in one.
        db.insert(QStringLiteral("lockers"),
                  lockerRow(QStringLiteral("l2"), QStringLiteral("B-1"), QVariant()));
        // The record carries no owner and nobody is signed in, so the owner can only come from the
        // stored row.
        QCOMPARE(await(repository.update(locker(QStringLiteral("l2"), QStringLiteral("B-2")))), 1);
        QCOMPARE(db.scalar(QStringLiteral("SELECT user_id FROM lockers WHERE id = 'l2'")).toString(), kUser);
        // With no stored row either, all three sources of an owner are empty and the update is
        // refused.
        QCOMPARE(errorOf(repository.update(locker(QStringLiteral("nowhere"), QStringLiteral("C")))),
                 QStringLiteral("User not found"));
        signIn();
        // Once an owner is found, an id that matches no row is not an error: the update reports 0
        // changed rows.
        QCOMPARE(await(repository.update(locker(QStringLiteral("nowhere"), QStringLiteral("C")))), 0);
    }

    void assignUnassignDeleteAndTheMemberCascade()
    {
        Db db;
        db.insert(QStringLiteral("members"), memberRow(QStringLiteral("m1"), QStringLiteral("Sara")));
        LockerListState state(*db);
        await(state.addLockerAsync(locker(QStringLiteral("l1"), QStringLiteral("A-1"))));
        QCOMPARE(state.snapshot()->items.size(), 1);

        Locker::Changes assign;
        assign.updated_at = Timestamp::now();
        assign.member_id = QStringLiteral("m1");
        await(state.updateLockerAsync(state.snapshot()->items.first().copyWith(assign)));
        // The name is looked up among the members, while "occupied" follows the locker's
        // member_id; the case of the missing member below tells the two apart.
        QCOMPARE(state.lockers().first().toMap().value(QStringLiteral("member_name")).toString(),
                 QStringLiteral("Sara"));
        QVERIFY(state.lockers().first().toMap().value(QStringLiteral("occupied")).toBool());
        // The queries without a WHERE rely on l1 being the only row in the table.
        QCOMPARE(db.scalar(QStringLiteral("SELECT change_type FROM lockers")).toString(),
                 QStringLiteral("update"));

        // Deleting the member frees the locker; the list shows it once read again.
        await(MemberRepository(*db).remove(QStringLiteral("m1")));
        await(state.build());
        QVERIFY(!state.lockers().first().toMap().value(QStringLiteral("occupied")).toBool());

        // A member missing from the table: occupied, with no name.
        db.exec(QStringLiteral("UPDATE lockers SET member_id = 'gone'"));
        await(state.build());
        QVERIFY(state.lockers().first().toMap().value(QStringLiteral("occupied")).toBool());
        QCOMPARE(state.lockers().first().toMap().value(QStringLiteral("member_name")).toString(), QString());

        // An occupied locker can be deleted and keeps its member.
        await(state.deleteLockerAsync(QStringLiteral("l1")));
        // The total counts live lockers only, while the row itself stays in the table.
        QCOMPARE(state.totalCount(), 0);
        QCOMPARE(db.scalar(QStringLiteral("SELECT member_id FROM lockers")).toString(),
                 QStringLiteral("gone"));
        QCOMPARE(db.scalar(QStringLiteral("SELECT is_deleted FROM lockers")).toInt(), 1);
    }

    void writesRebuildTheListUnfiltered()
    {
        Db db;
        LockerListState state(*db);
        await(state.addLockerAsync(locker(QStringLiteral("l1"), QStringLiteral("A-1"))));
        await(state.searchAsync(QStringLiteral("A")));
        QCOMPARE(state.searchText(), QStringLiteral("A"));
        // "B-1" does not match the search "A", so with the filter still on the total would be 1
        // and the new locker would not show.
        await(state.addLockerAsync(locker(QStringLiteral("l2"), QStringLiteral("B-1"))));
        QCOMPARE(state.searchText(), QString());
        QCOMPARE(state.totalCount(), 2);
        // A refused add leaves the list as it was.
        const auto before = state.snapshot()->items;
        QVERIFY_THROWS_EXCEPTION(
            AppError, await(state.addLockerAsync(locker(QStringLiteral("l3"), QStringLiteral("b-1")))));
        QCOMPARE(state.snapshot()->items, before);
    }

    void oldestFirstThenNameIgnoringCaseAndPaged()
    {
        Db db;
        // Three lockers share one creation time, so only the name can order them: A, b, C.
        // Comparing bytes would give A, C, b, and insertion order b, A, C. "Z" is older and comes
        // first in spite of its name.
        const Timestamp same = daysFromNow(-5);
        QList<Row> rows{lockerRow(QStringLiteral("x1"), QStringLiteral("b"), QVariant(), same),
                        lockerRow(QStringLiteral("x2"), QStringLiteral("A"), QVariant(), same),
                        lockerRow(QStringLiteral("x3"), QStringLiteral("C"), QVariant(), same),
                        lockerRow(QStringLiteral("x0"), QStringLiteral("Z"), QVariant(), daysFromNow(-9))};
        // 146 more rows make 150, one full page of 100 and a half page. Their times rise by a
        // thousandth of a day from one day ago, so they all sort after the first four.
        for (int i = 0; i < 146; ++i)
            rows << lockerRow(QStringLiteral("n%1").arg(i), QStringLiteral("N-%1").arg(i), QVariant(),
                              daysFromNow(-1 + i / 1000.0));
        db.insert(QStringLiteral("lockers"), rows);
        LockerListState state(*db);
        await(state.build());
        QStringList first;
        for (int i = 0; i < 4; ++i)
            first << state.snapshot()->items.at(i).name;
        QCOMPARE(first, (QStringList{"Z", "A", "b", "C"}));
        QCOMPARE(state.snapshot()->items.size(), 100);
        await(state.loadMoreAsync());
        QCOMPARE(state.snapshot()->items.size(), 150);
        // Everything is loaded by now, so this call must not count as a third page.
        await(state.loadMoreAsync());
        QCOMPARE(state.pagesLoaded(), 2);
        await(state.searchAsync(QStringLiteral("n-14")));
        QCOMPARE(state.totalCount(), 7); // N-14, N-140 ... N-145
    }
};

// No window is needed here, so the tests run on a QCoreApplication.
QTEST_GUILESS_MAIN(LockersTest)
#include "tst_lockers.moc"

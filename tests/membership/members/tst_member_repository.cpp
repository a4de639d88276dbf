// The member writes on a real SQLite file: the write rule, the delete guard
// and the six-table cascade, all or nothing.
#include "membership/members/MemberListState.h"
#include "membership/members/MemberRepository.h"
#include "ui/CardColors.h"

#include "membertest.h"

#include <QTest>

using namespace trelvo;
using namespace trelvo::test;

// Each test opens its own database and drives a MemberRepository over it, then reads the tables
// back with plain SQL, so a result is judged by the stored rows and not by what the repository
// reports. fillMember gives the delete tests a member m1 with related rows and a second member m2
// as the control, and expectUntouched checks that a refused delete left them alone. The add and
// edit test starts from an empty database and passes form maps through MemberListState before
// writing. The last tests need no database and check how a plan text is turned into a card colour.
class MemberRepositoryTest : public QObject
{
    Q_OBJECT

    // One member with a subscription of the given status and end, a
    // check-in, an invoice tied to the subscription, a locker and a sale.
    static void fillMember(Db &db, const QString &status, double endInDays)
    {
        // m1 is the member that gets deleted. Rows for m2 stand beside it in the subscription,
        // attendance and locker tables, so a cascade step that forgets its member filter changes a
        // row that some test looks at.
        db.insert(QStringLiteral("members"), memberRow(QStringLiteral("m1"), QStringLiteral("Sara Ahmadi")));
        db.insert(QStringLiteral("members"), memberRow(QStringLiteral("m2"), QStringLiteral("Other Member")));
        db.insert(QStringLiteral("plans"), planRow(QStringLiteral("p1"), QStringLiteral("Gold")));
        // Only this subscription takes the caller's status and end. The one for m2 below is active
        // in every case, so a guard that looked at all subscriptions instead of m1's would refuse
        // every delete.
        db.insert(QStringLiteral("memberships"),
                  membershipRow(QStringLiteral("s1"), QStringLiteral("m1"), QStringLiteral("p1"), status,
                                daysFromNow(endInDays)));
        db.insert(QStringLiteral("memberships"),
                  membershipRow(QStringLiteral("s2"), QStringLiteral("m2"), QStringLiteral("p1"),
                                QStringLiteral("active"), daysFromNow(5)));
        db.insert(QStringLiteral("attendance"),
                  attendanceRow(QStringLiteral("a1"), QStringLiteral("m1"), daysFromNow(-1)));
        db.insert(QStringLiteral("attendance"),
                  attendanceRow(QStringLiteral("a2"), QStringLiteral("m2"), daysFromNow(-1)));
        db.insert(QStringLiteral("invoices"),
                  invoiceRow(QStringLiteral("i1"), QStringLiteral("m1"), QStringLiteral("s1"), 25));
        db.insert(QStringLiteral("lockers"),
                  lockerRow(QStringLiteral("l1"), QStringLiteral("A-1"), QStringLiteral("m1")));
        db.insert(QStringLiteral("lockers"),
                  lockerRow(QStringLiteral("l2"), QStringLiteral("A-2"), QStringLiteral("m2")));
        db.insert(QStringLiteral("inventory"), productRow(QStringLiteral("g1"), QStringLiteral("Water")));
        db.insert(QStringLiteral("product_sales"), saleRow(QStringLiteral("ps1"), QStringLiteral("g1"),
                                                           QStringLiteral("m1"), 2, 9.0, daysFromNow(-1)));
    }

    // The counts of 2 cover both members at once: a soft delete of either one lowers them to 1.
    // The links of i1, l1 and ps1 are read one by one because the cascade clears those columns and
    // leaves the rows in place. A failed QCOMPARE here returns only from this helper, but the
    // running test is still marked as failed.
    static void expectUntouched(Db &db)
    {
        QCOMPARE(db.count(QStringLiteral("members"), QStringLiteral("is_deleted = 0")), 2);
        QCOMPARE(db.count(QStringLiteral("memberships"), QStringLiteral("is_deleted = 0")), 2);
        QCOMPARE(db.count(QStringLiteral("attendance"), QStringLiteral("is_deleted = 0")), 2);
        QCOMPARE(db.scalar(QStringLiteral("SELECT membership_id FROM invoices WHERE id = 'i1'")).toString(),
                 QStringLiteral("s1"));
        QCOMPARE(db.scalar(QStringLiteral("SELECT member_id FROM lockers WHERE id = 'l1'")).toString(),
                 QStringLiteral("m1"));
        QCOMPARE(db.scalar(QStringLiteral("SELECT member_id FROM product_sales WHERE id = 'ps1'")).toString(),
                 QStringLiteral("m1"));
    }

private slots:
    // Signs in once before the first test; addAndEditFollowTheWriteRule later expects kUser in the
    // user_id of a row it inserts.
    void initTestCase() { signIn(); }

    // The end date varies freely against the status to show that it plays no part: a subscription
    // that ended 60 days ago still refuses the delete while its status says active. The last row
    // pins the comparison as case sensitive, so "Active" does not count as active.
    void deleteGuardLooksAtStatusOnly_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<double>("endInDays");
        QTest::addColumn<bool>("refused");
        QTest::addRow("active, running") << "active" << 10.0 << true;
        QTest::addRow("active, ended long ago") << "active" << -60.0 << true;
        QTest::addRow("frozen") << "frozen" << 10.0 << false;
        QTest::addRow("canceled") << "canceled" << 10.0 << false;
        QTest::addRow("expired") << "expired" << -3.0 << false;
        QTest::addRow("Active in capitals") << "Active" << 10.0 << false;
    }
    // A refused row must leave the fixture as it was and ends early; the other rows go on to check
    // each table of the cascade. Every data row builds its own Db, so a delete in one cannot show
    // up in the next.
    void deleteGuardLooksAtStatusOnly()
    {
        QFETCH(QString, status);
        QFETCH(double, endInDays);
        QFETCH(bool, refused);
        Db db;
        fillMember(db, status, endInDays);
        MemberRepository repository(*db);

        if (refused) {
            // The exception is caught by hand because its message matters too: an AppError from
            // some other failure must not pass for the guard. QFAIL is reached only when remove
            // did not throw.
            try {
                await(repository.remove(QStringLiteral("m1")));
                QFAIL("the delete went through");
            } catch (const AppError &e) {
                QCOMPARE(e.message(), QStringLiteral("Cannot delete member with active membership"));
            }
            expectUntouched(db);
            return;
        }

        // The result counts the member alone. In this fixture the cascade also changes five more
        // rows (s1, a1, i1, l1 and ps1), and they are not part of the 1.
        QCOMPARE(await(repository.remove(QStringLiteral("m1"))), 1);
        // updated_at is fetched here only to be compared with the stamps of the cascaded rows
        // further down.
        const Row member =
            db.rows(QStringLiteral(
                        "SELECT is_deleted, dirty, change_type, updated_at FROM members WHERE id = 'm1'"))
                .first();
        QCOMPARE(member.value(u"is_deleted").toInt(), 1);
        QCOMPARE(member.value(u"dirty").toInt(), 1);
        QCOMPARE(member.value(u"change_type").toString(), QStringLiteral("delete"));
        // Subscriptions and check-ins of the member are soft deleted under the
        // write rule, so the delete is uploaded; the other member's stay as they were.
        for (const QString &table : {QStringLiteral("memberships"), QStringLiteral("attendance")}) {
            // A soft deleted row is still in the table, so first() finds it. If the cascade
            // removed rows for real, this list would be empty and first() would have nothing to
            // return.
            const Row gone =
                db.rows(QStringLiteral("SELECT * FROM %1 WHERE member_id = 'm1'").arg(table)).first();
            QCOMPARE(gone.value(u"is_deleted").toInt(), 1);
            QCOMPARE(gone.value(u"dirty").toInt(), 1);
            QCOMPARE(gone.value(u"change_type").toString(), QStringLiteral("delete"));
            // The member and its cascaded rows carry one and the same stamp, so the time has to be
            // taken once for the whole delete and not once per table.
            QCOMPARE(gone.value(u"updated_at"), member.value(u"updated_at"));
            // dirty = 0 shows that m2's row was not even rewritten with equal values, which would
            // queue it for upload. The next check closes the other side: of the two live rows
            // exactly one is left.
            QCOMPARE(db.count(table, QStringLiteral("member_id = 'm2' AND is_deleted = 0 AND dirty = 0")), 1);
            QCOMPARE(db.count(table, QStringLiteral("is_deleted = 0")), 1);
        }
        // Invoices keep their member and amount and lose the subscription.
        const Row invoice = db.rows(QStringLiteral("SELECT * FROM invoices WHERE id = 'i1'")).first();
        // isNull is needed because an empty string would also read as no subscription through
        // toString().
        QVERIFY(invoice.isNull(u"membership_id"));
        QCOMPARE(invoice.value(u"member_id").toString(), QStringLiteral("m1"));
        QCOMPARE(invoice.value(u"amount").toDouble(), 25.0);
        // The invoice survives the member, so its change is recorded as an update; only the
        // subscription and attendance rows are marked as deletes.
        QCOMPARE(invoice.value(u"change_type").toString(), QStringLiteral("update"));
        QCOMPARE(invoice.value(u"dirty").toInt(), 1);
        // The locker is free again and the sale has no member; the other locker is untouched.
        const Row locker = db.rows(QStringLiteral("SELECT * FROM lockers WHERE id = 'l1'")).first();
        QVERIFY(locker.isNull(u"member_id"));
        QCOMPARE(locker.value(u"change_type").toString(), QStringLiteral("update"));
        QCOMPARE(db.scalar(QStringLiteral("SELECT member_id FROM lockers WHERE id = 'l2'")).toString(),
                 QStringLiteral("m2"));
        QCOMPARE(db.scalar(QStringLiteral("SELECT dirty FROM lockers WHERE id = 'l2'")).toInt(), 0);
        QVERIFY(db.scalar(QStringLiteral("SELECT member_id FROM product_sales WHERE id = 'ps1'")).isNull());
        // A deleted member is invisible to findById although its row still exists, so the result
        // is an empty optional.
        QVERIFY(!await(repository.findById(QStringLiteral("m1"))));
    }

    void cascadeIsAllOrNothing()
    {
        Db db;
        // The status has to pass the delete guard. With "active" the guard itself would throw an
        // AppError, and the test would succeed without a single cascade step having run.
        fillMember(db, QStringLiteral("canceled"), 10);
        // The last step of the cascade fails: everything before it is rolled back.
        db.exec(QStringLiteral("CREATE TRIGGER refuse_sales BEFORE UPDATE ON product_sales "
                               "BEGIN SELECT RAISE(ABORT, 'sales are locked'); END"));
        // RAISE(ABORT) undoes only the statement that hit the trigger and leaves the transaction
        // open. The earlier steps are taken back only if the repository rolls back the whole
        // transaction, which is what the checks below depend on.
        MemberRepository repository(*db);
        QVERIFY_THROWS_EXCEPTION(AppError, await(repository.remove(QStringLiteral("m1"))));
        QCOMPARE(db.count(QStringLiteral("members"), QStringLiteral("is_deleted = 0")), 2);
        QCOMPARE(db.count(QStringLiteral("memberships"), QStringLiteral("is_deleted = 0")), 2);
        QCOMPARE(db.count(QStringLiteral("attendance"), QStringLiteral("is_deleted = 0")), 2);
        QCOMPARE(db.scalar(QStringLiteral("SELECT member_id FROM lockers WHERE id = 'l1'")).toString(),
                 QStringLiteral("m1"));
    }

    void addAndEditFollowTheWriteRule()
    {
        Db db;
        MemberRepository repository(*db);
        const Timestamp now = Timestamp::now();
        // The name has outer blanks, Persian letters and an emoji outside the basic plane, so
        // trimming or a lossy conversion on the way to the file would show. Status, shift and
        // photo are left out on purpose to reach the defaults of newMember.
        const QVariantMap fields{{"name", "  Zahra رضایی 💪 "},
                                 {"email", "z@x"},
                                 {"phone", "07"},
                                 {"health_info", ""},
                                 {"emergency_contact", ""}};
        const Member added = MemberListState::newMember(fields, now);
        QCOMPARE(added.status, QStringLiteral("active"));
        QCOMPARE(added.shift, QStringLiteral("Morning"));
        QVERIFY(added.id != added.uuid);
        // 36 characters is a UUID in text form without braces: 32 hex digits and 4 hyphens. The id
        // and the uuid are two different values, so neither can stand in for the other.
        QCOMPARE(added.id.size(), 36);
        // The default term is 30 days, counted in microseconds: 30 * 86,400,000,000 =
        // 2,592,000,000,000.
        QCOMPARE(added.expiry_date.microsSinceEpoch() - added.join_date.microsSinceEpoch(),
                 30 * 86'400'000'000LL);
        QVERIFY(!added.photo_path);
        await(repository.insert(added));

        Row row = db.rows(QStringLiteral("SELECT * FROM members")).first();
        QCOMPARE(row.value(u"name").toString(), QStringLiteral("  Zahra رضایی 💪 ")); // as typed
        QCOMPARE(row.value(u"user_id").toString(), kUser);
        QCOMPARE(row.value(u"change_type").toString(), QStringLiteral("insert"));
        QCOMPARE(row.value(u"dirty").toInt(), 1);
        // toString() gives an empty string for NULL as well, so this line alone cannot tell the
        // two apart; the isNull check after it does.
        QCOMPARE(row.value(u"health_info").toString(), QString());
        QVERIFY(!row.isNull(u"health_info")); // blank, not NULL

        // The edit starts from the member as read back from the file, so a column lost on the way
        // in or out would fail the comparisons with added below.
        const Member stored = *await(repository.findById(added.id));
        // The map is a complete form, not a list of differences: keys that are not overwritten
        // keep the values of the first save.
        QVariantMap changes = fields;
        changes.insert(QStringLiteral("name"), QStringLiteral("Zahra"));
        changes.insert(QStringLiteral("status"), QStringLiteral("inactive"));
        changes.insert(QStringLiteral("shift"), QStringLiteral("Night"));
        changes.insert(QStringLiteral("photo_path"), QStringLiteral("C:/Users/desk/Pictures/z.jpg"));
        const Member edited = MemberListState::editedMember(stored, changes);
        QCOMPARE(await(repository.update(edited)), 1);
        row = db.rows(QStringLiteral("SELECT * FROM members")).first();
        QCOMPARE(row.value(u"name").toString(), QStringLiteral("Zahra"));
        QCOMPARE(row.value(u"status").toString(), QStringLiteral("inactive"));
        QCOMPARE(row.value(u"shift").toString(), QStringLiteral("Night"));
        // The update replaces the change_type "insert" that the same row carried until now.
        QCOMPARE(row.value(u"change_type").toString(), QStringLiteral("update"));
        // The form map has no uuid, join date, expiry or creation time. editedMember has to take
        // them from the stored member, or an edit would give the person a new card or a new term.
        QCOMPARE(row.value(u"uuid").toString(), added.uuid);
        QCOMPARE(row.value(u"join_date").toString(), added.join_date.toString());
        QCOMPARE(row.value(u"expiry_date").toString(), added.expiry_date.toString());
        QCOMPARE(row.value(u"created_at").toString(), added.created_at.toString());

        // Without a newly chosen photo the stored one stays.
        changes.insert(QStringLiteral("photo_path"), QString());
        // The member is read again so that it holds the photo path just written. The empty path in
        // the map means that nothing was chosen; it does not clear the photo.
        const Member again = MemberListState::editedMember(*await(repository.findById(added.id)), changes);
        QCOMPARE(again.photo_path, std::optional<QString>(QStringLiteral("C:/Users/desk/Pictures/z.jpg")));
    }

    void cardColourFollowsThePlanText_data()
    {
        // The expected names are in lower case because QColor::name() writes them so. The empty
        // text is a case of its own and never reaches the hash: grey is not among the colours the
        // remainder picks from.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("colour");
        QTest::addRow("no plan") << ""
                                 << "#9e9e9e";
        // 31-hash of "a" is 97: 97 mod 6 = 1.
        QTest::addRow("a") << "a"
                           << "#3b82f6";
        // "ab": 97 * 31 + 98 = 3105, mod 6 = 3.
        QTest::addRow("ab") << "ab"
                            << "#8b5cf6";
    }
    void cardColourFollowsThePlanText()
    {
        QFETCH(QString, text);
        QFETCH(QString, colour);
        QCOMPARE(cardcolors::forText(text).name(), colour);
    }

    void cardColourIsStableForAnyText()
    {
        // Long texts overflow the hash; the pick stays one of the six and repeatable.
        const QString longText = QStringLiteral("Gold, Silver, پلاتینیوم ").repeated(40);
        // The text is 24 UTF-16 units repeated 40 times, 960 in all, far beyond what a 31-hash can
        // hold in 32 or 64 bits. Wrapping is accepted as long as equal texts give equal colours.
        QCOMPARE(cardcolors::forText(longText), cardcolors::forText(QString(longText)));
        // Grey is reserved for the empty text, so no overflow may end there.
        QVERIFY(cardcolors::forText(longText) != QColor(0x9E, 0x9E, 0x9E));
    }
};

// QColor and the database need no window system, so a QCoreApplication is enough and the test runs
// without a display. The moc file is included below because the Q_OBJECT class is declared in this
// source file.
QTEST_GUILESS_MAIN(MemberRepositoryTest)
#include "tst_member_repository.moc"

// Records: field order when written, defaults and failures when read, copies.

#include "data/records/AppUser.h"
#include "data/records/Attendance.h"
#include "data/records/Equipment.h"
#include "data/records/InventoryItem.h"
#include "data/records/Invoice.h"
#include "data/records/Locker.h"
#include "data/records/Member.h"
#include "data/records/Membership.h"
#include "data/records/Payment.h"
#include "data/records/Plan.h"
#include "data/records/StaffMember.h"
#include "datatest.h"

#include <QTemporaryDir>
#include <QTest>

using namespace trelvo;
using namespace trelvo::test;

namespace {

// Both texts have to parse, because the results are dereferenced while the file's constants are
// set up, before a test can report anything. t1 has three fraction digits and t2 six, so
// writtenValues can check that both come out again unchanged, neither padded nor cut.
const Timestamp t1 = *Timestamp::parse(u"2024-01-02T03:04:05.006");
const Timestamp t2 = *Timestamp::parse(u"2024-06-07T08:09:10.111213");

// Values are given by position, so a field added in the middle of the record shifts those after
// it. The first fifteen follow the column order in toRowOrder_data; the last std::nullopt has no
// column in the written row.
Member member()
{
    return {"m1",   "u1",        "card-1", "Ahmad Karimi",   "ahmad@example.com", "+93 700 111 222",
            "None", "Sara 0700", "active", "/photos/m1.jpg", std::nullopt,        t1,
            t2,     "Morning",   t1,       std::nullopt};
}
// end_date is t2 and differs from start_date, so the copy checks can tell a kept end date from a
// replaced one.
Membership membership()
{
    return {"ms1", "u1", "m1", "p1", t1, t2, "active", t1, t2};
}
// The three flags are true, true, false in the order is_recurring, is_active, recommended. The
// copy check on is_active depends on it being true here.
Plan plan()
{
    return {"p1", "u1", "Gold", "All areas", 49.5, 30, true, true, false, QStringList{"Sauna", "Pool"},
            t1,   t2};
}
// created_at is given as text, not as a Timestamp: a payment hands back whatever text was stored,
// as nullDefaults shows with a text that is no ISO date.
Payment payment()
{
    return {"pay1", "u1", "inv1", 49.5, "tx1", "cash", "completed", "2024-01-02T03:04:05.006"};
}
// The missing check_out makes the round trip cover a NULL timestamp too.
Attendance attendance()
{
    return {"a1", "u1", "m1", t1, std::nullopt, t1};
}
StaffMember staff()
{
    return {"s1", "u1", "Reza", "Coach", "Evening", 500, "+93 700", std::nullopt, std::nullopt, t1, t2, 0};
}
InventoryItem item()
{
    return {"i1", "u1", "Water", 24, 0.5, std::nullopt, std::nullopt, t1};
}
// The std::nullopt after the member id is the member's name. It is not written by toRow, so a
// value here would be lost and readBackEqual would fail.
Locker locker()
{
    return {"l1", "u1", "A-01", "m1", std::nullopt, t1, t2};
}
// The four part counts are 2 active, 1 in maintenance, 1 broken and 0 retired, which add up to the
// quantity of 4.
Equipment equipment()
{
    return {"e1", "u1", "Treadmill",  "Hall 1", "active",     4,  2, 1,
            1,    0,    std::nullopt, t2,       std::nullopt, t1, t2};
}

// A record's row with one column replaced.
Row with(Row row, const QString &column, const QVariant &value)
{
    // `row` is a copy, so the caller's row stays as it was and calls can be nested to change
    // several columns. A value of {} is an invalid QVariant and stands for NULL. A column the row
    // lacks is added, which the plan_name and member_name checks rely on.
    row.set(column, value);
    return row;
}

// Reads `row` with the record type named `kind`; returns the error message or "".
QString readError(const QString &kind, const Row &row)
{
    // The record that was read is dropped, since only the error matters here. An exception that is
    // not an AppError passes through to the caller.
    try {
        if (kind == "member")
            Member::fromRow(row);
        else if (kind == "membership")
            Membership::fromRow(row);
        else if (kind == "plan")
            Plan::fromRow(row);
        else if (kind == "payment")
            Payment::fromRow(row);
        else if (kind == "attendance")
            Attendance::fromRow(row);
        else if (kind == "staff")
            StaffMember::fromRow(row);
        else if (kind == "item")
            InventoryItem::fromRow(row);
        else if (kind == "locker")
            Locker::fromRow(row);
        else if (kind == "equipment")
            Equipment::fromRow(row);
    } catch (const AppError &e) {
        return e.message();
    }
    // Reached after a successful read, but also for a kind with no branch above. A new record type
    // therefore needs a branch both here and in rowOf. Invoice and AppUser have one only in rowOf,
    // so these tests cover how they are written, not how they are read.
    return {};
}

// Builds a complete, valid row for the kind. The failure tests then spoil a single column of it,
// so the error they see comes from that column.
Row rowOf(const QString &kind)
{
    if (kind == "member")
        return member().toRow();
    if (kind == "membership")
        return membership().toRow();
    if (kind == "plan")
        return plan().toRow();
    if (kind == "payment")
        return payment().toRow();
    if (kind == "attendance")
        return attendance().toRow();
    if (kind == "staff")
        return staff().toRow();
    if (kind == "item")
        return item().toRow();
    if (kind == "locker")
        return locker().toRow();
    if (kind == "equipment")
        return equipment().toRow();
    // Built in place because just its column order is checked; the "x" for created_at is never
    // read back.
    if (kind == "invoice")
        return Invoice{"inv1", "u1", "m1", "ms1", std::nullopt, 49.5, "paid", "cash", "Membership: Gold", "x"}
            .toRow();
    if (kind == "user")
        return AppUser{"u1", "Admin", "a@example.com", "admin", std::nullopt, t1, t2}.toRow();
    // An unknown kind gives a row without columns, which joins to "" and so matches none of the
    // expected column lists.
    return {};
}

} // namespace

// Qt Test runs the private slots as tests and feeds each one the rows of the slot with the same
// name plus _data. The class has no members, so no test depends on what another one left behind.
class RecordsTest : public QObject
{
    Q_OBJECT

private slots:
    // Each list is a single string with one blank between columns. Where a list is split over
    // several literals, the blank at the end of a piece is needed, or two names would run
    // together.
    void toRowOrder_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("columns");
        QTest::addRow("Member")
            << "member"
            << "id user_id uuid name email phone health_info emergency_contact status photo_path "
               "online_photo_path join_date expiry_date shift created_at";
        QTest::addRow("Membership")
            << "membership"
            << "id user_id member_id plan_id start_date end_date status created_at updated_at";
        QTest::addRow("Plan")
            << "plan"
            << "id user_id name description price duration is_recurring is_active recommended "
               "features created_at updated_at";
        QTest::addRow("Invoice")
            << "invoice"
            << "id user_id member_id membership_id product_id amount status payment_method "
               "description created_at";
        QTest::addRow("Payment") << "payment"
                                 << "id user_id invoice_id amount transaction_id provider status created_at";
        QTest::addRow("Attendance") << "attendance"
                                    << "id user_id member_id check_in check_out created_at";
        QTest::addRow("StaffMember")
            << "staff"
            << "id user_id name role shift salary phone photo_path online_photo_path "
               "created_at updated_at is_deleted";
        QTest::addRow("InventoryItem")
            << "item"
            << "id user_id product_name quantity price photo_path online_photo_path created_at";
        QTest::addRow("Locker") << "locker"
                                << "id user_id name member_id created_at updated_at";
        QTest::addRow("Equipment") << "equipment"
                                   << "id user_id name description status quantity quantity_active "
                                      "quantity_maintenance quantity_broken quantity_retired photo "
                                      "last_maintenance_at purchase_date created_at updated_at";
        QTest::addRow("AppUser") << "user"
                                 << "id name email role photo created_at updated_at";
    }
    void toRowOrder()
    {
        QFETCH(QString, kind);
        QFETCH(QString, columns);
        // Comparing the joined names catches a missing, extra or moved column in one check.
        QCOMPARE(rowOf(kind).columns().join(' '), columns);
    }

    // Pins the stored form and not just the value, because reading is strict about storage
    // classes: a flag stored as REAL or TEXT reads as false, and a plan price stored as INTEGER is
    // refused.
    void writtenValues()
    {
        const Row p = plan().toRow();
        // The list becomes compact JSON text, with no blank after the comma.
        QCOMPARE(p.value(u"features"), QVariant("[\"Sauna\",\"Pool\"]"));
        QCOMPARE(p.value(u"is_recurring").typeId(), QMetaType::LongLong);
        QCOMPARE(p.value(u"recommended"), QVariant(qint64(0)));
        QCOMPARE(p.value(u"price").typeId(), QMetaType::Double);
        QCOMPARE(p.value(u"created_at"), QVariant("2024-01-02T03:04:05.006"));
        QCOMPARE(p.value(u"updated_at"), QVariant("2024-06-07T08:09:10.111213"));
        QVERIFY(member().toRow().isNull(u"online_photo_path"));
        // plan_name is filled on reading when the row has such a column, but it is not a column of
        // the members table, so writing it would break an insert.
        QVERIFY(!member().toRow().contains(u"plan_name"));
        // Has a member name but no member id. The name must not reach the row, and the absent id
        // must be written as NULL, not as empty text.
        const Locker unassigned{"l", {}, "A", {}, "Someone", t1, t1};
        QVERIFY(unassigned.toRow().isNull(u"member_id"));
    }

    // Writes and reads each record and compares it with the original. This holds only while the
    // builders leave unwritten fields, such as a locker's member_name, at std::nullopt.
    void readBackEqual()
    {
        QCOMPARE(Member::fromRow(member().toRow()), member());
        QCOMPARE(Membership::fromRow(membership().toRow()), membership());
        QCOMPARE(Plan::fromRow(plan().toRow()), plan());
        QCOMPARE(Payment::fromRow(payment().toRow()), payment());
        QCOMPARE(Attendance::fromRow(attendance().toRow()), attendance());
        QCOMPARE(StaffMember::fromRow(staff().toRow()), staff());
        QCOMPARE(InventoryItem::fromRow(item().toRow()), item());
        QCOMPARE(Locker::fromRow(locker().toRow()), locker());
        QCOMPARE(Equipment::fromRow(equipment().toRow()), equipment());
    }

    void nullDefaults()
    {
        // A member without a uuid falls back to its own id, here "m1".
        QCOMPARE(Member::fromRow(with(member().toRow(), "uuid", {})).uuid, "m1");
        // Rows written by other clients may have no e-mail.
        QCOMPARE(Member::fromRow(with(member().toRow(), "email", {})).email, "");
        // Three columns are set to NULL at once, and each gets its own default: status
        // "available", quantity 1 and quantity_broken 0. The other counts keep their stored
        // values.
        const Equipment e = Equipment::fromRow(
            with(with(with(equipment().toRow(), "status", {}), "quantity", {}), "quantity_broken", {}));
        QCOMPARE(e.status, "available");
        QCOMPARE(e.quantity, 1);
        QCOMPARE(e.quantity_broken, 0);
        // A NULL name is accepted for staff and reads as "", whereas for a member it is a type
        // error (see readFailures_data).
        const StaffMember s = StaffMember::fromRow(
            with(with(with(staff().toRow(), "name", {}), "salary", {}), "is_deleted", {}));
        QCOMPARE(s.name, "");
        QCOMPARE(s.salary, 0.0);
        QCOMPARE(s.is_deleted, 0);
        // Salary and payment amount take an INTEGER as well as a REAL, so 700 reads as 700.0. Plan
        // and inventory prices do not.
        QCOMPARE(StaffMember::fromRow(with(staff().toRow(), "salary", qint64(700))).salary, 700.0);
        QCOMPARE(Membership::fromRow(with(membership().toRow(), "status", {})).status, "active");
        // A NULL end_date stays absent; no date is made up for it.
        QCOMPARE(Membership::fromRow(with(membership().toRow(), "end_date", {})).end_date, std::nullopt);
        QCOMPARE(Plan::fromRow(with(plan().toRow(), "features", {})).features, std::nullopt);
        QCOMPARE(Payment::fromRow(with(payment().toRow(), "amount", qint64(50))).amount, 50.0);
        // The text is passed on unparsed, so a date in a foreign format does not make the payment
        // unreadable.
        QCOMPARE(Payment::fromRow(with(payment().toRow(), "created_at", "02/01/2024 3pm")).created_at,
                 "02/01/2024 3pm");
        // These names come from extra columns that toRow does not write, so the test has to add
        // them to the row.
        QCOMPARE(Locker::fromRow(with(locker().toRow(), "member_name", "Ahmad")).member_name, "Ahmad");
        QCOMPARE(Member::fromRow(with(member().toRow(), "plan_name", "Gold, Silver")).plan_name,
                 "Gold, Silver");
    }

    // A member's e-mail is optional: NULL reads as "", and "" is written as
    // NULL, so a member without one reads back (and syncs) as it was stored.
    void memberWithoutEmail()
    {
        const Member none = Member::fromRow(with(member().toRow(), "email", {}));
        QCOMPARE(none.email, QString());
        QVERIFY(none.toRow().isNull(u"email"));
        // A second round trip changes nothing, so writing a member that was only read does not
        // alter its stored e-mail.
        QCOMPARE(Member::fromRow(none.toRow()), none);
        QVERIFY(Member::fromRow(with(member().toRow(), "email", "")).toRow().isNull(u"email"));
        QCOMPARE(member().toRow().value(u"email"), QVariant("ahmad@example.com"));
    }

    // Only the INTEGER 1 reads as true. Other numbers, NULL and values of another storage class
    // read as false without an error.
    void booleans_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<bool>("read");
        QTest::addRow("1") << QVariant(qint64(1)) << true;
        QTest::addRow("0") << QVariant(qint64(0)) << false;
        QTest::addRow("2") << QVariant(qint64(2)) << false;
        QTest::addRow("NULL") << QVariant() << false;
        QTest::addRow("REAL 1.0") << QVariant(1.0) << false;
        QTest::addRow("TEXT 1") << QVariant("1") << false;
    }
    void booleans()
    {
        QFETCH(QVariant, stored);
        QFETCH(bool, read);
        // plan() has is_active set, so a false result must come from the stored value.
        QCOMPARE(Plan::fromRow(with(plan().toRow(), "is_active", stored)).is_active, read);
    }

    // Errors name the table and column, such as plans.price, and not the record type. A type error
    // gives the expected and found storage class; a format error quotes the text or names the
    // element at which parsing failed.
    void readFailures_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("error");
        QTest::addRow("staff without user_id")
            << "staff"
            << "user_id" << QVariant() << "Type error in staff.user_id: expected TEXT, found NULL";
        QTest::addRow("plan price stored as INTEGER")
            << "plan"
            << "price" << QVariant(qint64(50)) << "Type error in plans.price: expected REAL, found INTEGER";
        QTest::addRow("product price stored as INTEGER")
            << "item"
            << "price" << QVariant(qint64(1))
            << "Type error in inventory.price: expected REAL, found INTEGER";
        QTest::addRow("plan duration as text")
            << "plan"
            << "duration" << QVariant("thirty")
            << "Type error in plans.duration: expected INTEGER, found TEXT";
        QTest::addRow("member name NULL")
            << "member"
            << "name" << QVariant() << "Type error in members.name: expected TEXT, found NULL";
        // This QVariant has a type but no value. It must count as NULL just like an untyped one.
        QTest::addRow("member phone missing") << "member"
                                              << "phone" << QVariant(QMetaType::fromType<QString>())
                                              << "Type error in members.phone: expected TEXT, found NULL";
        QTest::addRow("payment amount as text")
            << "payment"
            << "amount" << QVariant("12")
            << "Type error in payments.amount: expected REAL or INTEGER, found TEXT";
        QTest::addRow("payment created_at NULL")
            << "payment"
            << "created_at" << QVariant() << "Type error in payments.created_at: expected TEXT, found NULL";
        // The expected part reads "INTEGER or NULL" because quantity has a default for NULL. A
        // REAL is refused even when it is a whole number such as 2.0.
        QTest::addRow("equipment quantity as REAL")
            << "equipment"
            << "quantity" << QVariant(2.0)
            << "Type error in equipment.quantity: expected INTEGER or NULL, found REAL";
        QTest::addRow("attendance without check_in")
            << "attendance"
            << "check_in" << QVariant() << "Type error in attendance.check_in: expected TEXT, found NULL";
        QTest::addRow("unparseable join_date")
            << "member"
            << "join_date" << QVariant("yesterday")
            << "Format error in members.join_date: \"yesterday\" is not an ISO-8601 timestamp";
        // The text has the right shape, but February 2024 ends on the 29th, so the date itself
        // must be checked too.
        QTest::addRow("unparseable end_date")
            << "membership"
            << "end_date" << QVariant("2024-02-30")
            << "Format error in memberships.end_date: \"2024-02-30\" is not an ISO-8601 timestamp";
        QTest::addRow("features not JSON")
            << "plan"
            << "features" << QVariant("Sauna, Pool")
            << "Format error in plans.features: \"Sauna, Pool\" is not a JSON array";
        // Elements are counted from 1 in the message: the 3 is at index 1 and is reported as
        // element 2.
        QTest::addRow("features with a number")
            << "plan"
            << "features" << QVariant("[\"Sauna\",3]")
            << "Format error in plans.features: element 2 of the JSON array is not a string";
        QTest::addRow("locker name as blob")
            << "locker"
            << "name" << QVariant(QByteArray("A")) << "Type error in lockers.name: expected TEXT, found BLOB";
    }
    void readFailures()
    {
        QFETCH(QString, kind);
        QFETCH(QString, column);
        QFETCH(QVariant, value);
        QFETCH(QString, error);
        QCOMPARE(readError(kind, with(rowOf(kind), column, value)), error);
    }

    void missingColumnFailsTheRead()
    {
        Row row = member().toRow();
        // A column that is absent is told apart from one that is NULL: the message ends in "no
        // such column" instead of "NULL".
        row.remove(u"phone");
        QCOMPARE(readError("member", row),
                 "Type error in members.phone: expected TEXT, found no such column");
    }

    // Through a real file: an INTEGER column holding text cannot be read as a plan.
    void wrongStorageClassFromTheFile()
    {
        // Declared before the database, so it is destroyed after it and the file is closed by the
        // time the folder is removed.
        QTemporaryDir dir;
        LocalDatabase db(dir.filePath("gym_management.db"));
        Row row = plan().toRow();
        // SQLite converts text in an INTEGER column only when it looks like a number. "thirty
        // days" does not, so it is stored as TEXT and the insert succeeds; the mistake shows up
        // when the plan is read.
        row.set("duration", "thirty days");
        await(db.insert("plans", row));
        const auto rows = await(db.query("plans"));
        QCOMPARE(rows.size(), 1);
        QCOMPARE(readError("plan", rows[0]), "Type error in plans.duration: expected INTEGER, found TEXT");
        // No condition is given, so the update covers the whole table, which is this one row. With
        // the duration back at 30, the plan must equal the original, which shows that the other
        // columns survived the file.
        await(db.update("plans", {{"duration", 30}}));
        QCOMPARE(Plan::fromRow(await(db.query("plans"))[0]), plan());
    }

    void copies()
    {
        // Fields that the argument leaves out keep the member's values.
        const Member m = member().copyWith({.name = "Ahmad K.", .status = "inactive"});
        QCOMPARE(m.name, "Ahmad K.");
        QCOMPARE(m.status, "inactive");
        QCOMPARE(m.photo_path, member().photo_path);
        QCOMPARE(m.email, member().email);

        // The values are status, updated_at and an optional end_date, in that order. Without the
        // third, the end date stays t2; with it, as in the last check of this group, it becomes
        // t1.
        const Membership kept = membership().copyWith({"frozen", t1});
        QCOMPARE(kept.status, "frozen");
        QCOMPARE(kept.updated_at, t1);
        QCOMPARE(kept.end_date, t2);
        QCOMPARE(membership().copyWith({"active", t2, t1}).end_date, t1);

        const Plan p = plan().copyWith({.name = "Gold+", .price = 60.0, .duration = 60, .updated_at = t1});
        QCOMPARE(p.features, plan().features);
        QCOMPARE(p.description, plan().description);
        // is_active does not follow the rule for description and features: plan() has true, the
        // argument does not mention it, and the copy has false.
        QCOMPARE(p.is_active, false);
        QCOMPARE(p.created_at, plan().created_at);

        // An absent member_id means "keep", so it cannot also mean "unassign". That is why
        // clear_member_id exists: the three calls keep "m1", set "m2" and remove the member.
        QCOMPARE(locker().copyWith({.updated_at = t1}).member_id, "m1");
        QCOMPARE(locker().copyWith({.updated_at = t1, .member_id = "m2"}).member_id, "m2");
        QCOMPARE(locker().copyWith({.updated_at = t1, .clear_member_id = true}).member_id, std::nullopt);

        // Changing one count does not adjust the others: broken goes from 1 to 3 while active
        // stays at 2.
        const Equipment e = equipment().copyWith({.updated_at = t1, .quantity_broken = 3});
        QCOMPARE(e.quantity_broken, 3);
        QCOMPARE(e.quantity_active, equipment().quantity_active);
        QCOMPARE(e.last_maintenance_at, equipment().last_maintenance_at);

        QCOMPARE(staff().copyWith({"u2"}).user_id, "u2");
        QCOMPARE(item().copyWith({.quantity = 3}).quantity, 3);
    }
};

// The moc include below is needed because the Q_OBJECT class is defined in this source file and
// not in a header.
QTEST_MAIN(RecordsTest)
#include "tst_records.moc"

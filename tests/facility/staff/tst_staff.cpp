// Staff records: what the form's texts become, the writes with their
// tracking, the list state's search and reload, and the writes that must
// not go through (a row deleted meanwhile).

#include "../../membership/subscriptions/membershipfixture.h"
#include "common/NumberText.h"
#include "facility/staff/StaffInput.h"
#include "facility/staff/StaffListState.h"
#include "ui/QmlAnswer.h"

#include <QSignalSpy>

using namespace trelvo;
using namespace trelvo::test;

namespace {

// Every value is text, as the form sends it, so a test can pass a salary such as "abc". The phone
// is a null string unless given, and photo_path is blank in every map.
QVariantMap fields(const QString &name, const QString &role, const QString &salary = QStringLiteral("500"),
                   const QString &phone = {}, const QString &shift = QStringLiteral("Morning"))
{
    return {{"name", name},     {"role", role},   {"shift", shift},
            {"salary", salary}, {"phone", phone}, {"photo_path", ""}};
}

// Sorted, so comparisons don't depend on the order the list shows; expected lists must be written
// in sorted order too.
QStringList names(const StaffListState &state)
{
    QStringList out;
    for (const StaffMember &s : state.staffList())
        out << s.name;
    out.sort();
    return out;
}

// An answer that is no map, or has no "success" key, reads as false, so a malformed answer counts
// as a failure.
bool succeeded(const QVariant &outcome)
{
    return outcome.toMap().value("success").toBool();
}

} // namespace

// Tests that write build their own Db and a StaffListState on it, await each write, then compare
// the state's list with the raw row. The state is declared after the Db it uses, so it is
// destroyed first.
class StaffTest : public QObject
{
    Q_OBJECT

private slots:
    // One text is read two ways: the salary falls back to 0 when the text is no finite number,
    // while readWhole gives no value. An invalid QVariant in "whole" means no value is expected.
    void numbers_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("salary");
        QTest::addColumn<QVariant>("whole");
        QTest::addRow("plain") << "500" << 500.0 << QVariant(500);
        // Spaces around the number are ignored. 7.5 is not rounded to fit an int: the whole
        // reading is refused.
        QTest::addRow("spaces and decimals") << "  7.5 " << 7.5 << QVariant();
        // Negative numbers are kept by both readings, not clamped to 0.
        QTest::addRow("negative") << "-3" << -3.0 << QVariant(-3);
        QTest::addRow("letters") << "five hundred" << 0.0 << QVariant();
        QTest::addRow("empty") << "" << 0.0 << QVariant();
        QTest::addRow("Persian digits") << "۵۰۰" << 500.0 << QVariant(500);
        // Above the int maximum of 2147483647, so there is no whole reading, while a double holds
        // 3e9 exactly.
        QTest::addRow("beyond 2^31") << "3000000000" << 3e9 << QVariant();
        // Too large for a double; the salary must become 0, not infinity.
        QTest::addRow("infinite") << "1e999" << 0.0 << QVariant();
        QTest::addRow("not a number") << "nan" << 0.0 << QVariant();
    }
    void numbers()
    {
        QFETCH(QString, text);
        QFETCH(double, salary);
        QFETCH(QVariant, whole);
        const StaffMember s = staffinput::newStaff(fields("Sara", "Coach", text), Timestamp::now());
        QCOMPARE(s.salary, salary);
        const std::optional<int> read = numbertext::readWhole(text);
        // Presence is compared first, so the optional is dereferenced only when it holds a value.
        QCOMPARE(read.has_value(), whole.isValid());
        if (read)
            QCOMPARE(*read, whole.toInt());
    }

    void addWritesEveryColumnWithTracking_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addRow("signed in") << kUser;
        QTest::addRow("nobody signed in") << "";
    }
    void addWritesEveryColumnWithTracking()
    {
        QFETCH(QString, user);
        Db db;
        // The signed-in user is the "userId" setting. It has to be gone before the save, which
        // takes the row's owner from it.
        if (user.isEmpty())
            QSettings().remove(QStringLiteral("userId"));
        StaffListState state(*db.db);
        // An empty id means add; a filled one means edit. The unreadable salary and the blank
        // phone don't stop the save: they are stored as 0 and NULL.
        QVERIFY(succeeded(await(state.saveStaffAsync(fields("Sara", "Coach", "abc", "  "), {}))));
        const Row row = db.rows("SELECT * FROM staff").value(0);
        QCOMPARE(row.value(u"user_id").toString(), user);
        // A NULL would also read as "" in the comparison above, so this pins that an empty text is
        // stored when nobody is signed in.
        QVERIFY(!row.value(u"user_id").isNull());
        QCOMPARE(row.value(u"salary").toDouble(), 0.0);
        QVERIFY(row.value(u"phone").isNull()); // blank phone: NULL, and no phone line on the card
        QVERIFY(row.value(u"photo_path").isNull());
        QCOMPARE(row.value(u"shift").toString(), QStringLiteral("Morning"));
        QCOMPARE(row.value(u"dirty").toLongLong(), qint64(1));
        QCOMPARE(row.value(u"change_type").toString(), QStringLiteral("insert"));
        QCOMPARE(row.value(u"is_deleted").toLongLong(), qint64(0));
        // build() was never called here, so the loaded list can only come from the reload that
        // follows a successful save.
        QVERIFY2(state.loaded(), qPrintable(state.errorText()));
        QCOMPARE(state.staffList().size(), 1);
        QCOMPARE(StaffListState::toMap(state.staffList().first()).value("salary_text").toString(),
                 QStringLiteral("0.0"));
    }

    // An edit keeps who and when the row was made and its uploaded photo.
    void editKeepsIdentity()
    {
        Db db;
        // Put straight into the table so the owner is not the signed-in user, the times are known
        // and dirty starts at 0; any of these being overwritten by the edit then shows.
        db.insert("staff", Row{{"id", "s1"},
                               {"user_id", "other-owner"},
                               {"name", "Sara"},
                               {"role", "Coach"},
                               {"shift", "Night"},
                               {"salary", 500.0},
                               {"online_photo_path", "staff/s1.jpg"},
                               {"created_at", "2024-01-02T03:04:05.000"},
                               {"updated_at", "2024-01-02T03:04:05.000"},
                               {"is_deleted", 0},
                               {"dirty", 0}});
        StaffListState state(*db.db);
        // The row was inserted without the state's knowledge, so the list has to be loaded first.
        await(state.build());
        QVERIFY2(state.loaded(), qPrintable(state.errorText()));
        QCOMPARE(state.staffList().size(), 1);
        // The form's map carries no owner, creation time or uploaded photo, so the save must leave
        // those columns as they are.
        const QVariant saved =
            await(state.saveStaffAsync(fields("Sara K", "Head Coach", "750.5", "0700", "Full Day"), "s1"));
        QVERIFY2(succeeded(saved), qPrintable(saved.toMap().value("error").toString()));
        const Row row = db.rows("SELECT * FROM staff WHERE id = 's1'").value(0);
        QCOMPARE(row.value(u"user_id").toString(), QStringLiteral("other-owner"));
        QCOMPARE(row.value(u"online_photo_path").toString(), QStringLiteral("staff/s1.jpg"));
        QCOMPARE(row.value(u"created_at").toString(), QStringLiteral("2024-01-02T03:04:05.000"));
        QCOMPARE(row.value(u"name").toString(), QStringLiteral("Sara K"));
        QCOMPARE(row.value(u"salary").toDouble(), 750.5);
        QCOMPARE(row.value(u"shift").toString(), QStringLiteral("Full Day"));
        QCOMPARE(row.value(u"change_type").toString(), QStringLiteral("update"));
        QCOMPARE(row.value(u"dirty").toLongLong(), qint64(1));
        // Still one row: the edit changed s1 and did not add a second record.
        QCOMPARE(db.count("staff"), qint64(1));
    }

    // Deleted on another PC while the form was open: the save fails and the
    // row stays deleted; the list is left as it was.
    void writesToAGoneRowFail()
    {
        Db db;
        StaffListState state(*db.db);
        QVERIFY(succeeded(await(state.saveStaffAsync(fields("Sara", "Coach"), {}))));
        const QString id = state.staffList().first().id;
        // Plain SQL goes past the state, so its list still holds the row, just as after a change
        // made elsewhere.
        await(db.db->execute("UPDATE staff SET is_deleted = 1 WHERE id = ?", {id}));
        // Created only now, because the reload after the first save would be counted too.
        QSignalSpy changed(&state, &StaffListState::changed);
        const QVariantMap edit = await(state.saveStaffAsync(fields("Sara K", "Coach"), id)).toMap();
        QVERIFY(!edit.value("success").toBool());
        QCOMPARE(edit.value("error").toString(), StaffRepository::notFoundError());
        QCOMPARE(db.scalar("SELECT is_deleted FROM staff").toLongLong(), qint64(1));
        QCOMPARE(db.scalar("SELECT name FROM staff").toString(), QStringLiteral("Sara"));
        QCOMPARE(changed.count(), 0); // no reload after a failed write
        // The wrapper turns the outcome into the same answer map as a save, so a failed delete can
        // be read with succeeded().
        QVERIFY(!succeeded(await(qmlanswer::of(state.deleteStaffAsync(id)))));
    }

    void deleteIsSoftAndReloads()
    {
        Db db;
        StaffListState state(*db.db);
        await(state.saveStaffAsync(fields("Sara", "Coach"), {}));
        await(state.saveStaffAsync(fields("Omid", "Cleaner"), {}));
        // Picks Sara from either end of the two-row list, so the test doesn't rely on its order.
        const QString id = state.staffList().first().name == "Sara" ? state.staffList().first().id
                                                                    : state.staffList().last().id;
        await(state.deleteStaffAsync(id));
        QCOMPARE(names(state), QStringList{"Omid"});
        // The row is still in the table, flagged as deleted; only the list leaves it out.
        const Row row = db.rows("SELECT * FROM staff WHERE id = ?", {id}).value(0);
        QCOMPARE(row.value(u"is_deleted").toLongLong(), qint64(1));
        QCOMPARE(row.value(u"change_type").toString(), QStringLiteral("delete"));
    }

    void search_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("found");
        // Matches anywhere in the role: "Coach" for Sara and "Head coach" for Omid.
        QTest::addRow("job title, any case") << "COACH" << QStringList{"Omid", "Sara"};
        QTest::addRow("part of a name") << "ar" << QStringList{"Sara"};
        QTest::addRow("Persian") << "مربی" << QStringList{"نرگس"};
        // An apostrophe must be matched as text; in a query put together by pasting it would end
        // the string early.
        QTest::addRow("quote") << "O'" << QStringList{"O'Neil"};
        QTest::addRow("nothing") << "pilot" << QStringList{};
    }
    void search()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, found);
        Db db;
        StaffListState state(*db.db);
        for (const auto &[name, role] : {std::pair{"Sara", "Coach"}, std::pair{"Omid", "Head coach"},
                                         std::pair{"O'Neil", "Cleaner"}, std::pair{"نرگس", "مربی"}})
            await(state.saveStaffAsync(fields(QString::fromUtf8(name), QString::fromUtf8(role)), {}));
        await(state.searchAsync(text));
        QCOMPARE(names(state), found);
        QCOMPARE(state.searchText(), text);
        // Refresh keeps the search in effect.
        await(state.reloadAsync());
        QCOMPARE(names(state), found);
        QCOMPARE(state.searchText(), text);
    }
};

QTEST_GUILESS_MAIN(StaffTest)
#include "tst_staff.moc"

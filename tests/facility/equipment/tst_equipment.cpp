// Equipment on a real SQLite file: what adding, editing, counting, marking
// maintenance and deleting write (tracking included), the card values, the
// search over name and description, paging past 100, and failed writes that
// are announced and followed by a rebuild.
#include "../../membership/members/membertest.h"
#include "common/AppError.h"
#include "data/DataChanges.h"
#include "facility/equipment/EquipmentListState.h"
#include "facility/equipment/EquipmentRepository.h"
#include "facility/equipment/EquipmentRules.h"

#include <QSignalSpy>
#include <QTest>

using namespace trelvo;
using namespace trelvo::test;

namespace {

// Owner of the fixture rows, distinct from the signed-in user, so an edit that wrote the current
// user into user_id would be noticed.
const QString kOwner = QStringLiteral("00000000-0000-4000-8000-0000000000bb");

// A row as synchronisation leaves it: another owner, clean, bought `bought`.
Row equipmentRow(const QString &id, const QString &name, const Timestamp &bought = daysFromNow(-30))
{
    // The counts add up: 6 in all, less 1 in maintenance, 1 broken and 0 retired, leaves 4
    // working. The status is one that the colour rules do not know, which lets the edit tests show
    // that it is kept.
    return Row{
        {QStringLiteral("id"), id},
        {QStringLiteral("user_id"), kOwner},
        {QStringLiteral("name"), name},
        {QStringLiteral("description"), QStringLiteral("Near the window")},
        {QStringLiteral("status"), QStringLiteral("Out of order")},
        {QStringLiteral("quantity"), qint64(6)},
        {QStringLiteral("quantity_active"), qint64(4)},
        {QStringLiteral("quantity_maintenance"), qint64(1)},
        {QStringLiteral("quantity_broken"), qint64(1)},
        {QStringLiteral("quantity_retired"), qint64(0)},
        {QStringLiteral("photo"), QStringLiteral("bike.jpg")},
        {QStringLiteral("last_maintenance_at"), QVariant()},
        {QStringLiteral("purchase_date"), bought.toString()},
        {QStringLiteral("created_at"), bought.toString()},
        {QStringLiteral("updated_at"), bought.toString()},
        {QStringLiteral("is_deleted"), qint64(0)},
        {QStringLiteral("dirty"), qint64(0)},
    };
}

// Cuts the date from Timestamp's own text, everything before the "T", so it can be compared with
// the first ten characters of a stored time.
QString today()
{
    return Timestamp::now().toString().section(QLatin1Char('T'), 0, 0);
}

// The cell's value, NULL as an empty QVariant.
QVariant cell(const Row &row, const char *column)
{
    const QString name = QString::fromLatin1(column);
    return row.isNull(name) ? QVariant() : row.value(name);
}

// An empty list gives an empty map, so a test that expected an item fails on its comparison
// instead of reading out of range.
QVariantMap firstItem(const EquipmentListState &state)
{
    return state.items().value(0).toMap();
}

} // namespace

// Apart from the last test, each one opens a database of its own, acts through EquipmentListState
// and then checks both sides: the table with plain SQL, and the items the state rebuilt from it.
// Rows are inserted directly when a test needs data as synchronisation would leave it, clean and
// with another owner.
class EquipmentTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before every test function and again for every data row, so each starts
    // signed in as the user whose id added rows must carry.
    void init() { signIn(); }

    void addingWritesEveryColumn_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QVariant>("storedDescription");
        QTest::addColumn<qint64>("storedQuantity");
        // An invalid QVariant, which is also what cell() returns for NULL: a blank description
        // must be stored as NULL, not as an empty string.
        const QVariant none;
        // The qint64 casts matter, because Qt Test requires each value to have exactly the type of
        // its column, and a bare 6 would be an int.
        QTest::addRow("plain") << "Treadmill"
                               << "Main hall"
                               << "6"
                               << "active" << QVariant("Main hall") << qint64(6);
        QTest::addRow("blanks trimmed") << "  Bench "
                                        << " \n "
                                        << " 7 "
                                        << "good" << none << qint64(7);
        // Text that is not a whole number falls back to 1 instead of refusing the item; the empty
        // and decimal rows below expect the same.
        QTest::addRow("letters") << "Rower"
                                 << ""
                                 << "six"
                                 << "in use" << none << qint64(1);
        QTest::addRow("empty quantity") << "Rower"
                                        << ""
                                        << ""
                                        << "repair" << none << qint64(1);
        QTest::addRow("decimal") << "Rower"
                                 << ""
                                 << "2.5"
                                 << "broken" << none << qint64(1);
        // The upper edge of the accepted range, 2^31 - 1. One more, in the next row, is treated
        // like unreadable text and stored as 1, neither clamped nor wrapped.
        QTest::addRow("largest") << "Rower"
                                 << ""
                                 << "2147483647"
                                 << "retired" << none << qint64(2147483647);
        QTest::addRow("past 2^31") << "Rower"
                                   << ""
                                   << "2147483648"
                                   << "available" << none << qint64(1);
        // Checks that text outside Latin script reaches the table unchanged; Qt Test reads these
        // literals as UTF-8.
        QTest::addRow("persian") << "تردمیل"
                                 << "سالن اصلی"
                                 << "3"
                                 << "maintenance" << QVariant("سالن اصلی") << qint64(3);
    }
    void addingWritesEveryColumn()
    {
        QFETCH(QString, name);
        QFETCH(QString, description);
        QFETCH(QString, quantity);
        QFETCH(QString, status);
        QFETCH(QVariant, storedDescription);
        QFETCH(qint64, storedQuantity);
        // Declared before the state that works on it, so it is destroyed after it. The other tests
        // keep the same order.
        Db db;
        EquipmentListState state(*db);
        // Leaves a search active that matches none of the new names. If adding kept it, the
        // rebuilt list would be empty and the count below would be 0 instead of 1.
        await(state.searchAsync(QStringLiteral("zzz")));
        // Created after the search and before the write, so what it records comes from adding the
        // item.
        QSignalSpy announced(&DataChanges::instance(), &DataChanges::changed);
        const Timestamp before = Timestamp::now();
        await(state.addItemAsync(equipment::created({name, description, quantity, status},
                                                    QStringLiteral("e1"), Timestamp::now())));

        const QList<Row> rows = db.rows(QStringLiteral("SELECT * FROM equipment"));
        QCOMPARE(rows.size(), 1);
        const Row &row = rows.first();
        QCOMPARE(row.value(u"id").toString(), QStringLiteral("e1"));
        QCOMPARE(row.value(u"user_id").toString(), kUser);
        QCOMPARE(row.value(u"name").toString(), name.trimmed());
        QCOMPARE(cell(row, "description"), storedDescription);
        QCOMPARE(row.value(u"status").toString(), status);
        QCOMPARE(row.value(u"quantity").toLongLong(), storedQuantity);
        // A new item starts with no units in any state. Even quantity_active stays 0, since the
        // working number is worked out from the others and not read from this column.
        for (const char *count :
             {"quantity_active", "quantity_maintenance", "quantity_broken", "quantity_retired"})
            QCOMPARE(row.value(QString::fromLatin1(count)).toLongLong(), 0);
        QVERIFY(row.isNull(u"photo"));
        QVERIFY(row.isNull(u"last_maintenance_at"));
        QCOMPARE(row.value(u"purchase_date").toString().left(10), today());
        // Both columns must hold the same text, so creation and purchase come from one reading of
        // the clock.
        QCOMPARE(row.value(u"created_at"), row.value(u"purchase_date"));
        QVERIFY(!Timestamp::parse(row.value(u"updated_at").toString())->isBefore(before));
        // These three columns are the tracking: a local change that is still to be sent, its kind,
        // and that the row is not deleted.
        QCOMPARE(row.value(u"dirty").toInt(), 1);
        QCOMPARE(row.value(u"change_type").toString(), QStringLiteral("insert"));
        QCOMPARE(row.value(u"is_deleted").toInt(), 0);
        // Looks for the table's name among the announcements and does not count them, so further
        // announcements do no harm.
        QVERIFY(announced.contains(QVariantList{QStringLiteral("equipment")}));

        // Rebuilt without the search; the card shows today's purchase and no maintenance.
        QCOMPARE(state.searchText(), QString());
        QCOMPARE(state.totalCount(), 1);
        QCOMPARE(firstItem(state).value(QStringLiteral("purchase_date")).toString(), today());
        QCOMPARE(firstItem(state).value(QStringLiteral("last_maintenance")).toString(), QString());
        // With no units out of service, working equals the stored quantity: 7 for " 7 ", and 1 for
        // "six".
        QCOMPARE(firstItem(state).value(QStringLiteral("working")).toLongLong(), storedQuantity);
    }

    // Each edit changes its own fields, keeps the rest (an unknown status,
    // the owner, the unused active count, the photo and the dates) and is
    // tracked as an update.
    void editsChangeOnlyTheirFields_data()
    {
        QTest::addColumn<QString>("edit");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QVariant>("description");
        QTest::addColumn<QString>("status");
        QTest::addColumn<qint64>("quantity");
        QTest::addColumn<QList<qint64>>("counts");
        QTest::addColumn<bool>("maintainedToday");
        QTest::addColumn<QString>("badge");
        // Maintenance, broken and retired of the fixture row, in the order in which the test reads
        // them back.
        const QList<qint64> stored{1, 1, 0};
        // The badge is working over quantity, where working is the quantity less the three counts.
        // Here 2 - 1 - 1 - 0 gives "0/2", although the stored active count is still 4.
        QTest::addRow("fields, unknown status kept")
            << "fields"
            << "Spin bike" << QVariant() << "Out of order" << qint64(2) << stored << false << "0/2";
        QTest::addRow("fields, status chosen")
            << "status"
            << "Bike" << QVariant("Near the window") << "good" << qint64(6) << stored << false << "4/6";
        // Counts are not limited by the quantity: 6 - 2 - 3 - 2 is -1, and the card must show that
        // negative number and not 0.
        QTest::addRow("counts past the quantity") << "counts"
                                                  << "Bike" << QVariant("Near the window") << "Out of order"
                                                  << qint64(6) << QList<qint64>{2, 3, 2} << false << "-1/6";
        QTest::addRow("maintenance") << "maintenance"
                                     << "Bike" << QVariant("Near the window") << "Out of order" << qint64(6)
                                     << stored << true << "4/6";
    }
    void editsChangeOnlyTheirFields()
    {
        QFETCH(QString, edit);
        QFETCH(QString, name);
        QFETCH(QVariant, description);
        QFETCH(QString, status);
        QFETCH(qint64, quantity);
        QFETCH(QList<qint64>, counts);
        QFETCH(bool, maintainedToday);
        QFETCH(QString, badge);
        Db db;
        const Row stored = equipmentRow(QStringLiteral("e1"), QStringLiteral("Bike"));
        db.insert(QStringLiteral("equipment"), stored);
        EquipmentListState state(*db);
        await(state.build());

        const QString id = QStringLiteral("e1");
        // Surrounding blanks are trimmed from the name, and a description of blanks only becomes
        // NULL. The unknown status is passed back as it was read, and has to survive.
        if (edit == u"fields")
            await(state.editFieldsAsync(id, {QStringLiteral(" Spin bike "), QStringLiteral("  "),
                                             QStringLiteral("2"), QStringLiteral("Out of order")}));
        else if (edit == u"status")
            await(state.editFieldsAsync(id, {QStringLiteral("Bike"), QStringLiteral("Near the window"),
                                             QStringLiteral("6"), QStringLiteral("good")}));
        else if (edit == u"counts")
            await(state.setCountsAsync(id, 2, 3, 2));
        else
            await(state.markMaintenanceAsync(id));

        const Row row = db.rows(QStringLiteral("SELECT * FROM equipment")).first();
        QCOMPARE(row.value(u"name").toString(), name);
        QCOMPARE(cell(row, "description"), description);
        QCOMPARE(row.value(u"status").toString(), status);
        QCOMPARE(row.value(u"quantity").toLongLong(), quantity);
        QCOMPARE((QList<qint64>{row.value(u"quantity_maintenance").toLongLong(),
                                row.value(u"quantity_broken").toLongLong(),
                                row.value(u"quantity_retired").toLongLong()}),
                 counts);
        // Only marking maintenance may set this time. The three other edits must leave it NULL, as
        // in the fixture.
        QCOMPARE(row.isNull(u"last_maintenance_at"), !maintainedToday);
        if (maintainedToday)
            QCOMPARE(row.value(u"last_maintenance_at").toString().left(10), today());
        // Compared through cell(), so a NULL in either row counts as NULL and not as an empty
        // text. quantity_active is in the list because changing the counts must not touch it.
        for (const char *kept :
             {"user_id", "quantity_active", "photo", "purchase_date", "created_at", "is_deleted"})
            QCOMPARE(cell(row, kept), cell(stored, kept));
        QCOMPARE(row.value(u"dirty").toInt(), 1);
        QCOMPARE(row.value(u"change_type").toString(), QStringLiteral("update"));
        // The stored time lies 30 days back, so the comparison does not depend on the clock's
        // resolution.
        QVERIFY(Timestamp::parse(row.value(u"updated_at").toString())
                    ->isAfter(*Timestamp::parse(stored.value(u"updated_at").toString())));

        // The item comes from the list after the edit, without another build() here, so this also
        // proves that the edit itself refreshed it.
        const QVariantMap item = firstItem(state);
        QCOMPARE(QStringLiteral("%1/%2")
                     .arg(item.value(QStringLiteral("working")).toLongLong())
                     .arg(item.value(QStringLiteral("quantity")).toLongLong()),
                 badge);
        QCOMPARE(item.value(QStringLiteral("last_maintenance")).toString(),
                 maintainedToday ? today() : QString());
    }

    // Deleting keeps the row and its data and marks it with is_deleted, so that the deletion can
    // still be synchronised. The list leaves such rows out, and only the second item remains.
    void deleteIsSoftAndTracked()
    {
        Db db;
        db.insert(QStringLiteral("equipment"), {equipmentRow(QStringLiteral("e1"), QStringLiteral("Bike")),
                                                equipmentRow(QStringLiteral("e2"), QStringLiteral("Rower"))});
        EquipmentListState state(*db);
        await(state.build());
        QSignalSpy announced(&DataChanges::instance(), &DataChanges::changed);
        await(state.deleteItemAsync(QStringLiteral("e1")));
        const Row row = db.rows(QStringLiteral("SELECT * FROM equipment WHERE id = 'e1'")).first();
        QCOMPARE(row.value(u"is_deleted").toInt(), 1);
        QCOMPARE(row.value(u"dirty").toInt(), 1);
        QCOMPARE(row.value(u"change_type").toString(), QStringLiteral("delete"));
        QCOMPARE(row.value(u"name").toString(), QStringLiteral("Bike"));
        QVERIFY(announced.contains(QVariantList{QStringLiteral("equipment")}));
        QCOMPARE(state.totalCount(), 1);
        QCOMPARE(firstItem(state).value(QStringLiteral("name")).toString(), QStringLiteral("Rower"));
    }

    void statusColour_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QColor>("colour");
        // Four groups: usable, being repaired, out of use, and grey for the rest. Grey covers the
        // known words "available" and "in use" as well as unknown and empty text.
        const QColor green(0x4C, 0xAF, 0x50), orange(0xFF, 0x98, 0x00), red(0xF4, 0x43, 0x36),
            grey(0x9E, 0x9E, 0x9E);
        QTest::addRow("active") << "active" << green;
        QTest::addRow("capitals") << "Active" << green;
        QTest::addRow("good") << "GOOD" << green;
        QTest::addRow("maintenance") << "maintenance" << orange;
        QTest::addRow("repair") << "Repair" << orange;
        QTest::addRow("broken") << "broken" << red;
        QTest::addRow("retired") << "RETIRED" << red;
        QTest::addRow("available") << "available" << grey;
        QTest::addRow("in use") << "in use" << grey;
        QTest::addRow("unknown") << "Out of order" << grey;
        QTest::addRow("empty") << "" << grey;
    }
    // As read from the table, capitals and all.
    void statusColour()
    {
        QFETCH(QString, status);
        QFETCH(QColor, colour);
        Db db;
        Row row = equipmentRow(QStringLiteral("e1"), QStringLiteral("Bike"));
        // Written straight into the row, so the text reaches the state without passing through the
        // code that adds or edits items.
        row.set(QStringLiteral("status"), status);
        db.insert(QStringLiteral("equipment"), row);
        EquipmentListState state(*db);
        await(state.build());
        QCOMPARE(firstItem(state).value(QStringLiteral("status_color")).value<QColor>(), colour);
        // The comparison that picks the colour ignores case, but the text itself must come back
        // exactly as stored.
        QCOMPARE(firstItem(state).value(QStringLiteral("status")).toString(), status);
    }

    // Empty columns read as the record's defaults: no status is "available",
    // no quantity 1, no counts 0.
    void emptyColumnsReadAsDefaults()
    {
        Db db;
        // Leaves out status, quantity, description and purchase date, among others, so they hold
        // whatever the table gives an omitted column.
        db.exec(QStringLiteral("INSERT INTO equipment (id, name, created_at, updated_at, is_deleted) VALUES "
                               "(?, ?, ?, ?, 0)"),
                {QStringLiteral("e1"), QStringLiteral("Bare"), daysFromNow(-1).toString(),
                 daysFromNow(-1).toString()});
        // An omitted column takes the table's default if it has one, so real NULLs are put into
        // these two counts afterwards.
        db.exec(QStringLiteral("UPDATE equipment SET quantity_maintenance = NULL, quantity_broken = NULL"));
        EquipmentListState state(*db);
        await(state.build());
        const QVariantMap item = firstItem(state);
        QCOMPARE(item.value(QStringLiteral("status")).toString(), QStringLiteral("available"));
        QCOMPARE(item.value(QStringLiteral("quantity")).toLongLong(), 1);
        // Quantity 1 less counts that read as 0. A NULL count must not spoil the subtraction.
        QCOMPARE(item.value(QStringLiteral("working")).toLongLong(), 1);
        QCOMPARE(item.value(QStringLiteral("purchase_date")).toString(), QString());
        QCOMPARE(item.value(QStringLiteral("description")).toString(), QString());
    }

    void searchCoversNameAndDescription_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("found");
        QTest::addRow("a word only in a description") << "window" << QStringList{"Bike"};
        QTest::addRow("a name, any case") << "ROWER" << QStringList{"Rower"};
        // "Rower" matches by name and "Bike" by the "r" in its description, "Near the window".
        // Rower comes first because it was bought 2 days ago and Bike 30.
        QTest::addRow("in both") << "r" << QStringList{"Rower", "Bike"};
        QTest::addRow("nothing") << "treadmill" << QStringList{};
        QTest::addRow("empty") << "" << QStringList{"Rower", "Bike"};
    }
    void searchCoversNameAndDescription()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, found);
        Db db;
        Row rower = equipmentRow(QStringLiteral("e2"), QStringLiteral("Rower"), daysFromNow(-2));
        // A NULL description must not keep the row from being found by its name. It also leaves
        // Bike as the only match for "window".
        rower.set(QStringLiteral("description"), QVariant());
        db.insert(QStringLiteral("equipment"),
                  {equipmentRow(QStringLiteral("e1"), QStringLiteral("Bike")), rower});
        EquipmentListState state(*db);
        // No build() comes first: searching alone has to load the list.
        await(state.searchAsync(text));
        QStringList names;
        for (const QVariant &item : state.items())
            names << item.toMap().value(QStringLiteral("name")).toString();
        // Compares the order as well as the names, so the sorting by purchase date is checked here
        // too.
        QCOMPARE(names, found);
        QCOMPARE(state.totalCount(), found.size());
        QCOMPARE(state.searchText(), text);
    }

    // Newest purchase first, 100 a page; loading more reads the count again.
    void pagesOfAHundred()
    {
        Db db;
        QList<Row> rows;
        // Each item is bought one day before the previous one, so the order has no ties and an
        // item's number is also its position in the list.
        for (int i = 0; i < 230; ++i)
            rows << equipmentRow(QStringLiteral("e%1").arg(i), QStringLiteral("Item %1").arg(i),
                                 daysFromNow(-1 - i));
        db.insert(QStringLiteral("equipment"), rows);
        EquipmentListState state(*db);
        await(state.build());
        // The first page holds 100 items while the count already covers all 230 rows.
        QCOMPARE(state.items().size(), 100);
        QCOMPARE(state.totalCount(), 230);
        QCOMPARE(state.pagesLoaded(), 1);
        QCOMPARE(state.pageSize(), 100);
        QCOMPARE(firstItem(state).value(QStringLiteral("name")).toString(), QStringLiteral("Item 0"));

        await(state.loadMoreAsync());
        QCOMPARE(state.items().size(), 200);
        // Position 100 is the first item of the second page. "Item 100" there shows that no row
        // was repeated or skipped at the join.
        QCOMPARE(state.items().at(100).toMap().value(QStringLiteral("name")).toString(),
                 QStringLiteral("Item 100"));
        // Rows bought long ago arrive meanwhile: the count grows, the order holds.
        db.insert(QStringLiteral("equipment"),
                  equipmentRow(QStringLiteral("old"), QStringLiteral("Old"), daysFromNow(-900)));
        // The third page brings the last 30 items and the new row, 231 in all. Bought 900 days
        // ago, that row sorts behind "Item 229" and does not shift the pages already loaded.
        await(state.loadMoreAsync());
        QCOMPARE(state.items().size(), 231);
        QCOMPARE(state.totalCount(), 231);
        QCOMPARE(state.pagesLoaded(), 3);
        QCOMPARE(state.items().last().toMap().value(QStringLiteral("name")).toString(),
                 QStringLiteral("Old"));
        QVERIFY(!state.loadingMore());
        // With nothing left to load, the call must not count another page.
        await(state.loadMoreAsync()); // everything is loaded
        QCOMPARE(state.pagesLoaded(), 3);

        // Paging keeps the search it was loaded with.
        await(state.searchAsync(QStringLiteral("Item 1")));
        // The text has to appear as written, so the items from 200 on do not match: their numbers
        // start with a 2. The first page then holds 100 of the 111.
        QCOMPARE(state.totalCount(), 111); // Item 1, 10-19, 100-199
        // Brings the remaining 11. A page read without the search would have let other items in.
        await(state.loadMoreAsync());
        QCOMPARE(state.items().size(), 111);
        QCOMPARE(state.searchText(), QStringLiteral("Item 1"));
    }

    // A write that fails is announced with its text, thrown, and the list is
    // rebuilt from what is stored; nothing of it stays.
    void aFailedWriteIsReported_data()
    {
        // The trigger decides which statement SQLite refuses. Deleting needs the one on UPDATE,
        // because it only marks the row.
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("trigger");
        QTest::addRow("add") << "add"
                             << "BEFORE INSERT";
        QTest::addRow("edit") << "edit"
                              << "BEFORE UPDATE";
        QTest::addRow("counts") << "counts"
                                << "BEFORE UPDATE";
        QTest::addRow("maintenance") << "maintenance"
                                     << "BEFORE UPDATE";
        QTest::addRow("delete") << "delete"
                                << "BEFORE UPDATE";
    }
    void aFailedWriteIsReported()
    {
        QFETCH(QString, operation);
        QFETCH(QString, trigger);
        Db db;
        db.insert(QStringLiteral("equipment"), equipmentRow(QStringLiteral("e1"), QStringLiteral("Bike")));
        EquipmentListState state(*db);
        // An active search that matches the row, to show further down that the rebuild after a
        // failure clears it.
        await(state.searchAsync(QStringLiteral("Bi")));
        // Created after the row is stored and the list is loaded, so only the write under test
        // meets it. RAISE(ABORT) undoes the statement and passes its text on as the error message.
        db.exec(QStringLiteral(
                    "CREATE TRIGGER refuse %1 ON equipment BEGIN SELECT RAISE(ABORT, 'disk is tired'); END")
                    .arg(trigger));
        QSignalSpy failed(&state, &EquipmentListState::writeFailed);
        const QString id = QStringLiteral("e1");
        // Only the chosen branch is evaluated, so exactly one operation starts. An exception
        // inside the coroutine is kept in its task and comes out when the task is awaited, which
        // is why only the await stands in the try block.
        QCoro::Task<void> write =
            operation == u"add"
                ? state.addItemAsync(equipment::created(
                      {QStringLiteral("Rower"), {}, QStringLiteral("1"), QStringLiteral("active")},
                      QStringLiteral("e2"), Timestamp::now()))
            : operation == u"edit"
                ? state.editFieldsAsync(
                      id, {QStringLiteral("Bike 2"), {}, QStringLiteral("1"), QStringLiteral("good")})
            : operation == u"counts"      ? state.setCountsAsync(id, 1, 0, 0)
            : operation == u"maintenance" ? state.markMaintenanceAsync(id)
                                          : state.deleteItemAsync(id);
        QString error;
        try {
            await(std::move(write));
        } catch (const AppError &e) {
            error = e.message();
        }
        // Searches for the text within the message, since other words may surround it. If nothing
        // was thrown, the error is still empty and the check fails.
        QVERIFY2(error.contains(QStringLiteral("disk is tired")), qPrintable(error));
        // One announcement for one failure, carrying the same text as the exception, so a listener
        // and the caller report the same thing.
        QCOMPARE(failed.size(), 1);
        QCOMPARE(failed.first().first().toString(), error);
        QVERIFY(state.loaded());
        QCOMPARE(state.searchText(), QString());
        // Still one row, so the refused item "e2" was not stored. The next check shows that "e1"
        // has kept its name and has not been marked as changed or deleted.
        QCOMPARE(db.count(QStringLiteral("equipment")), 1);
        QCOMPARE(db.count(QStringLiteral("equipment"),
                          QStringLiteral("dirty = 0 AND is_deleted = 0 AND name = 'Bike'")),
                 1);
    }

    // Deleted or removed elsewhere while its dialog was open: the edit
    // writes nothing and says the item is gone.
    void editingAnItemThatIsGone_data()
    {
        QTest::addColumn<QString>("meanwhile");
        // The first case leaves a row that must be treated as absent, the second leaves none at
        // all. Both have to end in the same error.
        QTest::addRow("deleted by sync") << "UPDATE equipment SET is_deleted = 1 WHERE id = 'e1'";
        QTest::addRow("row removed") << "DELETE FROM equipment WHERE id = 'e1'";
    }
    void editingAnItemThatIsGone()
    {
        QFETCH(QString, meanwhile);
        Db db;
        db.insert(QStringLiteral("equipment"), equipmentRow(QStringLiteral("e1"), QStringLiteral("Bike")));
        EquipmentListState state(*db);
        await(state.build());
        // Done behind the state's back, so its list still shows the item when the first attempt
        // starts.
        db.exec(meanwhile);
        QSignalSpy failed(&state, &EquipmentListState::writeFailed);
        // From the loaded item, and once the rebuilt list no longer has it, from the table.
        for (int attempt = 0; attempt < 2; ++attempt) {
            QString error;
            try {
                await(state.setCountsAsync(QStringLiteral("e1"), 1, 1, 1));
            } catch (const AppError &e) {
                error = e.message();
            }
            QCOMPARE(error, EquipmentRepository::notFoundError());
        }
        // Each attempt announces its own failure, including the one made when the list no longer
        // has the item.
        QCOMPARE(failed.size(), 2);
        // The fixture has counts 1, 1 and 0, and the edit asked for 1, 1 and 1, so only the
        // retired count could show that it was written. The dirty flag would give away a write
        // that was merely tracked, or a row inserted again.
        QCOMPARE(db.count(QStringLiteral("equipment"), QStringLiteral("dirty = 1 OR quantity_retired > 0")),
                 0);
        QVERIFY(state.loaded());
    }

    // Two calls must return the same object, so whoever asks later shares the list, search and
    // pages already loaded. Null is passed for both arguments, as this test needs neither.
    void theStateIsHeldForTheRun()
    {
        EquipmentListState *held = EquipmentListState::create(nullptr, nullptr);
        QCOMPARE(held, EquipmentListState::create(nullptr, nullptr));
    }
};

// No GUI application is started. The QColor values used above work without one.
QTEST_GUILESS_MAIN(EquipmentTest)
#include "tst_equipment.moc"

// The pieces of the sync engine that need no backend: the stored cursor, value
// conversion, the checks of a downloaded page, the merge rule on a real SQLite
// file, and the names of photo objects and files.

#include "cloud/CloudClient.h"
#include "data/LocalDatabase.h"
#include "data/SqlConnection.h"
#include "samplerows.h"
#include "sync/DownloadBatch.h"
#include "sync/DownloadCursor.h"
#include "sync/PhotoSync.h"
#include "sync/RowJson.h"
#include "sync/RowMerge.h"
#include "sync/SkippedRows.h"
#include "sync/UploadRefusals.h"
#include "testsupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTest>

using namespace trelvo;
using trelvo::test::await;

namespace {

// The parse error is not looked at: a malformed literal gives an empty array, not a failure. A
// test built on this should therefore expect something that an empty page cannot meet, such as a
// row count or an error text.
QJsonArray jsonArray(const char *text)
{
    return QJsonDocument::fromJson(QByteArray(text)).array();
}

// Owner of the local rows and of the stored cursor in these tests. Cases about another account use
// a different id, so that a match on the account can be told from a match on the rest.
const QString kUser = QStringLiteral("0b5c7f0e-1111-4222-8333-944445555666");

// The page with the columns each row's record needs filled in where the
// case leaves them out: the merge writes only rows its table's record reads.
QJsonArray completed(const QString &table, const QJsonArray &page)
{
    QJsonArray rows;
    for (const QJsonValue &row : page)
        rows.append(test::completedRow(table, row.toObject()));
    return rows;
}

} // namespace

// The tests share one database file, made once in a temporary folder; pure conversions and name
// rules do not touch it. Merge cases put local rows in with plain SQL, build a page of JSON rows,
// send it through merge() or mergeAsSent(), and compare both the returned counts and the rows then
// in the table. init() empties members alone, so a test that writes another table has to clear it
// first wherever leftover rows could change its result.
class SyncUnitsTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Declared after m_dir so that it is destroyed before it: the database object is gone by the
    // time the temporary folder is removed.
    std::unique_ptr<LocalDatabase> m_db;

    // Reads the columns from the real table, so the page checks and the conversions follow the
    // schema of the file, not a list kept in the test. The table name is captured by value, so the
    // job does not depend on this function's argument.
    LocalColumns columns(const QString &table)
    {
        auto read = [table](SqlConnection &c) { return LocalColumns::read(c, table); };
        return await(m_db->run(std::move(read)));
    }
    // For cases that name just the columns they are about. Use mergeAsSent() where the exact
    // content of the row matters, as with a value that cannot be read.
    MergeCounts merge(const QString &table, const QJsonArray &page)
    {
        return mergeAsSent(table, completed(table, page));
    }
    // Three steps in a fixed order: read the columns, check the page, merge it. The check throws
    // before the transaction starts, so a refused page writes nothing. The merge is one
    // transaction, and an exception thrown inside it comes out of await() to the caller, which
    // otherLockerFailureFailsTheMerge relies on.
    MergeCounts mergeAsSent(const QString &table, const QJsonArray &page)
    {
        const LocalColumns cols = columns(table);
        checkDownloadedPage(page, cols);
        auto job = [page, cols](SqlConnection &c) { return mergeDownloadedRows(c, page, cols); };
        return await(m_db->transaction(std::move(job)));
    }
    // Gives an empty Row when the id is absent, which callers test with isEmpty(). A row marked
    // deleted is still returned, so callers can check its is_deleted.
    Row member(const QString &id)
    {
        QueryOptions options;
        options.where = QStringLiteral("id = ?");
        options.args = {id};
        const auto rows = await(m_db->query(QStringLiteral("members"), options));
        return rows.isEmpty() ? Row() : rows.first();
    }

private slots:
    // No test creates a table, so opening the file has to set up the schema that all the later SQL
    // uses.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_db = std::make_unique<LocalDatabase>(m_dir.filePath(QStringLiteral("gym_management.db")));
    }
    // Qt Test calls this before each test function and, for a data-driven one, before each of its
    // data rows. The merge cases reuse the id m1, so a row left by one case would otherwise be the
    // local row of the next.
    void init() { await(m_db->execute(QStringLiteral("DELETE FROM members"))); }

    // ------------------------------------------------------------ cursor

    void cursorStoredForTheAccount()
    {
        DownloadCursor cursor;
        cursor.advance(QStringLiteral("members"), QStringLiteral("2025-03-01T10:00:00.000002+00:00"),
                       *Timestamp::parse(u"2025-03-01T10:00:00.000002+00:00"));
        // An earlier stamp must not move the cursor back. If it did, the next two checks would see
        // 09:00:00 instead of 10:00:00.000002.
        cursor.advance(QStringLiteral("members"), QStringLiteral("2025-03-01T09:00:00+00:00"),
                       *Timestamp::parse(u"2025-03-01T09:00:00+00:00"));
        QCOMPARE(cursor.stamp(QStringLiteral("members")), QStringLiteral("2025-03-01T10:00:00.000002+00:00"));
        // The lower bound is the stamp less the overlap: 10:00:00.000002 less 90 seconds is
        // 09:58:30.000002. The microseconds survive the subtraction, and the result is written in
        // UTC with a Z, whatever offset form the stamp had.
        QCOMPARE(cursor.lowerBound(QStringLiteral("members"), std::chrono::seconds(90)),
                 QStringLiteral("2025-03-01T09:58:30.000002Z"));
        // A table that was never advanced has no bound at all, not a very early one.
        QVERIFY(!cursor.lowerBound(QStringLiteral("plans")));

        // The account is part of the stored text. Read back for the same account, the cursor must
        // equal the original, its stamp text included.
        const QString stored = cursor.toStored(kUser);
        QCOMPARE(DownloadCursor::fromStored(stored, kUser), cursor);
    }

    void storedValuesThatAreNoCursor_data()
    {
        // Each value must read as an empty cursor without an exception, so a stored text of no use
        // leads to a full download and not to a failed run. The case of another account is the one
        // well-formed value here: nothing but its user_id keeps it from being used.
        QTest::addColumn<QString>("stored");
        QTest::addRow("absent") << QString();
        QTest::addRow("a PC's clock time (older form)") << "2025-03-01T10:00:00.000";
        QTest::addRow("another account")
            << R"({"user_id":"someone-else","server_updated_at":{"members":"2025-03-01T10:00:00+00:00"}})";
        QTest::addRow("not JSON") << "{{{";
    }
    void storedValuesThatAreNoCursor()
    {
        QFETCH(QString, stored);
        QVERIFY(DownloadCursor::fromStored(stored, kUser).isEmpty());
    }

    // ------------------------------------------------------ conversion

    void valuesFromJson_data()
    {
        QTest::addColumn<QJsonValue>("json");
        QTest::addColumn<int>("affinity");
        QTest::addColumn<QVariant>("expected");
        // JSON does not tell 10 from 10.0, so the column's affinity has to decide. Without it a
        // price of 10 would be handled as an integer.
        QTest::addRow("REAL sent as a whole number")
            << QJsonValue(10) << int(ColumnAffinity::Real) << QVariant(10.0);
        QTest::addRow("INTEGER") << QJsonValue(3) << int(ColumnAffinity::Integer) << QVariant(qint64(3));
        // 9007199254740993 is 2^53 + 1, the first whole number a double cannot hold. A conversion
        // that passed through a double would give 9007199254740992.
        QTest::addRow("INTEGER beyond a double")
            << QJsonValue(qint64(9007199254740993)) << int(ColumnAffinity::Integer)
            << QVariant(qint64(9007199254740993));
        // A fraction is kept, not cut to 2. The value is still wrong for an integer field, but
        // that is found when the row is read as a record; see the plans duration case in
        // unreadableRowsAreLeftOut_data.
        QTest::addRow("INTEGER with a fraction")
            << QJsonValue(2.5) << int(ColumnAffinity::Integer) << QVariant(2.5);
        // SQLite has no boolean type, so true becomes the integer 1.
        QTest::addRow("boolean into INTEGER")
            << QJsonValue(true) << int(ColumnAffinity::Integer) << QVariant(qint64(1));
        QTest::addRow("text") << QJsonValue(QStringLiteral("x")) << int(ColumnAffinity::Text)
                              << QVariant(QStringLiteral("x"));
        QTest::addRow("number into TEXT")
            << QJsonValue(5) << int(ColumnAffinity::Text) << QVariant(QStringLiteral("5"));
        // An invalid QVariant is what Qt's SQL layer binds as NULL, so null does not turn into an
        // empty text.
        QTest::addRow("null") << QJsonValue(QJsonValue::Null) << int(ColumnAffinity::Text) << QVariant();
        QTest::addRow("number as text into REAL")
            << QJsonValue(QStringLiteral("12.5")) << int(ColumnAffinity::Real) << QVariant(12.5);
        QTest::addRow("number as text into INTEGER")
            << QJsonValue(QStringLiteral("12")) << int(ColumnAffinity::Integer) << QVariant(qint64(12));
        // The same text "12" stays a text here, while the INTEGER case above turns it into a
        // number: the column decides, not the look of the value.
        QTest::addRow("number as text into TEXT")
            << QJsonValue(QStringLiteral("12")) << int(ColumnAffinity::Text)
            << QVariant(QStringLiteral("12"));
    }

    // What has no place in a column is refused rather than stored as text.
    void valuesThatDoNotFit_data()
    {
        QTest::addColumn<QJsonValue>("json");
        QTest::addColumn<int>("affinity");
        QTest::addColumn<bool>("fits");
        const QJsonValue object(QJsonObject{{"a", 1}});
        const QJsonValue array(QJsonArray{1, 2});
        // These four kinds give the same answer for all three affinities, which makes twelve
        // cases. The cases after the loop are those where the affinity changes the answer.
        for (const auto affinity : {ColumnAffinity::Text, ColumnAffinity::Integer, ColumnAffinity::Real}) {
            const char *name = affinity == ColumnAffinity::Text      ? "TEXT"
                               : affinity == ColumnAffinity::Integer ? "INTEGER"
                                                                     : "REAL";
            QTest::addRow("object into %s", name) << object << int(affinity) << false;
            QTest::addRow("array into %s", name) << array << int(affinity) << false;
            QTest::addRow("null into %s", name) << QJsonValue(QJsonValue::Null) << int(affinity) << true;
            // 2.5 counts as fitting even an INTEGER column. This check is about the kind of the
            // value; whether a record can read the number is decided afterwards.
            QTest::addRow("number into %s", name) << QJsonValue(2.5) << int(affinity) << true;
        }
        // A boolean has a place in an INTEGER column alone, where it becomes 0 or 1. In a TEXT or
        // REAL column it is refused and not turned into "true" or 1.0.
        QTest::addRow("true into TEXT") << QJsonValue(true) << int(ColumnAffinity::Text) << false;
        QTest::addRow("false into REAL") << QJsonValue(false) << int(ColumnAffinity::Real) << false;
        QTest::addRow("true into INTEGER") << QJsonValue(true) << int(ColumnAffinity::Integer) << true;
        QTest::addRow("word into REAL") << QJsonValue("cheap") << int(ColumnAffinity::Real) << false;
        QTest::addRow("word into INTEGER") << QJsonValue("many") << int(ColumnAffinity::Integer) << false;
        // Text going into a number column must be a finite number. Qt's own conversion of text to
        // double accepts "nan" and "inf", so asking it for success alone would not be enough to
        // refuse the two cases that follow.
        QTest::addRow("empty text into REAL") << QJsonValue("") << int(ColumnAffinity::Real) << false;
        QTest::addRow("nan into REAL") << QJsonValue("nan") << int(ColumnAffinity::Real) << false;
        QTest::addRow("infinity into REAL") << QJsonValue("inf") << int(ColumnAffinity::Real) << false;
        QTest::addRow("number as text into REAL") << QJsonValue("-3.25") << int(ColumnAffinity::Real) << true;
        QTest::addRow("word into TEXT") << QJsonValue("cheap") << int(ColumnAffinity::Text) << true;
    }
    void valuesThatDoNotFit()
    {
        QFETCH(QJsonValue, json);
        QFETCH(int, affinity);
        QFETCH(bool, fits);
        QCOMPARE(rowjson::fits(json, ColumnAffinity(affinity)), fits);
    }
    void valuesFromJson()
    {
        QFETCH(QJsonValue, json);
        QFETCH(int, affinity);
        QFETCH(QVariant, expected);
        const QVariant value = rowjson::fromJson(json, ColumnAffinity(affinity));
        // The type is compared on its own because QVariant treats numbers of different types as
        // equal when their values match: an integer 10 would pass for the expected 10.0 in the
        // next check.
        QCOMPARE(value.typeId(), expected.typeId());
        QCOMPARE(value, expected);
    }

    // The row carries two columns that belong to this PC, dirty and change_type, and they must not
    // reach the server. A NULL column does go out, as an explicit null: dropping the key would not
    // tell the server that the value is empty.
    void uploadFormLeavesLocalColumnsOut()
    {
        const Row row = {{QStringLiteral("id"), QStringLiteral("a")},
                         {QStringLiteral("quantity"), qint64(9007199254740993)},
                         {QStringLiteral("price"), 2.5},
                         {QStringLiteral("photo_path"), QVariant()},
                         {QStringLiteral("dirty"), qint64(1)},
                         {QStringLiteral("change_type"), QStringLiteral("insert")}};
        const QJsonObject json = rowjson::uploadForm(row);
        // QJsonObject lists its keys in sorted order, so the expected list is alphabetical and
        // does not follow the order of the row above.
        QCOMPARE(json.keys(), (QStringList{"id", "photo_path", "price", "quantity"}));
        QCOMPARE(json.value("quantity").toInteger(), qint64(9007199254740993));
        QVERIFY(json.value("photo_path").isNull());
    }

    // ---------------------------------------------------- page checks

    void badPagesAreRefused_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("error");
        // Both time columns in valid form. The cases that add it are wrong in exactly one way, so
        // the expected message can come from no other check.
        const QString ok =
            R"("updated_at":"2025-01-01T10:00:00.000","server_updated_at":"2025-01-01T10:00:01+00:00")";
        QTest::addRow("not an object") << "[1]"
                                       << "The server sent a row of table members that is not an object";
        QTest::addRow("no id") << "[{" + ok + "}]"
                               << "The server sent a row of table members without an id";
        QTest::addRow("unknown column")
            << R"([{"id":"m1","nickname":"x",)" + ok + "}]"
            << "The server sent column \"nickname\" for table members, which the local table does not have";
        // SQLite matches column names without regard to case, so an INSERT with "Name" would work.
        // The page check is stricter and wants the exact name.
        QTest::addRow("column named in another case")
            << R"([{"id":"m1","Name":"x",)" + ok + "}]"
            << "The server sent column \"Name\" for table members, which the local table does not have";
        // The change stamp is what the download cursor is built from, so a row without one fails
        // the page. A missing key is reported as null.
        QTest::addRow("no change stamp")
            << R"([{"id":"m1","updated_at":"2025-01-01T10:00:00.000"}])"
            << "Row m1 of table members from the server has no valid server_updated_at: null";
    }
    // A fault of this kind refuses the page as a whole by an exception. That differs from a value
    // that cannot be read, which passes this check and costs just its own row during the merge;
    // see unreadableRowsAreLeftOut.
    void badPagesAreRefused()
    {
        QFETCH(QString, page);
        QFETCH(QString, error);
        const QJsonArray rows = jsonArray(page.toUtf8().constData());
        const LocalColumns cols = columns(QStringLiteral("members"));
        try {
            checkDownloadedPage(rows, cols);
            QFAIL("the page was accepted");
        } catch (const AppError &e) {
            QCOMPARE(e.message(), error);
        }
    }

    void pageSummary()
    {
        const QJsonArray page = jsonArray(R"([
            {"id":"a","updated_at":"2025-01-01T10:00:00.000","server_updated_at":"2025-01-01T10:00:05.5+00:00"},
            {"id":"b","updated_at":"2025-01-01T10:00:00.000","server_updated_at":"2025-01-01T11:00:05+01:00"}])");
        // The largest stamp and the last row are kept apart because they need not be the same row.
        // In UTC row a has 10:00:05.5 and row b 10:00:05, so a gives the maximum while b, the last
        // in the page, gives the last stamp and id. The texts come back as the server sent them,
        // offset included.
        const PageSummary summary = checkDownloadedPage(page, columns(QStringLiteral("members")));
        QCOMPARE(summary.rows, 2);
        // Instants, not texts: 11:00:05+01:00 is the earlier one.
        QCOMPARE(summary.maxStampText, QStringLiteral("2025-01-01T10:00:05.5+00:00"));
        QCOMPARE(summary.lastStampText, QStringLiteral("2025-01-01T11:00:05+01:00"));
        QCOMPARE(summary.lastId, QStringLiteral("b"));
    }

    // A row about to be written must read as its table's record. Each case
    // puts one value into the middle row of a page of three readable rows:
    // the other two are merged whatever it holds; the middle one is merged
    // (and stored as `stored`) or left out with the reason given.
    void unreadableRowsAreLeftOut_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<QString>("reason"); // the start of it; empty: the row is merged
        QTest::addColumn<QVariant>("stored");

        const QJsonValue null(QJsonValue::Null);
        const QString tooLarge = QStringLiteral("The row is larger than 64 KiB");
        // Bundles the four values that describe a case, so that add() can take the test's name
        // before them and the optional stored value after them.
        const auto row = [](const char *table, const char *column, const QJsonValue &value,
                            const QString &reason) {
            return std::make_tuple(QString::fromLatin1(table), QString::fromLatin1(column), value, reason);
        };
        // The stored value matters only to cases with an empty reason. Refused rows leave it at
        // the default, and the test does not look at it for them.
        const auto add = [](const char *name, const auto &c, const QVariant &stored = {}) {
            QTest::newRow(name) << std::get<0>(c) << std::get<1>(c) << std::get<2>(c) << std::get<3>(c)
                                << stored;
        };
        // Values a record cannot read.
        add("members: garbage join_date",
            row("members", "join_date", "garbage",
                R"(Format error in members.join_date: "garbage" is not an ISO-8601 timestamp)"));
        add("members: impossible expiry_date",
            row("members", "expiry_date", "2024-02-30",
                R"(Format error in members.expiry_date: "2024-02-30" is not an ISO-8601 timestamp)"));
        // The number fits the TEXT column and is first turned into the text "20250101", which is
        // why the message shows it in quotes. It then fails as a timestamp, not for its type.
        add("members: date as a number",
            row("members", "join_date", 20250101,
                R"(Format error in members.join_date: "20250101" is not an ISO-8601 timestamp)"));
        add("members: no name",
            row("members", "name", null, "Type error in members.name: expected TEXT, found NULL"));
        add("members: no phone",
            row("members", "phone", null, "Type error in members.phone: expected TEXT, found NULL"));
        add("members: no created_at", row("members", "created_at", null,
                                          "Type error in members.created_at: expected TEXT, found NULL"));
        add("memberships: no plan", row("memberships", "plan_id", null,
                                        "Type error in memberships.plan_id: expected TEXT, found NULL"));
        add("attendance: garbage check_in",
            row("attendance", "check_in", "soon",
                R"(Format error in attendance.check_in: "soon" is not an ISO-8601 timestamp)"));
        add("plans: no price",
            row("plans", "price", null, "Type error in plans.price: expected REAL, found NULL"));
        // 2.5 passes the check of JSON kinds, since a number fits an INTEGER column, and is caught
        // when the record reads the field.
        add("plans: duration with a fraction",
            row("plans", "duration", 2.5, "Type error in plans.duration: expected INTEGER, found REAL"));
        add("plans: features not a JSON array",
            row("plans", "features", "Sauna, Pool",
                R"(Format error in plans.features: "Sauna, Pool" is not a JSON array)"));
        // This field may be NULL, as the message says, but a fraction is refused all the same.
        add("equipment: quantity with a fraction",
            row("equipment", "quantity", 2.5,
                "Type error in equipment.quantity: expected INTEGER or NULL, found REAL"));
        add("lockers: no name",
            row("lockers", "name", null, "Type error in lockers.name: expected TEXT, found NULL"));
        add("staff: garbage created_at",
            row("staff", "created_at", "x",
                R"(Format error in staff.created_at: "x" is not an ISO-8601 timestamp)"));
        // Values of a JSON kind the column has no place for.
        add("members: object as name",
            row("members", "name", QJsonObject{{"first", "Ali"}},
                "Type error in members.name: an object does not fit a TEXT column"));
        add("members: array as phone",
            row("members", "phone", QJsonArray{"0700"},
                "Type error in members.phone: an array does not fit a TEXT column"));
        add("members: true as status",
            row("members", "status", true, "Type error in members.status: true does not fit a TEXT column"));
        add("plans: price as a word",
            row("plans", "price", "cheap",
                R"(Type error in plans.price: "cheap" does not fit a REAL column)"));
        // The features column holds a JSON array written as text. A real JSON array is therefore
        // refused for its kind, while the text "Sauna, Pool" above is refused for its content.
        add("plans: features as a JSON array",
            row("plans", "features", QJsonArray{"Sauna"},
                "Type error in plans.features: an array does not fit a TEXT column"));
        add("inventory: quantity as a word",
            row("inventory", "quantity", "many",
                R"(Type error in inventory.quantity: "many" does not fit an INTEGER column)"));
        add("payments: amount as an object",
            row("payments", "amount", QJsonObject{{"value", 10}},
                "Type error in payments.amount: an object does not fit a REAL column"));
        // A table without a record still has the kinds of its values and the size of its rows
        // checked. What it lacks is the check of required fields, so a null status in the same
        // table is merged in a case further down.
        add("invoices (no record): amount as a word",
            row("invoices", "amount", "a lot",
                R"(Type error in invoices.amount: "a lot" does not fit a REAL column)"));
        add("notifications (no record): message as an array",
            row("notifications", "message", QJsonArray{"hi"},
                "Type error in notifications.message: an array does not fit a TEXT column"));
        // The change time the merge compares.
        add("members: garbage updated_at",
            row("members", "updated_at", "yesterday",
                R"(Format error in members.updated_at: "yesterday" is not an ISO-8601 timestamp)"));
        // The merge cannot compare a row without a change time, so null is refused here too. It is
        // reported as a format error, unlike the type error that null gives in the other required
        // columns.
        add("members: no updated_at",
            row("members", "updated_at", null,
                "Format error in members.updated_at: null is not an ISO-8601 timestamp"));
        // Size, counted in UTF-8 bytes.
        add("members: oversized note", row("members", "health_info", QString(70000, u'x'), tooLarge));
        // U+06CC takes two bytes in UTF-8, so 33000 of them make 66000 bytes, over the limit of
        // 65536. Counted in characters the note would seem to be about half the limit.
        add("members: Persian note over the limit in bytes",
            row("members", "health_info", QString(33000, QChar(0x06CC)), tooLarge));
        add("invoices (no record): oversized description",
            row("invoices", "description", QString(70000, u'x'), tooLarge));
        // Values that read.
        add("members: no e-mail", row("members", "email", null, QString()), QVariant());
        // 30000 letters of two bytes make 60000 bytes, which leaves 5536 for the rest of the row
        // before the limit of 65536.
        add("members: Persian note under the limit",
            row("members", "health_info", QString(30000, QChar(0x06CC)), QString()),
            QString(30000, QChar(0x06CC)));
        add("plans: price as number text", row("plans", "price", "12.5", QString()), 12.5);
        add("plans: true as a flag", row("plans", "is_active", true, QString()), qint64(1));
        add("invoices (no record): no status", row("invoices", "status", null, QString()), QVariant());
    }
    void unreadableRowsAreLeftOut()
    {
        QFETCH(QString, table);
        QFETCH(QString, column);
        QFETCH(QJsonValue, value);
        QFETCH(QString, reason);
        QFETCH(QVariant, stored);

        // init() clears members only, and this test goes through many tables. Rows a, b and c of
        // the previous case would otherwise still be there and change the number of rows inserted.
        await(m_db->execute(QStringLiteral("DELETE FROM %1").arg(table)));
        QJsonArray page;
        for (const QString id : {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}) {
            QJsonObject row = test::completedRow(table, {{"id", id}, {"user_id", kUser}});
            row.insert("server_updated_at", "2025-01-01T10:00:00+00:00");
            // Set after the row has been completed, so the case's value replaces the readable one.
            // Rows a and c stay whole, on either side of the bad one: a merge that stopped at b
            // would lose c.
            if (id == QLatin1String("b"))
                row.insert(column, value);
            page.append(row);
        }
        // The page goes in as it was built, without the filling in that merge() does.
        const MergeCounts counts = mergeAsSent(table, page);

        QStringList here;
        for (const Row &r : await(m_db->rawQuery(QStringLiteral("SELECT id FROM %1 ORDER BY id").arg(table))))
            here << r.values().first().toString();
        if (reason.isEmpty()) {
            QVERIFY2(counts.unreadable.isEmpty(), qPrintable(counts.unreadable.value(0).reason));
            QCOMPARE(here, (QStringList{"a", "b", "c"}));
            const QVariant found =
                await(m_db->rawQuery(QStringLiteral("SELECT %1 FROM %2 WHERE id = 'b'").arg(column, table)))
                    .first()
                    .values()
                    .first();
            // The type is compared as well as the value, so a price stored as the text "12.5" does
            // not pass for the number 12.5.
            QCOMPARE(found.typeId(), stored.typeId());
            QCOMPARE(found, stored);
            return;
        }
        // Both neighbours went in even though the row between them was left out, and the reason
        // names b alone.
        QCOMPARE(counts.inserted, 2);
        QCOMPARE(counts.unreadable.size(), 1);
        QCOMPARE(counts.unreadable.first().id, QStringLiteral("b"));
        QVERIFY2(counts.unreadable.first().reason.startsWith(reason),
                 qPrintable(counts.unreadable.first().reason));
        QCOMPARE(here, (QStringList{"a", "c"}));
    }

    // The versions of one row: an unreadable later version leaves the local
    // row as it is; a deletion needs none of the row's values; a later
    // readable version in the same page settles an unreadable one.
    void unreadableVersionsOfARow_data()
    {
        QTest::addColumn<bool>("localRow");
        QTest::addColumn<QStringList>("versions"); // "name deleted", the last word "bad" for a garbage date
        QTest::addColumn<QString>("nameAfter");    // empty: no row
        QTest::addColumn<int>("deletedAfter");
        QTest::addColumn<int>("unreadable");
        // The local row is from 09:00 and the unreadable version from 10:00. The later time would
        // win, but the version cannot be read, so the local row stays and the version is counted.
        QTest::addRow("later unreadable version") << true << QStringList{"remote 0 bad"} << "local" << 0 << 1;
        // A later deletion sets the mark and keeps the local values, so the name stays "local".
        // The garbage date is not needed for that, and nothing is counted as unreadable.
        QTest::addRow("deletion with an unreadable value")
            << true << QStringList{"remote 1 bad"} << "local" << 1 << 0;
        // The first version is left out, then a readable one of the same id arrives. The count
        // ends at 0, because the row no longer lacks anything.
        QTest::addRow("mended later in the page")
            << false << QStringList{"broken 0 bad", "mended 0 good"} << "mended" << 0 << 0;
        // The reverse order: "first" is written, then the later version turns out unreadable. The
        // readable one stays in the table and the id is still reported, since the newest version
        // is not here.
        QTest::addRow("broken later in the page")
            << false << QStringList{"first 0 good", "broken 0 bad"} << "first" << 0 << 1;
    }
    void unreadableVersionsOfARow()
    {
        QFETCH(bool, localRow);
        QFETCH(QStringList, versions);
        QFETCH(QString, nameAfter);
        QFETCH(int, deletedAfter);
        QFETCH(int, unreadable);

        if (localRow)
            await(m_db->execute(QStringLiteral("INSERT INTO members (id, user_id, name, updated_at) "
                                               "VALUES ('m1', ?, 'local', '2025-01-01T09:00:00.000')"),
                                {kUser}));
        QJsonArray page;
        for (qsizetype k = 0; k < versions.size(); ++k) {
            const QStringList parts = versions.at(k).split(u' ');
            QJsonObject row =
                test::completedRow(QStringLiteral("members"), {{"id", "m1"}, {"user_id", kUser}});
            row.insert("name", parts.at(0));
            row.insert("is_deleted", parts.at(1).toInt());
            if (parts.at(2) == QLatin1String("bad"))
                row.insert("join_date", "garbage");
            // The index becomes the second digit of the hour, so the versions are from 10:00,
            // 11:00 and so on: later than the local row of 09:00 and later than one another. This
            // holds for up to ten versions.
            row.insert("updated_at", QStringLiteral("2025-01-01T1%1:00:00.000").arg(k));
            row.insert("server_updated_at", QStringLiteral("2025-01-01T1%1:00:00+00:00").arg(k));
            page.append(row);
        }
        const MergeCounts counts = mergeAsSent(QStringLiteral("members"), page);
        QCOMPARE(counts.unreadable.size(), unreadable);
        const Row after = member(QStringLiteral("m1"));
        if (nameAfter.isEmpty()) {
            QVERIFY(after.isEmpty());
            return;
        }
        QCOMPARE(after.value(u"name").toString(), nameAfter);
        QCOMPARE(after.value(u"is_deleted").toLongLong(), deletedAfter);
    }

    // The rows left out are kept for the account between runs.
    void skippedRowsReadBack()
    {
        // Adding m1 twice keeps one entry, so the count is 2: m1 and p1. It is a set of rows, not
        // a tally of attempts.
        SkippedRows skipped;
        skipped.add(QStringLiteral("members"), QStringLiteral("m1"));
        skipped.add(QStringLiteral("members"), QStringLiteral("m1"));
        skipped.add(QStringLiteral("plans"), QStringLiteral("p1"));
        QCOMPARE(skipped.count(), 2);
        const QByteArray json = skipped.toJson(kUser);
        QCOMPARE(SkippedRows::fromJson(json, kUser), skipped);
        // Read for another account, the same text gives an empty set, as the stored cursor does.
        QCOMPARE(SkippedRows::fromJson(json, QStringLiteral("another account")).count(), 0);
        // remove() tells whether the row was in the set, so a second removal returns false.
        // Removing the last row of a table also makes hasTable() false for it.
        QVERIFY(skipped.remove(QStringLiteral("plans"), QStringLiteral("p1")));
        QVERIFY(!skipped.hasTable(QStringLiteral("plans")));
        QVERIFY(!skipped.remove(QStringLiteral("plans"), QStringLiteral("p1")));
        QCOMPARE(skipped.count(), 1);
    }

    // ------------------------------------------------------------ merge

    // The local row (if any) against a downloaded one: only a strictly later
    // instant replaces it; a later deletion only marks it.
    void mergeRule_data()
    {
        QTest::addColumn<QString>("localUpdatedAt"); // empty: no local row; "null": NULL
        QTest::addColumn<int>("localDirty");
        QTest::addColumn<QString>("remoteUpdatedAt");
        QTest::addColumn<bool>("remoteDeleted");
        QTest::addColumn<QString>("name"); // the name afterwards; empty: no row
        QTest::addColumn<int>("isDeleted");
        QTest::addColumn<int>("dirty");

        // The tests run with TZ=UTC, so local texts are UTC wall-clock times.
        QTest::addRow("new row") << "" << 0 << "2025-01-01T10:00:00.000" << false << "remote" << 0 << 0;
        // There is nothing here to mark, so a deletion of an unknown row is dropped and no deleted
        // row is written.
        QTest::addRow("new deleted row is ignored")
            << "" << 0 << "2025-01-01T10:00:00.000" << true << "" << 0 << 0;
        QTest::addRow("later replaces")
            << "2025-01-01T09:00:00.000" << 0 << "2025-01-01T10:00:00.000" << false << "remote" << 0 << 0;
        // A local edit not yet uploaded does not protect the row. It is older, so the server's
        // version replaces it and clears the dirty mark, and the local edit is not uploaded
        // afterwards.
        QTest::addRow("later replaces a dirty row")
            << "2025-01-01T09:00:00.000" << 1 << "2025-01-01T10:00:00.000" << false << "remote" << 0 << 0;
        // On equal times the local row stays and keeps its dirty mark, so its edit still waits for
        // upload.
        QTest::addRow("equal is kept")
            << "2025-01-01T10:00:00.000" << 1 << "2025-01-01T10:00:00.000" << false << "local" << 0 << 1;
        QTest::addRow("earlier is kept")
            << "2025-01-01T10:00:00.000" << 0 << "2025-01-01T09:59:59.999999" << false << "local" << 0 << 0;
        QTest::addRow("microseconds decide") << "2025-01-01T10:00:00.000001" << 0
                                             << "2025-01-01T10:00:00.000002" << false << "remote" << 0 << 0;
        // 09:45 at offset -01:00 is 10:45 in UTC, later than the local 10:30, so the remote row
        // wins. Compared as texts, "09:45" would come before "10:30" and lose.
        QTest::addRow("later by offset, earlier as text")
            << "2025-01-01T10:30:00.000" << 1 << "2025-01-01T09:45:00.000-01:00" << false << "remote" << 0
            << 0;
        // 12:00 at offset +04:30 is 07:30 in UTC, earlier than the local 10:30, although the text
        // sorts after it.
        QTest::addRow("earlier by offset, later as text")
            << "2025-01-01T10:30:00.000" << 1 << "2025-01-01T12:00:00.000+04:30" << false << "local" << 0
            << 1;
        // The name stays "local": a deletion changes the mark and the time but not the other
        // values. The dirty mark is cleared, because the deletion came from the server and need
        // not go back.
        QTest::addRow("later deletion marks only")
            << "2025-01-01T09:00:00.000" << 1 << "2025-01-01T10:00:00.000" << true << "local" << 1 << 0;
        QTest::addRow("earlier deletion is ignored")
            << "2025-01-01T11:00:00.000" << 0 << "2025-01-01T10:00:00.000" << true << "local" << 0 << 0;
        // The remote time is one millisecond after the epoch, about as early as a time gets, and
        // still wins. A local NULL thus counts as earlier than a real time.
        QTest::addRow("local without a time loses")
            << "null" << 1 << "1970-01-01T00:00:00.001" << false << "remote" << 0 << 0;
    }
    void mergeRule()
    {
        QFETCH(QString, localUpdatedAt);
        QFETCH(int, localDirty);
        QFETCH(QString, remoteUpdatedAt);
        QFETCH(bool, remoteDeleted);
        QFETCH(QString, name);
        QFETCH(int, isDeleted);
        QFETCH(int, dirty);

        if (!localUpdatedAt.isEmpty()) {
            // The word "null" stands for SQL NULL, which a QString column of test data cannot
            // express apart from the empty text that means no local row.
            const QVariant at =
                localUpdatedAt == QLatin1String("null") ? QVariant() : QVariant(localUpdatedAt);
            await(m_db->execute(
                QStringLiteral("INSERT INTO members (id, user_id, name, updated_at, dirty, change_type) "
                               "VALUES ('m1', ?, 'local', ?, ?, 'update')"),
                {kUser, at, qint64(localDirty)}));
        }
        QJsonObject row{{"id", "m1"},
                        {"user_id", kUser},
                        {"name", "remote"},
                        {"updated_at", remoteUpdatedAt},
                        {"is_deleted", remoteDeleted ? 1 : 0},
                        {"server_updated_at", "2025-01-01T10:00:00.5+00:00"}};
        merge(QStringLiteral("members"), QJsonArray{row});

        const Row after = member(QStringLiteral("m1"));
        if (name.isEmpty()) {
            QVERIFY(after.isEmpty());
            return;
        }
        QCOMPARE(after.value(u"name").toString(), name);
        QCOMPARE(after.value(u"is_deleted").toLongLong(), isDeleted);
        QCOMPARE(after.value(u"dirty").toLongLong(), dirty);
        // True when the remote version was applied, as a replacement or as a deletion mark. The
        // row then takes the remote updated_at exactly as sent, offset included: the offset case
        // above must store "2025-01-01T09:45:00.000-01:00", not its UTC form.
        const bool taken = name == QLatin1String("remote") || isDeleted == 1;
        if (taken)
            QCOMPARE(after.value(u"updated_at").toString(), remoteUpdatedAt);
        // A merge never writes change_type: kept when updated, none when inserted.
        QCOMPARE(after.value(u"change_type").toString(),
                 localUpdatedAt.isEmpty() ? QString() : QStringLiteral("update"));
    }

    // The values are read back with typeof(), so this checks what SQLite stored and not what the
    // conversion returned. Price came as 10 and must be real; is_active came as true and must be
    // 1. A downloaded row starts with dirty 0, or it would be uploaded again.
    void mergeStoresValuesByColumnType()
    {
        const QJsonArray page =
            jsonArray(R"([{"id":"p1","name":"Gold","price":10,"duration":30,"is_active":true,
            "updated_at":"2025-01-01T10:00:00.000","server_updated_at":"2025-01-01T10:00:00+00:00"}])");
        const MergeCounts counts = merge(QStringLiteral("plans"), page);
        QCOMPARE(counts.inserted, 1);
        const auto types = await(m_db->rawQuery(QStringLiteral(
            "SELECT typeof(price), typeof(duration), is_active, dirty FROM plans WHERE id = 'p1'")));
        QCOMPARE(types.first().values(),
                 (QVariantList{QStringLiteral("real"), QStringLiteral("integer"), qint64(1), qint64(0)}));
    }

    // Both rows are m2. The second has the later server stamp but the earlier updated_at, 10:00
    // against 11:00, so it is ignored and "second" stays. Neither the place in the page nor the
    // server's stamp decides between versions.
    void laterRowOfTheSameIdInOnePageWins()
    {
        const QJsonArray page = jsonArray(R"([
            {"id":"m2","name":"second","updated_at":"2025-01-01T11:00:00.000","server_updated_at":"2025-01-01T10:00:00+00:00"},
            {"id":"m2","name":"first","updated_at":"2025-01-01T10:00:00.000","server_updated_at":"2025-01-01T10:00:01+00:00"}])");
        const MergeCounts counts = merge(QStringLiteral("members"), page);
        QCOMPARE(counts.inserted, 1);
        QCOMPARE(counts.ignored, 1);
        QCOMPARE(member(QStringLiteral("m2")).value(u"name").toString(), QStringLiteral("second"));
    }

    // A batch's rows are merged in the order of their ids, but the rows of one
    // id keep the order they came in, and lockers keep the server's order
    // (a rename frees the name a later row takes). Each case: the local rows,
    // the pages (server order), the rows afterwards ("id name deleted").
    void batchMergeKeepsTheOrderThatMatters_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("local");
        QTest::addColumn<QStringList>("pages");
        QTest::addColumn<QStringList>("after");

        // The minute is used for both times, so a row's updated_at and server stamp rise together.
        // The chained arg() calls fill the lowest number still open: first %1 and %2 together,
        // then %3 with the minute, %4 with the deleted flag and %5 with the user. Changing their
        // order would put values in the wrong fields.
        const auto row = [](const char *id, const char *name, int minute, int deleted = 0) {
            return QStringLiteral(R"({"id":"%1","name":"%2","user_id":"%5","is_deleted":%4,)"
                                  R"("updated_at":"2025-01-01T10:%3:00.000",)"
                                  R"("server_updated_at":"2025-01-01T10:%3:00+00:00"})")
                .arg(QLatin1String(id), QLatin1String(name))
                .arg(minute, 2, 10, QLatin1Char('0'))
                .arg(deleted)
                .arg(kUser);
        };
        const auto page = [](const QStringList &rows) { return u'[' + rows.join(u',') + u']'; };

        // Sorting by id moves m5 in front of m9, but the two versions of m9 stay in the order they
        // came in.
        QTest::addRow("one id in two pages, the newer last")
            << "members"
            << ""
            << QStringList{page({row("m9", "old", 1), row("m5", "five", 2)}), page({row("m9", "new", 3)})}
            << QStringList{"m5 five 0", "m9 new 0"};
        // The older version arrives last and is ignored by the merge rule, so a later page does
        // not win merely by being later.
        QTest::addRow("one id in two pages, the older last")
            << "members"
            << ""
            << QStringList{page({row("m9", "new", 3)}), page({row("m1", "one", 4), row("m9", "old", 1)})}
            << QStringList{"m1 one 0", "m9 new 0"};
        // The order decides the outcome here. If the deletion of m9 came first it would be dropped
        // as a deletion of an unknown row, and the earlier version would then be written as a live
        // row.
        QTest::addRow("made, then deleted in a later page")
            << "members"
            << ""
            << QStringList{page({row("m9", "gone", 1)}), page({row("m1", "one", 2), row("m9", "gone", 3, 1)})}
            << QStringList{"m1 one 0", "m9 gone 1"};
        // Lz gives up "A-1" at 10:01 and La takes it at 10:02. Sorted by id, La would be merged
        // first, meet Lz still holding the name and be left out, so lockers must follow the
        // server's order.
        QTest::addRow("locker renamed, its old name taken by a row of a smaller id")
            << "lockers"
            << "Lz A-1" << QStringList{page({row("Lz", "B-1", 1)}), page({row("La", "A-1", 2)})}
            << QStringList{"La A-1 0", "Lz B-1 0"};
    }
    void batchMergeKeepsTheOrderThatMatters()
    {
        QFETCH(QString, table);
        QFETCH(QString, local);
        QFETCH(QStringList, pages);
        QFETCH(QStringList, after);

        await(m_db->execute(QStringLiteral("DELETE FROM lockers")));
        if (!local.isEmpty()) {
            // The local row is written as "id name" with one blank between them, so neither part
            // may contain a blank.
            const QStringList idName = local.split(u' ');
            await(m_db->execute(QStringLiteral("INSERT INTO %1 (id, user_id, name, updated_at) "
                                               "VALUES (?, ?, ?, '2025-01-01T09:00:00.000')")
                                    .arg(table),
                                {idName.at(0), kUser, idName.at(1)}));
        }
        const LocalColumns cols = columns(table);
        DownloadBatch batch;
        for (const QString &text : pages) {
            const QJsonArray rows = completed(table, QJsonDocument::fromJson(text.toUtf8()).array());
            // A page text that does not parse gives an empty array. Without this check the case
            // would go on with nothing to merge and fail later with a misleading result.
            QVERIFY(!rows.isEmpty());
            batch.add(rows, checkDownloadedPage(rows, cols));
        }
        // All pages are gathered first and then merged in one transaction, which is what lets the
        // batch order rows across pages. The batch and the columns are copied into the job, so it
        // does not refer to this function's locals.
        auto job = [batch, cols](SqlConnection &c) { return batch.merge(c, cols, kUser); };
        const MergeCounts counts = await(m_db->transaction(std::move(job)));
        QVERIFY(counts.skippedLockers.isEmpty());

        QStringList found;
        const auto rows = await(
            m_db->rawQuery(QStringLiteral("SELECT id, name, is_deleted FROM %1 ORDER BY id").arg(table)));
        for (const Row &r : rows)
            found << QStringLiteral("%1 %2 %3")
                         .arg(r.values().at(0).toString(), r.values().at(1).toString(),
                              r.values().at(2).toString());
        QCOMPARE(found, after);
    }

    // A page mostly of rows already here (a full run) is merged partly row by
    // row and, once that shows, with one lookup for the rest: the outcome is
    // the merge rule's for every row, including a row repeated after the switch.
    void pageOfRowsMostlyHere()
    {
        // A hundred local rows, e0 to e99, all from 09:00. The page below has a version for each
        // of them, half of them later and half earlier.
        for (int k = 0; k < 100; ++k)
            await(m_db->execute(QStringLiteral("INSERT INTO members (id, user_id, name, updated_at) "
                                               "VALUES (?, ?, 'local', '2025-01-01T09:00:00.000')"),
                                {QStringLiteral("e%1").arg(k), kUser}));
        const auto row = [](const QString &id, const char *name, const char *time, int deleted = 0) {
            return QJsonObject{{"id", id},
                               {"user_id", kUser},
                               {"name", name},
                               {"is_deleted", deleted},
                               {"updated_at", QStringLiteral("2025-01-01T%1.000").arg(QLatin1String(time))},
                               {"server_updated_at", "2025-01-01T10:00:00+00:00"}};
        };
        QJsonArray page;
        // Even numbers get a version of 10:00, which replaces the local one; odd numbers get one
        // of 08:00, which is ignored. A new row follows each, so known and unknown ids alternate
        // throughout the page.
        for (int k = 0; k < 100; ++k) {
            const QString here = QStringLiteral("e%1").arg(k);
            page.append(k % 2 ? row(here, "older", "08:00:00") : row(here, "remote", "10:00:00"));
            page.append(row(QStringLiteral("n%1").arg(k), "new", "10:00:00"));
        }
        // The last two rows repeat ids from the start of the page: e0 was updated and n0 inserted
        // by this same merge. A lookup made beforehand would be out of date for them unless it
        // took those writes into account.
        page.append(row("e0", "again", "11:00:00"));
        page.append(row("n0", "new", "12:00:00", 1));

        const MergeCounts counts = merge(QStringLiteral("members"), page);
        // n0 to n99 make 100 inserted. The 50 even rows and the repeated e0 make 51 updated, the
        // 50 odd rows are ignored, and the closing row for n0 is the one deletion: 202 rows in
        // all.
        QCOMPARE(counts.inserted, 100);
        QCOMPARE(counts.updated, 51);
        QCOMPARE(counts.ignored, 50);
        QCOMPARE(counts.deleted, 1);
        const auto names =
            await(m_db->rawQuery(QStringLiteral("SELECT name, is_deleted, count(*) FROM members GROUP BY "
                                                "name, is_deleted ORDER BY name, is_deleted")));
        QStringList found;
        for (const Row &r : names)
            found << QStringLiteral("%1 %2 %3")
                         .arg(r.values().at(0).toString(), r.values().at(1).toString(),
                              r.values().at(2).toString());
        // The 50 updated rows are 49 "remote" and one "again", since e0 was replaced twice. Of the
        // 100 new rows 99 are live and n0 is marked deleted.
        QCOMPARE(found, (QStringList{"again 0 1", "local 0 50", "new 0 99", "new 1 1", "remote 0 49"}));
    }

    // A downloaded locker whose name another live locker of the account has
    // here is left out alone; the page's other rows are merged. Local: L0
    // "A-1" and L1 "B-1"; the page: the case's row, then a new "Z-9".
    void lockerNameClash_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("deleted");
        QTest::addColumn<bool>("skipped");
        QTest::addColumn<QString>("nameAfter"); // empty: no row
        QTest::addColumn<int>("deletedAfter");

        const QString other = QStringLiteral("9f000000-1111-4222-8333-944445555666");
        QTest::addRow("new, taken name") << "N1" << kUser << "A-1" << false << true << "" << 0;
        // " a-1 " clashes with "A-1": names are compared without regard to case and without the
        // blanks around them.
        QTest::addRow("new, taken name in other case and blanks")
            << "N1" << kUser << " a-1 " << false << true << "" << 0;
        // A name has to be unique within one account only, so the same name under another user is
        // written.
        QTest::addRow("new, name of another account")
            << "N1" << other << "A-1" << false << false << "A-1" << 0;
        QTest::addRow("new, free name") << "N1" << kUser << "C-1" << false << false << "C-1" << 0;
        // The row is dropped as a deletion of an unknown row and not reported as a clash: a
        // deleted locker takes no name.
        QTest::addRow("new and deleted, taken name") << "N1" << kUser << "A-1" << true << false << "" << 0;
        // The name differs from the stored one in case alone, and the locker holding it is this
        // very one. A locker must not clash with itself.
        QTest::addRow("same locker edited") << "L0" << kUser << "a-1" << false << false << "a-1" << 0;
        QTest::addRow("same locker deleted") << "L0" << kUser << "A-1" << true << false << "A-1" << 1;
        // The locker is here already, so being left out means that it keeps its former name "B-1",
        // not that it disappears.
        QTest::addRow("renamed to a taken name") << "L1" << kUser << "A-1" << false << true << "B-1" << 0;
    }
    void lockerNameClash()
    {
        QFETCH(QString, id);
        QFETCH(QString, user);
        QFETCH(QString, name);
        QFETCH(bool, deleted);
        QFETCH(bool, skipped);
        QFETCH(QString, nameAfter);
        QFETCH(int, deletedAfter);

        await(m_db->execute(QStringLiteral("DELETE FROM lockers")));
        await(m_db->execute(QStringLiteral("INSERT INTO lockers (id, user_id, name, updated_at) VALUES "
                                           "('L0', ?, 'A-1', '2025-01-01T09:00:00.000'), "
                                           "('L1', ?, 'B-1', '2025-01-01T09:00:00.000')"),
                            {kUser, kUser}));
        const QJsonObject row{{"id", id},
                              {"user_id", user},
                              {"name", name},
                              {"is_deleted", deleted ? 1 : 0},
                              {"updated_at", "2025-01-01T10:00:00.000"},
                              {"server_updated_at", "2025-01-01T10:00:00+00:00"}};
        // Comes after the case's row and has a free name. It must be written in all the cases,
        // which shows that a clash does not end the merge of the page.
        const QJsonObject next{{"id", "N9"},
                               {"user_id", kUser},
                               {"name", "Z-9"},
                               {"updated_at", "2025-01-01T10:00:00.000"},
                               {"server_updated_at", "2025-01-01T10:00:01+00:00"}};
        const MergeCounts counts = merge(QStringLiteral("lockers"), QJsonArray{row, next});

        QCOMPARE(counts.skippedLockers, skipped ? QStringList{id} : QStringList{});
        const auto after = await(m_db->rawQuery(
            QStringLiteral("SELECT name, is_deleted, updated_at FROM lockers WHERE id = ?"), {id}));
        if (nameAfter.isEmpty()) {
            QVERIFY(after.isEmpty());
        } else {
            QCOMPARE(after.size(), 1);
            QCOMPARE(after.first().values().at(0).toString(), nameAfter);
            QCOMPARE(after.first().values().at(1).toLongLong(), deletedAfter);
            // A locker left out keeps its old time as well as its old name. Had the time moved to
            // 10:00, the server's version would no longer be later, and a second try would ignore
            // it.
            QCOMPARE(after.first().values().at(2).toString(),
                     skipped ? QStringLiteral("2025-01-01T09:00:00.000")
                             : QStringLiteral("2025-01-01T10:00:00.000"));
        }
        QCOMPARE(await(m_db->rawQuery(QStringLiteral("SELECT name FROM lockers WHERE id = 'N9'"))).size(), 1);
    }

    // Only the live-name rule leaves a row out: any other failure of a
    // locker's write fails the merge, and nothing of the page is kept.
    void otherLockerFailureFailsTheMerge()
    {
        await(m_db->execute(QStringLiteral("DELETE FROM lockers")));
        // An extra index, so that a write can fail on uniqueness for a reason other than the name.
        // Both failures are UNIQUE errors to SQLite, and the merge has to tell them apart.
        await(m_db->execute(QStringLiteral("CREATE UNIQUE INDEX test_lockers_member ON lockers(member_id)")));
        await(m_db->execute(QStringLiteral("INSERT INTO lockers (id, user_id, name, member_id, updated_at) "
                                           "VALUES ('L0', ?, 'A-1', 'm1', '2025-01-01T09:00:00.000')"),
                            {kUser}));
        // N9 is valid and comes first; N1 then breaks the extra index through member_id m1, which
        // L0 holds. N9 has thus been merged when the failure comes, so the rollback has something
        // to undo.
        const QJsonArray page = jsonArray(R"([
            {"id":"N9","name":"Z-9","updated_at":"2025-01-01T10:00:00.000","server_updated_at":"2025-01-01T10:00:00+00:00"},
            {"id":"N1","name":"C-1","member_id":"m1","updated_at":"2025-01-01T10:00:00.000","server_updated_at":"2025-01-01T10:00:01+00:00"}])");
        QString error;
        try {
            merge(QStringLiteral("lockers"), page);
        } catch (const DatabaseError &e) {
            error = e.message();
        }
        // Dropped before any check: a failed check returns from the function at once, and the
        // index would then stay in the shared database and disturb later locker cases.
        await(m_db->execute(QStringLiteral("DROP INDEX test_lockers_member")));
        QVERIFY2(error.contains(QLatin1String("UNIQUE constraint failed")), qPrintable(error));
        // L0 alone is left. If N9 were still there, part of a failed page would have been kept.
        QCOMPARE(await(m_db->rawQuery(QStringLiteral("SELECT id FROM lockers ORDER BY id"))).size(), 1);
    }

    // ------------------------------------------------------------ photos

    void objectNames_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("expected");
        // The name is made of the id, an underscore, the number passed in and the file's
        // extension, whose case is kept: "JPG" is not made "jpg". The folder and the base name of
        // the picture are dropped.
        QTest::addRow("extension kept") << "/pictures/me.JPG"
                                        << "m1_1700000000123.JPG";
        QTest::addRow("no extension") << "/pictures/me"
                                      << "m1_1700000000123";
        // Of "me.final.png" just ".png" counts as the extension.
        QTest::addRow("last dot only") << "C:/pictures/me.final.png"
                                       << "m1_1700000000123.png";
    }
    void objectNames()
    {
        QFETCH(QString, file);
        QFETCH(QString, expected);
        QCOMPARE(PhotoSync::objectName(QStringLiteral("m1"), 1700000000123, file), expected);
    }

    void objectNameFromAddress_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("expected"); // empty: none
        const QString base = QStringLiteral("http://127.0.0.1:54321/storage/v1/object/public/") + kUser;
        QTest::addRow("plain") << base + "/m1_17.jpg"
                               << "m1_17.jpg";
        QTest::addRow("encoded characters") << base + "/m1%20a_17.jpg"
                                            << "m1 a_17.jpg";
        // The address is split at its real slashes first and decoded afterwards, so the encoded
        // ones end up inside the name. The result may therefore contain slashes and must go
        // through localFileName() before it is used as a file name.
        QTest::addRow("encoded slashes stay in the name") << base + "/..%2F..%2Fevil.jpg"
                                                          << "../../evil.jpg";
        QTest::addRow("trailing slash") << base + "/"
                                        << "";
        QTest::addRow("dot dot") << base + "/.."
                                 << "";
    }
    void objectNameFromAddress()
    {
        QFETCH(QString, url);
        QFETCH(QString, expected);
        // Having no name shows up here as an empty text, which is what the cases with a trailing
        // slash and with ".." expect.
        QCOMPARE(PhotoSync::objectNameFromUrl(url).value_or(QString()), expected);
    }

    // Whatever the server sends, the local copy is one plain file name.
    void localFileNamesAreSafe_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("object");
        QTest::addColumn<QString>("expected");
        // The pattern is the id, an underscore and the object name. The object name already starts
        // with the id, so "m1" appears twice.
        QTest::addRow("usual") << "m1"
                               << "m1_17.jpg"
                               << "m1_m1_17.jpg";
        // Each ".." becomes one underscore and so does each slash: "../../" gives four, and with
        // the one after the id that makes five before "evil.jpg".
        QTest::addRow("parent folders") << "m1"
                                        << "../../evil.jpg"
                                        << "m1_____evil.jpg";
        QTest::addRow("windows separators") << "m1"
                                            << "..\\..\\evil.jpg"
                                            << "m1_____evil.jpg";
        // The colon and both backslashes are replaced on every platform, not just on Windows: "C:"
        // gives "C_", then comes the joining underscore, then "_Windows_x.dll".
        QTest::addRow("drive letter") << "C:"
                                      << "\\Windows\\x.dll"
                                      << "C___Windows_x.dll";
        QTest::addRow("id with slashes") << "../../x"
                                         << "ok.png"
                                         << "____x_ok.png";
        // Joined, the parts are "._.", and the dots at both ends go, which leaves the underscore.
        // The name is not empty even when neither part has a usable character.
        QTest::addRow("only dots") << "."
                                   << "."
                                   << "_";
        QTest::addRow("leading dots") << ""
                                      << "..hidden"
                                      << "__hidden";
    }
    void localFileNamesAreSafe()
    {
        QFETCH(QString, id);
        QFETCH(QString, object);
        QFETCH(QString, expected);
        const QString name = PhotoSync::localFileName(id, object);
        QCOMPARE(name, expected);
        // Checked apart from the exact text, so a case added later with a wrong expectation still
        // fails: a name with a separator, a colon or ".." in it could point outside the photo
        // folder.
        QVERIFY(!name.contains('/') && !name.contains('\\') && !name.contains(':') && !name.contains(".."));
    }

    void mimeTypes_data()
    {
        // The type comes from the extension alone, without regard to case; none of these files
        // exists. An unknown or missing extension gives the general binary type and not an error.
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("type");
        QTest::addRow("jpg") << "a.jpg"
                             << "image/jpeg";
        QTest::addRow("upper case") << "a.PNG"
                                    << "image/png";
        QTest::addRow("webp") << "a.webp"
                              << "image/webp";
        QTest::addRow("unknown") << "a.xyz"
                                 << "application/octet-stream";
        QTest::addRow("none") << "a"
                              << "application/octet-stream";
    }
    void mimeTypes()
    {
        QFETCH(QString, file);
        QFETCH(QString, type);
        QCOMPARE(PhotoSync::mimeTypeFor(file), type);
    }

    // Only a refusal of a row's values sets the row aside; a refusal of the
    // request, the session or the server stops the run, or every row of a
    // table would be set aside.
    void rowRefusals_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("ofTheRow");
        // The code is PostgreSQL's SQLSTATE. Class 22 stands for data errors and class 23 for
        // broken constraints, and both concern the values of the row sent. The PGRST codes below
        // come from PostgREST and concern the request or the session.
        QTest::addRow("not a timestamp") << 400 << "22007" << true;
        QTest::addRow("impossible date") << 400 << "22008" << true;
        QTest::addRow("check constraint") << 400 << "23514" << true;
        // A uniqueness error arrives with status 409 and not 400, so the status 400 alone cannot
        // be the test.
        QTest::addRow("unique, as 409") << 409 << "23505" << true;
        QTest::addRow("unknown column") << 400 << "PGRST204" << false;
        QTest::addRow("bad JSON") << 400 << "PGRST102" << false;
        QTest::addRow("expired token") << 401 << "PGRST303" << false;
        QTest::addRow("row-level security") << 403 << "42501" << false;
        // The same code counts as a row's refusal with status 400. With 500 the server itself is
        // in trouble, so the status outweighs the code and the row is not blamed.
        QTest::addRow("server error with a data code") << 500 << "22007" << false;
        QTest::addRow("no answer") << 0 << "network" << false;
    }
    void rowRefusals()
    {
        QFETCH(int, status);
        QFETCH(QString, code);
        QFETCH(bool, ofTheRow);
        QCOMPARE(UploadRefusals::isRowRefusal(CloudError(QStringLiteral("x"), status, code)), ofTheRow);
    }

    // Kept between runs: read back, a refusal holds for the same updated_at
    // only (a NULL one included).
    void refusalsReadBack()
    {
        UploadRefusals refusals;
        // The entries hold the table, the id, the row's updated_at at the time of the refusal, and
        // the reason. The time is kept as the stored value, so even "not a date" can be matched
        // later.
        refusals.replaceTable(
            QStringLiteral("members"),
            {{QStringLiteral("members"), QStringLiteral("m1"), QStringLiteral("not a date"),
              QStringLiteral("bad")},
             {QStringLiteral("members"), QStringLiteral("m2"), QVariant(), QStringLiteral("worse")}});
        const UploadRefusals back = UploadRefusals::fromJson(refusals.toJson());
        QVERIFY(back.find(QStringLiteral("members"), QStringLiteral("m1"), QStringLiteral("not a date")));
        // An edit gives the row a new updated_at, so the old refusal no longer applies and the row
        // can be sent again.
        QVERIFY(!back.find(QStringLiteral("members"), QStringLiteral("m1"),
                           QStringLiteral("2024-05-01T10:00:00.000")));
        // NULL must survive the way through JSON and match NULL. If it came back as an empty text,
        // the refusal would no longer be found.
        QVERIFY(back.find(QStringLiteral("members"), QStringLiteral("m2"), QVariant()));
        // The table is part of the key: the same id in another table has not been refused.
        QVERIFY(!back.find(QStringLiteral("plans"), QStringLiteral("m2"), QVariant()));
        QCOMPARE(back.summary(),
                 QStringLiteral("The server refused 2 rows: members m1: bad; members m2: worse"));
    }
};

QTEST_GUILESS_MAIN(SyncUnitsTest)
#include "tst_sync_units.moc"

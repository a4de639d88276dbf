// Rows on the server that the program cannot read, written there through the
// backend's REST API as another client could: a desk's run takes the rest of
// the page, leaves such a row out (logged, and counted in the sync status
// until a readable version arrives), and the members page and check-in keep
// working, also over unreadable rows an older version stored locally.

#include "data/DataChanges.h"
#include "data/queries/MemberQueries.h"
#include "frontdesk/CheckInService.h"
#include "samplerows.h"
#include "sync/SyncHealth.h"
#include "synctest.h"

#include <QTest>

using namespace trelvo;
using namespace trelvo::test;

namespace {

// Reading the answer of a run's first page needs no more than this in the
// test below; the row it is written around is larger.
constexpr qint64 kSmallPage = 48 * 1024;

} // namespace

class SyncUnreadableTest : public QObject
{
    Q_OBJECT

    std::optional<DevBackendTestClient> m_backend;

    QString token(const DevBackendTestClient::User &user) { return m_backend->signIn(user).accessToken; }

    // Upserts rows of one table as the account, as another client would.
    void put(const QString &token, const QString &table, const QJsonArray &rows)
    {
        QStringList keys;
        for (const QJsonValue &row : rows) {
            for (const QString &key : row.toObject().keys()) {
                if (!keys.contains(key))
                    keys << key;
            }
        }
        for (QString &key : keys)
            key = QLatin1Char('"') + key + QLatin1Char('"');
        const QByteArray path =
            "/rest/v1/" + table.toUtf8() + "?columns=" + QUrl::toPercentEncoding(keys.join(QLatin1Char(',')));
        const auto answer = m_backend->send("POST", path, QJsonDocument(rows).toJson(QJsonDocument::Compact),
                                            {{"Authorization", "Bearer " + token.toUtf8()},
                                             {"Content-Type", "application/json"},
                                             {"Prefer", "resolution=merge-duplicates,return=minimal"}});
        QVERIFY2(answer.status == 201 || answer.status == 200, answer.body.constData());
    }

    static QJsonObject row(const QString &table, const DevBackendTestClient::User &user, QJsonObject values)
    {
        if (!values.contains(QLatin1String("id")))
            values.insert(QStringLiteral("id"), newId());
        values.insert(QStringLiteral("user_id"), user.id);
        return completedRow(table, values);
    }

private slots:
    void initTestCase() { m_backend = DevBackendTestClient::fromEnvironment(); }

    // The values a server column can hold that no record of the program
    // reads; the row between two readable ones. Wrong JSON kinds, which the
    // local backend's typed columns refuse, are covered by tst_sync_units.
    void unreadableRowsAreSkipped_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<QString>("reason"); // the start of it; empty: the row arrives

        const QJsonValue null(QJsonValue::Null);
        QTest::addRow("members: garbage join_date")
            << "members"
            << "join_date" << QJsonValue("garbage")
            << R"(Format error in members.join_date: "garbage" is not an ISO-8601 timestamp)";
        QTest::addRow("members: no expiry_date")
            << "members"
            << "expiry_date" << null << "Type error in members.expiry_date: expected TEXT, found NULL";
        QTest::addRow("members: no name")
            << "members"
            << "name" << null << "Type error in members.name: expected TEXT, found NULL";
        QTest::addRow("members: oversized note")
            << "members"
            << "health_info" << QJsonValue(QString(70000, u'x')) << "The row is larger than 64 KiB";
        QTest::addRow("members: no e-mail") << "members"
                                            << "email" << null << "";
        QTest::addRow("members: long Persian note")
            << "members"
            << "health_info" << QJsonValue(QString(30000, QChar(0x06CC))) << "";
        QTest::addRow("plans: features not a JSON array")
            << "plans"
            << "features" << QJsonValue("Sauna, Pool")
            << R"(Format error in plans.features: "Sauna, Pool" is not a JSON array)";
        QTest::addRow("plans: no price")
            << "plans"
            << "price" << null << "Type error in plans.price: expected REAL, found NULL";
        QTest::addRow("memberships: impossible end_date")
            << "memberships"
            << "end_date" << QJsonValue("2024-02-30")
            << R"(Format error in memberships.end_date: "2024-02-30" is not an ISO-8601 timestamp)";
        QTest::addRow("attendance: no check_in")
            << "attendance"
            << "check_in" << null << "Type error in attendance.check_in: expected TEXT, found NULL";
        QTest::addRow("inventory: no quantity")
            << "inventory"
            << "quantity" << null << "Type error in inventory.quantity: expected INTEGER, found NULL";
        QTest::addRow("equipment: garbage purchase_date")
            << "equipment"
            << "purchase_date" << QJsonValue("last spring")
            << R"(Format error in equipment.purchase_date: "last spring" is not an ISO-8601 timestamp)";
        QTest::addRow("lockers: no name")
            << "lockers"
            << "name" << null << "Type error in lockers.name: expected TEXT, found NULL";
        QTest::addRow("payments: no invoice")
            << "payments"
            << "invoice_id" << null << "Type error in payments.invoice_id: expected TEXT, found NULL";
        QTest::addRow("invoices (no record): oversized description")
            << "invoices"
            << "description" << QJsonValue(QString(70000, u'x')) << "The row is larger than 64 KiB";
    }
    void unreadableRowsAreSkipped()
    {
        QFETCH(QString, table);
        QFETCH(QString, column);
        QFETCH(QJsonValue, value);
        QFETCH(QString, reason);

        Gym gym(*m_backend, QStringLiteral("unreadable"), 1);
        TestPc &pc = gym.pc(0);
        const QJsonObject first = row(table, gym.user(), {});
        QJsonObject odd = row(table, gym.user(), {});
        odd.insert(column, value);
        const QJsonObject last = row(table, gym.user(), {});
        put(token(gym.user()), table, {first, odd, last});
        const QString oddId = odd.value("id").toString();

        LogLines log;
        QCOMPARE(pc.runError(), QString());
        QVERIFY(pc.row(table, first.value("id").toString()));
        QVERIFY(pc.row(table, last.value("id").toString()));
        const QStringList skipped = log.lines().filter(QStringLiteral("Skipped row "));
        if (reason.isEmpty()) {
            QVERIFY(pc.row(table, oddId));
            QVERIFY2(skipped.isEmpty(), qPrintable(skipped.join('\n')));
            QCOMPARE(await(pc.sync().skippedRowCount()), 0);
            return;
        }
        QVERIFY(!pc.row(table, oddId));
        QCOMPARE(skipped.size(), 1);
        const QString head = QStringLiteral("Skipped row %1 of table %2 from the server: ").arg(oddId, table);
        QVERIFY2(skipped.first().startsWith(head + reason), qPrintable(skipped.first()));
        QCOMPARE(await(pc.sync().skippedRowCount()), 1);
    }

    // A member with a garbage join_date on the server, one without an e-mail
    // (a subscription running), and a row an older version stored locally
    // without checking it: the run goes through, the status counts the row
    // left out, the members page lists the readable members, the member
    // without an e-mail checks in, and once the server's row is mended it
    // arrives and the count goes.
    void screensWorkAroundUnreadableRows()
    {
        Gym gym(*m_backend, QStringLiteral("unreadable-screens"), 1);
        TestPc &pc = gym.pc(0);
        const QString access = token(gym.user());
        const Timestamp now = Timestamp::now();
        const QString card = newId();
        const QJsonObject plan = row(QStringLiteral("plans"), gym.user(), {});
        const QJsonObject noMail = row(QStringLiteral("members"), gym.user(),
                                       {{"name", "No Mail"},
                                        {"uuid", card},
                                        {"email", QJsonValue::Null},
                                        {"created_at", now.toString()}});
        QJsonObject broken =
            row(QStringLiteral("members"), gym.user(), {{"name", "Broken"}, {"join_date", "garbage"}});
        put(access, QStringLiteral("plans"), {plan});
        put(access, QStringLiteral("members"), {noMail, broken});
        put(access, QStringLiteral("memberships"),
            {row(QStringLiteral("memberships"), gym.user(),
                 {{"member_id", noMail.value("id")},
                  {"plan_id", plan.value("id")},
                  {"start_date", now.addDays(-10).toString()},
                  {"end_date", now.addDays(30).toString()}})});

        SyncHealth health(pc.sync(), DataChanges::instance());
        await(health.refresh());
        QCOMPARE(health.skippedRows(), 0);
        QCOMPARE(pc.runError(), QString());
        QTRY_COMPARE(health.skippedRows(), 1);
        // Counted again from the stored list, as after a restart.
        SyncHealth reopened(pc.sync(), DataChanges::instance());
        await(reopened.refresh());
        QCOMPARE(reopened.skippedRows(), 1);

        pc.execute(
            QStringLiteral("INSERT INTO members (id, user_id, name, email, phone, health_info, "
                           "emergency_contact, status, join_date, expiry_date, created_at, updated_at) "
                           "VALUES ('stored-before', ?, 'Stored Before', '', '', '', '', 'active', "
                           "'last week', ?, ?, ?)"),
            {gym.user().id, now.toString(), now.toString(), now.toString()});
        const MemberQueries members(pc.db());
        QStringList names;
        for (const Member &m : await(members.page(QString(), 0)))
            names << m.name;
        QCOMPARE(names, QStringList{"No Mail"});
        auto all = await(queries::loadFirstPage(members.pagedSource(), QString()));
        QCOMPARE(all.items.size(), 1);
        QCOMPARE(all.totalCount, 2);
        QVERIFY(!all.canLoadMore());

        CheckInService desk(pc.db());
        await(desk.processCode(card));
        QVERIFY2(desk.result()->isSuccess(), qPrintable(desk.result()->state().message.value_or(QString())));

        broken.insert("join_date", now.toString());
        broken.insert("updated_at", now.addMicros(5000000).toString());
        put(access, QStringLiteral("members"), {broken});
        QCOMPARE(pc.runError(), QString());
        QTRY_COMPARE(health.skippedRows(), 0);
        QVERIFY(pc.row(QStringLiteral("members"), broken.value("id").toString()));
    }

    // An answer larger than a page may be is asked for again in fewer rows;
    // a row that alone is larger is skipped by its key, and the rows around
    // it arrive.
    void oversizedAnswerIsAskedForInSmallerPages()
    {
        Gym gym(*m_backend, QStringLiteral("unreadable-page"), 1);
        TestPc &pc = gym.pc(0);
        pc.sync().setMaxPageBytes(kSmallPage);
        QJsonArray rows;
        for (int i = 0; i < 6; ++i)
            rows.append(row(QStringLiteral("notifications"), gym.user(),
                            {{"message", QString(i == 3 ? 60000 : 12000, u'n')}}));
        put(token(gym.user()), QStringLiteral("notifications"), rows);

        LogLines log;
        QCOMPARE(pc.runError(), QString());
        for (int i = 0; i < 6; ++i)
            QCOMPARE(bool(pc.row(QStringLiteral("notifications"), rows.at(i)["id"].toString())), i != 3);
        const QString big = rows.at(3)["id"].toString();
        QVERIFY2(
            log.lines().contains(
                QStringLiteral("Skipped row %1 of table notifications from the server: The row is larger "
                               "than a page may be (%2 bytes)")
                    .arg(big)
                    .arg(kSmallPage)),
            qPrintable(log.lines().join('\n')));
        QCOMPARE(await(pc.sync().skippedRowCount()), 1);
    }
};

QTEST_MAIN(SyncUnreadableTest)
#include "tst_sync_unreadable.moc"

// The demo gym that tools/run-demo.sh puts on the local backend: seeded twice
// into a fresh account it holds every row once; a PC that signs in receives
// all of it with its first sync, photos included; and a member's QR card
// checks the member in there.

#include "DemoSeed.h"
#include "frontdesk/BarcodeCard.h"
#include "frontdesk/CheckInService.h"
#include "frontdesk/QrCode.h"
#include "sync/SyncTables.h"
#include "synctest.h"

#include <QDir>
#include <QImage>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>

using namespace trelvo;
using namespace trelvo::test;

class DemoSeedTest : public QObject
{
    Q_OBJECT

    std::optional<DevBackendTestClient> m_backend;

    static qint64 number(TestPc &pc, const QString &sql, const QVariantList &args = {})
    {
        return await(pc.db().rawQuery(sql, args)).first().values().first().toLongLong();
    }

private slots:
    void initTestCase() { m_backend = DevBackendTestClient::fromEnvironment(); }

    void seededTwiceThenSyncedToANewPc()
    {
        const DevBackendTestClient::User user = m_backend->createUser(QStringLiteral("demo"));
        CloudClient cloud(m_backend->url(), m_backend->anonKey());
        await(cloud.signInWithPassword(user.email, user.password));

        // A day apart: the second run writes the same rows, dated from its own now.
        demo::SeedOptions yesterday;
        yesterday.now = Timestamp::now().addDays(-1);
        demo::SeedOptions today;
        const demo::SeedReport first = await(demo::seedDemoGym(cloud, yesterday), 600000);
        const demo::SeedReport second = await(demo::seedDemoGym(cloud, today), 600000);
        QCOMPARE(second.rows, first.rows);
        QCOMPARE(first.photos, 150);
        QCOMPARE(first.rows.value(QStringLiteral("members")), qint64(150));
        QCOMPARE(first.rows.value(QStringLiteral("plans")), qint64(5));
        QCOMPARE(first.rows.value(QStringLiteral("lockers")), qint64(40));
        QVERIFY(first.rows.value(QStringLiteral("invoices")) >
                first.rows.value(QStringLiteral("memberships")));
        QCOMPARE(first.rows.value(QStringLiteral("payments")), first.rows.value(QStringLiteral("invoices")));

        const QString token = m_backend->signIn(user).accessToken;
        QStringList uuids;
        for (const QString &table : synctables::all()) {
            const QJsonArray rows = backendRows(*m_backend, token, table);
            QCOMPARE(qint64(rows.size()), first.rows.value(table));
            if (table == QLatin1String("members")) {
                for (const QJsonValue &row : rows)
                    uuids << row.toObject().value(u"uuid").toString();
            }
            if (table == QLatin1String("plans")) {
                const QString created = today.now.addDays(-740).toString();
                QVERIFY2(std::any_of(rows.begin(), rows.end(),
                                     [&](const QJsonValue &row) {
                                         return row.toObject().value(u"created_at").toString() == created;
                                     }),
                         "the second run's dates replace the first's");
            }
        }
        // Card codes as the program makes them: version-4 UUIDs, each once.
        const QRegularExpression v4(
            QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"));
        for (const QString &uuid : std::as_const(uuids))
            QVERIFY2(v4.match(uuid).hasMatch(), qPrintable(uuid));
        QCOMPARE(QSet<QString>(uuids.begin(), uuids.end()).size(), uuids.size());

        TestPc pc(*m_backend, user);
        pc.signIn();
        pc.run();
        for (const QString &table : synctables::all())
            QCOMPARE(pc.count(table), first.rows.value(table));

        // Every member's photo came down into this PC's photo folder.
        const QString photos = pc.photos() + QStringLiteral("/members/");
        QCOMPARE(pc.count(QStringLiteral("members"), QStringLiteral("substr(photo_path, 1, ?) = ?"),
                          {photos.size(), photos}),
                 qint64(150));
        const QString photo = pc.rows(QStringLiteral("members")).first().value(u"photo_path").toString();
        QCOMPARE(QImage(photo).size(), QSize(256, 256));
        QCOMPARE(QDir(photos).entryList(QDir::Files).size(), qsizetype(150));

        // Names in English, Persian and Pashto: Latin letters, Arabic script
        // without and with the letters only Pashto writes.
        const QString names =
            QStringLiteral("SELECT COUNT(*) FROM members WHERE name GLOB ? AND (name GLOB ?) = ?");
        const QString arabic = QStringLiteral("*[آ-ی]*"), pashto = QStringLiteral("*[ټډړږښځڅګڼېۍ]*");
        QVERIFY(number(pc, names, {QStringLiteral("[A-Z]*"), pashto, 0}) > 0);
        QVERIFY(number(pc, names, {arabic, pashto, 0}) > 0);
        QVERIFY(number(pc, names, {arabic, pashto, 1}) > 0);

        // Subscriptions running, ending within the week and lapsed.
        const QString now = Timestamp::now().toString();
        const QString week = Timestamp::now().addDays(7).toString();
        const QString ends =
            QStringLiteral("SELECT COUNT(*) FROM memberships WHERE end_date > ? AND end_date <= ?");
        QVERIFY(number(pc, ends, {week, QStringLiteral("9999")}) > 0);
        QVERIFY(number(pc, ends, {now, week}) > 0);
        QVERIFY(number(pc, ends, {QStringLiteral("0"), now}) > 0);

        // Check-ins over three months, busy early and late, quiet at noon and on Fridays.
        QCOMPARE(number(pc,
                        QStringLiteral("SELECT COUNT(*) FROM attendance WHERE check_in > ? OR check_in < ?"),
                        {now, Timestamp::now().addDays(-91).toString()}),
                 qint64(0));
        const QString atHour =
            QStringLiteral("SELECT COUNT(*) FROM attendance WHERE substr(check_in, 12, 2) = ?");
        const qint64 noon = number(pc, atHour, {QStringLiteral("12")});
        QVERIFY(number(pc, atHour, {QStringLiteral("07")}) > 3 * noon);
        QVERIFY(number(pc, atHour, {QStringLiteral("18")}) > 3 * noon);
        QCOMPARE(
            number(pc,
                   QStringLiteral(
                       "SELECT COUNT(*) FROM attendance WHERE substr(check_in, 12, 2) NOT BETWEEN ? AND ?"),
                   {QStringLiteral("06"), QStringLiteral("21")}),
            qint64(0));
        const QString onDay =
            QStringLiteral("SELECT COUNT(*) FROM attendance WHERE strftime('%w', check_in) = ?");
        QVERIFY(10 * number(pc, onDay, {QStringLiteral("5")}) < 7 * number(pc, onDay, {QStringLiteral("6")}));

        // The QR card of a member with a running subscription checks the member in.
        const QList<Row> running = await(pc.db().rawQuery(
            QStringLiteral("SELECT m.name, m.uuid FROM members m JOIN memberships s ON s.member_id = m.id "
                           "WHERE m.status = ? AND s.status = ? AND s.end_date > ? ORDER BY m.id LIMIT 1"),
            {QStringLiteral("active"), QStringLiteral("active"), now}));
        QCOMPARE(running.size(), qsizetype(1));
        const QString name = running.first().value(u"name").toString();
        const QString code =
            qr::read(qr::rgbaPixels(BarcodeCard::render(name, running.first().value(u"uuid").toString())));
        CheckInService desk(pc.db());
        await(desk.processCode(code));
        QVERIFY(desk.result()->isSuccess());
        QCOMPARE(desk.result()->message().value_or(QString()),
                 QStringLiteral("Check-in successful for ") + name);
    }
};

QTEST_MAIN(DemoSeedTest)
#include "tst_demo_seed.moc"

// CheckInService over a real database: each outcome of a scanned code, the
// attendance row it writes, and the sound it starts.

#include "data/DataChanges.h"
#include "fixture.h"
#include "frontdesk/CheckInService.h"
#include "platform/SoundPlayer.h"

#include <QSettings>
#include <QSignalSpy>

using namespace trelvo;
using namespace trelvo::test;

namespace {

const QString kCode = QStringLiteral("7c1e4b2a-90d3-4f6e-a1b2-c3d4e5f60718");

// One member with card kCode and whatever subscription the row asks for.
struct Desk
{
    TempDatabase t;
    CheckInService service{*t.db};

    void member(const QString &status, int deleted = 0)
    {
        t.insert("members", with(memberRow("m1", "Ali Khan", kCode, status), "is_deleted", deleted));
    }
    void subscription(const QString &status, int endDay, int startDay = -10)
    {
        const Timestamp now = Timestamp::now();
        t.insert("memberships", membershipRow("s1", "m1", "p1", now.addDays(endDay).toString(), status,
                                              now.addDays(startDay).toString()));
    }
    void process(const QString &code) { await(service.processCode(code)); }
    qint64 attendanceRows() { return t.scalar("SELECT COUNT(*) FROM attendance").toLongLong(); }
};

} // namespace

class CheckInTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QSettings().setValue("userId", "user-1"); }

    // Both sounds ship in the resources as MP3 files.
    void soundsAreShipped()
    {
        for (const QUrl &sound : {CheckInService::successSound(), CheckInService::errorSound()}) {
            QFile file(":" + sound.path());
            QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(sound.toString()));
            const QByteArray head = file.read(3);
            QVERIFY(head == "ID3" || (uchar(head[0]) == 0xFF && (uchar(head[1]) & 0xE0) == 0xE0));
            QVERIFY(file.size() > 1000);
        }
    }

    void outcomes_data()
    {
        QTest::addColumn<QString>("memberStatus"); // "": no member row
        QTest::addColumn<int>("memberDeleted");
        QTest::addColumn<QString>("subscriptionStatus"); // "": no subscription
        QTest::addColumn<int>("endDay");
        QTest::addColumn<int>("startDay");
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("admitted");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("withMember");

        const QString upper = kCode.toUpper();
        QTest::addRow("unknown code") << "active" << 0 << "active" << 30 << -10 << "no-such-card" << false
                                      << "Member not found for barcode: no-such-card" << false;
        QTest::addRow("admitted") << "active" << 0 << "active" << 30 << -10 << kCode << true
                                  << "Check-in successful for Ali Khan" << true;
        QTest::addRow("upper-case code") << "active" << 0 << "active" << 30 << -10 << upper << true
                                         << "Check-in successful for Ali Khan" << true;
        QTest::addRow("blanks and a line break around")
            << "active" << 0 << "active" << 30 << -10 << " \t" + kCode + "\r\n"
            << true << "Check-in successful for Ali Khan" << true;
        QTest::addRow("wildcard code") << "active" << 0 << "active" << 30 << -10 << "%" << false
                                       << "Member not found for barcode: %" << false;
        QTest::addRow("wildcards in place of letters")
            << "active" << 0 << "active" << 30 << -10 << "7c1e4b2a_90d3_4f6e_a1b2_c3d4e5f607__" << false
            << "Member not found for barcode: 7c1e4b2a_90d3_4f6e_a1b2_c3d4e5f607__" << false;
        QTest::addRow("soft-deleted member") << "active" << 1 << "active" << 30 << -10 << kCode << false
                                             << "Member not found for barcode: " + kCode << false;
        QTest::addRow("inactive") << "inactive" << 0 << "active" << 30 << -10 << kCode << false
                                  << "Member is not active. Status: inactive" << true;
        QTest::addRow("suspended, stored in capitals")
            << "SUSPENDED" << 0 << "active" << 30 << -10 << kCode << false
            << "Member is not active. Status: SUSPENDED" << true;
        QTest::addRow("active in any case") << "Active" << 0 << "active" << 30 << -10 << kCode << true
                                            << "Check-in successful for Ali Khan" << true;
        QTest::addRow("no subscription") << "active" << 0 << "" << 0 << 0 << kCode << false
                                         << "No active membership found for Ali Khan" << true;
        QTest::addRow("expired subscription") << "active" << 0 << "active" << -1 << -31 << kCode << false
                                              << "No active membership found for Ali Khan" << true;
        QTest::addRow("frozen subscription") << "active" << 0 << "frozen" << 30 << -10 << kCode << false
                                             << "No active membership found for Ali Khan" << true;
        QTest::addRow("cancelled subscription") << "active" << 0 << "cancelled" << 30 << -10 << kCode << false
                                                << "No active membership found for Ali Khan" << true;
        QTest::addRow("starts in the future") << "active" << 0 << "active" << 60 << 10 << kCode << true
                                              << "Check-in successful for Ali Khan" << true;
        QTest::addRow("sql and line break inside")
            << "active" << 0 << "active" << 30 << -10 << "x' OR '1'='1\n--" << false
            << "Member not found for barcode: x' OR '1'='1\n--" << false;
    }
    void outcomes()
    {
        QFETCH(QString, memberStatus);
        QFETCH(int, memberDeleted);
        QFETCH(QString, subscriptionStatus);
        QFETCH(int, endDay);
        QFETCH(int, startDay);
        QFETCH(QString, code);
        QFETCH(bool, admitted);
        QFETCH(QString, message);
        QFETCH(bool, withMember);

        Desk desk;
        if (!memberStatus.isEmpty())
            desk.member(memberStatus, memberDeleted);
        if (!subscriptionStatus.isEmpty())
            desk.subscription(subscriptionStatus, endDay, startDay);
        QSignalSpy sounds(desk.service.sounds(), &SoundPlayer::started);
        QSignalSpy announced(&DataChanges::instance(), &DataChanges::changed);

        desk.process(code);

        const CheckInResult *r = desk.service.result();
        QCOMPARE(r->isProcessing(), false);
        QCOMPARE(r->isSuccess(), admitted);
        QCOMPARE(r->message().value_or("<none>"), message);
        QCOMPARE(r->member().has_value(), withMember);
        if (withMember)
            QCOMPARE(r->member()->id, QStringLiteral("m1"));
        QCOMPARE(sounds.count(), 1);
        QCOMPARE(sounds.first().first().toUrl(),
                 admitted ? CheckInService::successSound() : CheckInService::errorSound());
        QCOMPARE(desk.attendanceRows(), admitted ? 1 : 0);
        QCOMPARE(announced.count(), admitted ? 1 : 0);
        if (admitted) {
            const QList<Row> rows = await(desk.t.db->rawQuery("SELECT * FROM attendance"));
            const Row &row = rows.first();
            QCOMPARE(row.value(u"member_id").toString(), QStringLiteral("m1"));
            QCOMPARE(row.value(u"user_id").toString(), QStringLiteral("user-1"));
            QCOMPARE(row.value(u"dirty").toLongLong(), 1);
            QCOMPARE(row.value(u"change_type").toString(), QStringLiteral("insert"));
            QCOMPARE(row.value(u"is_deleted").toLongLong(), 0);
            QVERIFY(row.isNull(u"check_out"));
            QCOMPARE(row.value(u"check_in"), row.value(u"created_at"));
            QVERIFY(Timestamp::parse(row.value(u"check_in").toString()).has_value());
            QCOMPARE(row.value(u"id").toString().size(), 36);
        }
    }

    // A failing lookup or write: "Error: " and the failure, no member, no row.
    void databaseFailure_data()
    {
        QTest::addColumn<QString>("broken");
        QTest::addRow("subscription lookup") << "memberships";
        QTest::addRow("attendance write") << "attendance";
    }
    void databaseFailure()
    {
        QFETCH(QString, broken);
        Desk desk;
        desk.member("active");
        desk.subscription("active", 30);
        await(desk.t.db->execute("ALTER TABLE " + broken + " RENAME TO " + broken + "_away"));
        desk.process(kCode);
        const CheckInResult *r = desk.service.result();
        QVERIFY(!r->isSuccess());
        QVERIFY(!r->member());
        QVERIFY2(r->message()->startsWith("Error: ") && r->message()->contains(broken),
                 qPrintable(*r->message()));
        if (broken == "attendance")
            QCOMPARE(desk.t.scalar("SELECT COUNT(*) FROM attendance_away").toLongLong(), 0);
    }

    // No once-a-day rule: each accepted code is a check-in.
    void twiceInARowWritesTwoRows()
    {
        Desk desk;
        desk.member("active");
        desk.subscription("active", 30);
        desk.process(kCode);
        desk.process(kCode);
        QCOMPARE(desk.attendanceRows(), 2);
    }

    // A code arriving while another is processed is dropped, not queued.
    void codeDuringProcessingIsDropped()
    {
        Desk desk;
        desk.member("active");
        desk.subscription("active", 30);
        QSignalSpy changes(desk.service.result(), &CheckInResult::changed);
        auto first = desk.service.processCode(kCode);
        QVERIFY(desk.service.result()->isProcessing());
        QVERIFY(!desk.service.result()->isSuccess());
        desk.process(kCode); // ignored at once
        await(std::move(first));
        QCOMPARE(desk.attendanceRows(), 1);
        QCOMPARE(changes.count(), 2); // processing, outcome
    }

    // The processing state keeps the last outcome's texts; a denial after an
    // admission drops the admitted member; reset clears everything.
    void followingOutcomesAndReset()
    {
        Desk desk;
        desk.member("active");
        desk.subscription("active", 30);
        desk.process(kCode);
        QVERIFY(desk.service.result()->isSuccess());

        QList<CheckInResult::State> seen;
        connect(desk.service.result(), &CheckInResult::changed, this,
                [&] { seen << desk.service.result()->state(); });
        desk.process("unknown");
        QCOMPARE(seen.size(), 2);
        QVERIFY(seen[0].isProcessing);
        QCOMPARE(seen[0].message.value_or(""), QStringLiteral("Check-in successful for Ali Khan"));
        QVERIFY(seen[0].member.has_value());
        QVERIFY(!seen[1].member.has_value());
        QCOMPARE(seen[1].message.value_or(""), QStringLiteral("Member not found for barcode: unknown"));

        desk.service.reset();
        const CheckInResult *r = desk.service.result();
        QVERIFY(!r->isProcessing() && !r->isSuccess() && !r->message() && !r->member());
        QVERIFY(r->messageValue().isNull());
    }
};

QTEST_MAIN(CheckInTest)
#include "tst_checkin.moc"

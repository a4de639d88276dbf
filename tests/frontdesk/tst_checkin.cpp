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

// The code has lower-case letters on purpose: the upper-case row in outcomes_data() needs a string
// that differs from the stored one once toUpper() is applied. Without letters that row would
// repeat the plain one.
const QString kCode = QStringLiteral("7c1e4b2a-90d3-4f6e-a1b2-c3d4e5f60718");

// One member with card kCode and whatever subscription the row asks for.
struct Desk
{
    // Declared before the service because members are built in this order: the service takes
    // *t.db, which must already exist. On the way out the service goes first and the database
    // after it.
    TempDatabase t;
    CheckInService service{*t.db};

    // The id is fixed at m1, which subscription() and the attendance checks refer to. Passing 1
    // for `deleted` stores the member as soft-deleted.
    void member(const QString &status, int deleted = 0)
    {
        t.insert("members", with(memberRow("m1", "Ali Khan", kCode, status), "is_deleted", deleted));
    }
    // Days count from the present moment, so rows never go stale: endDay 30 is still running,
    // endDay -1 ended yesterday. The default start lies ten days back.
    void subscription(const QString &status, int endDay, int startDay = -10)
    {
        // Read once, so that both dates are measured from the same instant.
        const Timestamp now = Timestamp::now();
        t.insert("memberships", membershipRow("s1", "m1", "p1", now.addDays(endDay).toString(), status,
                                              now.addDays(startDay).toString()));
    }
    void process(const QString &code) { await(service.processCode(code)); }
    qint64 attendanceRows() { return t.scalar("SELECT COUNT(*) FROM attendance").toLongLong(); }
};

} // namespace

// Each test that checks codes in builds its own Desk, so rows and kept outcomes don't carry over
// from one to the next. The stored userId and DataChanges::instance() are shared by the whole run.
class CheckInTest : public QObject
{
    Q_OBJECT

private slots:
    // Every admitted row of outcomes() expects this value in attendance.user_id. Qt Test runs this
    // slot before the others, so it is stored before the first code is processed.
    void initTestCase() { QSettings().setValue("userId", "user-1"); }

    // Both sounds ship in the resources as MP3 files.
    void soundsAreShipped()
    {
        for (const QUrl &sound : {CheckInService::successSound(), CheckInService::errorSound()}) {
            // QFile opens resources by paths that start with ":/", not by qrc URLs, so the colon
            // is put in front of the URL's path.
            QFile file(":" + sound.path());
            QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(sound.toString()));
            const QByteArray head = file.read(3);
            // An MP3 file starts either with an ID3 tag or with a frame header, whose first eleven
            // bits are set: 0xFF, then a byte such as 0xFB, where 0xFB & 0xE0 is 0xE0. The casts
            // matter because a signed char holding 0xFF compares as -1.
            QVERIFY(head == "ID3" || (uchar(head[0]) == 0xFF && (uchar(head[1]) & 0xE0) == 0xE0));
            QVERIFY(file.size() > 1000);
        }
    }

    // Each row describes one member, at most one subscription and a code, followed by what the
    // service must answer. The values are streamed in the order of the columns below, so a new
    // column needs a value at the same place in each row.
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
        QTest::addColumn<CheckInResult::Outcome>("outcome");
        QTest::addColumn<QString>("standing");
        QTest::addColumn<QString>("standingDate"); // "end", "frozen" (its last change) or ""

        using O = CheckInResult::Outcome;
        const QString upper = kCode.toUpper();
        QTest::addRow("unknown code")
            << "active" << 0 << "active" << 30 << -10 << "no-such-card" << false
            << "Member not found for barcode: no-such-card" << false << O::UnknownCode << ""
            << "";
        QTest::addRow("admitted") << "active" << 0 << "active" << 30 << -10 << kCode << true
                                  << "Check-in successful for Ali Khan" << true << O::Granted << "active"
                                  << "end";
        QTest::addRow("upper-case code")
            << "active" << 0 << "active" << 30 << -10 << upper << true << "Check-in successful for Ali Khan"
            << true << O::Granted << "active"
            << "end";
        // Only the blanks at the ends are dropped: outcomes() expects the result to hold the
        // trimmed code.
        QTest::addRow("blanks and a line break around")
            << "active" << 0 << "active" << 30 << -10 << " \t" + kCode + "\r\n"
            << true << "Check-in successful for Ali Khan" << true << O::Granted << "active"
            << "end";
        // In an SQL LIKE pattern a lone % would match each member, so this row fails if the code
        // is ever compared as a pattern.
        QTest::addRow("wildcard code") << "active" << 0 << "active" << 30 << -10 << "%" << false
                                       << "Member not found for barcode: %" << false << O::UnknownCode << ""
                                       << "";
        // The underscores stand where kCode has its four hyphens and its last two digits. Both
        // strings have 36 characters, so LIKE would match this one and admit the member.
        QTest::addRow("wildcards in place of letters")
            << "active" << 0 << "active" << 30 << -10 << "7c1e4b2a_90d3_4f6e_a1b2_c3d4e5f607__" << false
            << "Member not found for barcode: 7c1e4b2a_90d3_4f6e_a1b2_c3d4e5f607__" << false << O::UnknownCode
            << ""
            << "";
        // A deleted member gives the same answer as an unknown card: the message names the code
        // and the result carries no member.
        QTest::addRow("soft-deleted member")
            << "active" << 1 << "active" << 30 << -10 << kCode << false
            << "Member not found for barcode: " + kCode << false << O::UnknownCode << ""
            << "";
        QTest::addRow("inactive") << "inactive" << 0 << "active" << 30 << -10 << kCode << false
                                  << "Member is not active. Status: inactive" << true << O::MemberNotActive
                                  << "inactive"
                                  << "";
        // A refused status comes back as it is stored, capitals included, in both the message and
        // the standing.
        QTest::addRow("suspended, stored in capitals")
            << "SUSPENDED" << 0 << "active" << 30 << -10 << kCode << false
            << "Member is not active. Status: SUSPENDED" << true << O::MemberNotActive << "SUSPENDED"
            << "";
        // Status is compared without regard to case. For an admitted member the standing is the
        // fixed word "active", not the stored "Active".
        QTest::addRow("active in any case")
            << "Active" << 0 << "active" << 30 << -10 << kCode << true << "Check-in successful for Ali Khan"
            << true << O::Granted << "active"
            << "end";
        // The two zero days are never used, since an empty subscription status makes outcomes()
        // skip the insert.
        QTest::addRow("no subscription")
            << "active" << 0 << "" << 0 << 0 << kCode << false << "No active membership found for Ali Khan"
            << true << O::NoMembership << "noplan"
            << "";
        // The status still says active but the end date was yesterday: the date decides, and it is
        // also the date reported.
        QTest::addRow("expired subscription")
            << "active" << 0 << "active" << -1 << -31 << kCode << false
            << "No active membership found for Ali Khan" << true << O::NoMembership << "expired"
            << "end";
        // The opposite case: the end date is 30 days ahead but the status says expired. Entry is
        // refused, and no date is given, because a future day can't be the one it expired on.
        QTest::addRow("stored as expired")
            << "active" << 0 << "expired" << 30 << -10 << kCode << false
            << "No active membership found for Ali Khan" << true << O::NoMembership << "expired"
            << "";
        QTest::addRow("frozen subscription")
            << "active" << 0 << "frozen" << 30 << -10 << kCode << false
            << "No active membership found for Ali Khan" << true << O::NoMembership << "frozen"
            << "frozen";
        // Once the end date has passed it outweighs the freeze: the standing is "expired" with the
        // end date, not "frozen" with the date of the last change.
        QTest::addRow("frozen and ended")
            << "active" << 0 << "frozen" << -2 << -40 << kCode << false
            << "No active membership found for Ali Khan" << true << O::NoMembership << "expired"
            << "end";
        QTest::addRow("cancelled subscription")
            << "active" << 0 << "cancelled" << 30 << -10 << kCode << false
            << "No active membership found for Ali Khan" << true << O::NoMembership << "cancelled"
            << "";
        // The start date plays no part in the decision: a subscription that begins in ten days
        // already lets the member in.
        QTest::addRow("starts in the future")
            << "active" << 0 << "active" << 60 << 10 << kCode << true << "Check-in successful for Ali Khan"
            << true << O::Granted << "active"
            << "end";
        // The quotes must reach the lookup as plain data; pasted into the statement, the OR would
        // match a member. The line break is inside the code, so trimming leaves it in the message.
        QTest::addRow("sql and line break inside")
            << "active" << 0 << "active" << 30 << -10 << "x' OR '1'='1\n--" << false
            << "Member not found for barcode: x' OR '1'='1\n--" << false << O::UnknownCode << ""
            << "";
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
        QFETCH(CheckInResult::Outcome, outcome);
        QFETCH(QString, standing);
        QFETCH(QString, standingDate);

        Desk desk;
        if (!memberStatus.isEmpty())
            desk.member(memberStatus, memberDeleted);
        if (!subscriptionStatus.isEmpty())
            desk.subscription(subscriptionStatus, endDay, startDay);
        // Both spies start after the fixture rows are in and before the code is processed, so they
        // count only what the check-in causes.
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
        QCOMPARE(r->outcome(), outcome);
        QCOMPARE(r->standing(), standing);
        // The result keeps the code trimmed but otherwise as scanned: in the upper-case row it
        // stays in capitals although the stored card is lower case.
        QCOMPARE(r->state().code, code.trimmed());
        QCOMPARE(r->repeats(), 0);
        if (standingDate == "end") {
            // The end date was worked out from the clock inside Desk::subscription(), so it is
            // read back here instead of being computed a second time, which would give a slightly
            // different moment. The table holds a single row.
            const QString stored = desk.t.scalar("SELECT end_date FROM memberships").toString();
            QCOMPARE(r->state().standingDate, Timestamp::parse(stored));
        } else if (standingDate == "frozen") {
            // For a freeze the date is the row's last change, which the fixture sets to at(0), a
            // moment on Mar 10, 2025, and not the end date 30 days ahead.
            QCOMPARE(r->state().standingDate, std::optional<Timestamp>(at(0)));
            QCOMPARE(r->standingDateText(), QStringLiteral("Mar 10, 2025"));
        } else {
            QVERIFY(!r->state().standingDate);
            QCOMPARE(r->standingDateText(), QString());
        }
        // One sound per decided code, refusals included; which of the two it was is the first
        // argument of the signal.
        QCOMPARE(sounds.count(), 1);
        QCOMPARE(sounds.first().first().toUrl(),
                 admitted ? CheckInService::successSound() : CheckInService::errorSound());
        QCOMPARE(desk.attendanceRows(), admitted ? 1 : 0);
        // A refusal writes nothing, so there is no change to announce to the rest of the program.
        QCOMPARE(announced.count(), admitted ? 1 : 0);
        if (admitted) {
            // The row count above has already passed with 1 here. QCOMPARE leaves the function
            // when it fails, so first() is never called on an empty list.
            const QList<Row> rows = await(desk.t.db->rawQuery("SELECT * FROM attendance"));
            const Row &row = rows.first();
            QCOMPARE(row.value(u"member_id").toString(), QStringLiteral("m1"));
            QCOMPARE(row.value(u"user_id").toString(), QStringLiteral("user-1"));
            QCOMPARE(row.value(u"dirty").toLongLong(), 1);
            QCOMPARE(row.value(u"change_type").toString(), QStringLiteral("insert"));
            QCOMPARE(row.value(u"is_deleted").toLongLong(), 0);
            QVERIFY(row.isNull(u"check_out"));
            // Both columns must come from one reading of the clock; two readings could differ by a
            // few milliseconds.
            QCOMPARE(row.value(u"check_in"), row.value(u"created_at"));
            QVERIFY(Timestamp::parse(row.value(u"check_in").toString()).has_value());
            // A UUID written with hyphens and without braces has 36 characters: 32 hex digits and
            // 4 hyphens.
            QCOMPARE(row.value(u"id").toString().size(), 36);
        }
    }

    // Of several subscriptions, the one ending last says why entry is refused.
    void theSubscriptionEndingLastIsTheReason()
    {
        Desk desk;
        desk.member("active");
        const Timestamp now = Timestamp::now();
        // The candidates ended 90 days ago, end in 20 days, and have no end date at all. The
        // frozen one must win, so a missing end date doesn't count as ending last, even though
        // that row is inserted last.
        desk.t.insert("memberships",
                      {membershipRow("old", "m1", "p1", now.addDays(-90).toString(), "active"),
                       membershipRow("frozen", "m1", "p1", now.addDays(20).toString(), "frozen"),
                       membershipRow("open", "m1", "p1", QVariant(), "pending")});
        desk.process(kCode);
        QCOMPARE(desk.service.result()->standing(), QStringLiteral("frozen"));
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
        // Renaming the table makes each later statement that uses the old name fail, with the name
        // in the error text. It has to come after the inserts above, which still need the table. A
        // table name can't be a bound argument, hence the joined string.
        await(desk.t.db->execute("ALTER TABLE " + broken + " RENAME TO " + broken + "_away"));
        desk.process(kCode);
        const CheckInResult *r = desk.service.result();
        QVERIFY(!r->isSuccess());
        QVERIFY(!r->member());
        QCOMPARE(r->outcome(), CheckInResult::Outcome::Failed);
        QVERIFY2(r->message()->startsWith("Error: ") && r->message()->contains(broken),
                 qPrintable(*r->message()));
        // The table now goes by its new name, so attendanceRows() would fail here.
        if (broken == "attendance")
            QCOMPARE(desk.t.scalar("SELECT COUNT(*) FROM attendance_away").toLongLong(), 0);
    }

    // No once-a-day rule: each accepted code is a check-in.
    void twiceInARowWritesTwoRows()
    {
        Desk desk;
        desk.member("active");
        desk.subscription("active", 30);
        // The first call is awaited to its end before the second begins, so the second is a new
        // check-in and not a repeat.
        desk.process(kCode);
        desk.process(kCode);
        QCOMPARE(desk.attendanceRows(), 2);
    }

    // The same code arriving while it is decided is a repeat of it: no
    // second check-in, and its outcome says it came again.
    void sameCodeDuringProcessingIsARepeat()
    {
        Desk desk;
        desk.member("active");
        desk.subscription("active", 30);
        // The repeat sends no signal of its own: it is folded into the outcome, which leaves two
        // changes in all.
        QSignalSpy changes(desk.service.result(), &CheckInResult::changed);
        auto first = desk.service.processCode(kCode);
        QVERIFY(desk.service.result()->isProcessing());
        QVERIFY(!desk.service.result()->isSuccess());
        desk.process(kCode); // counted at once
        await(std::move(first));
        QCOMPARE(desk.attendanceRows(), 1);
        QCOMPARE(changes.count(), 2); // processing, outcome
        QCOMPARE(desk.service.result()->repeats(), 1);
    }

    // Other codes arriving while one is decided wait their turn: each is
    // decided, in order, and the last one is what the result shows.
    void otherCodesDuringProcessingAreDecidedInTurn()
    {
        Desk desk;
        desk.member("active");
        desk.subscription("active", 30);
        desk.t.insert("members", memberRow("m2", "Sara Noori", "sara-card"));
        desk.t.insert("memberships",
                      membershipRow("s2", "m2", "p1", Timestamp::now().addDays(30).toString()));
        QList<CheckInResult::State> outcomes;
        // Processing states are skipped, so the list holds one entry for each decided code, in the
        // order they were decided.
        connect(desk.service.result(), &CheckInResult::changed, this, [&] {
            if (!desk.service.result()->isProcessing())
                outcomes << desk.service.result()->state();
        });
        QSignalSpy sounds(desk.service.sounds(), &SoundPlayer::started);
        auto first = desk.service.processCode(kCode);
        desk.process("sara-card");
        desk.process("unknown");
        desk.process("sara-card"); // still waiting: a repeat of it
        // The first call's task covers the waiting codes too: all three outcomes are checked right
        // after it, with no further waiting.
        await(std::move(first));
        QCOMPARE(outcomes.size(), 3);
        QCOMPARE(outcomes[0].message.value_or(""), QStringLiteral("Check-in successful for Ali Khan"));
        QCOMPARE(outcomes[1].message.value_or(""), QStringLiteral("Check-in successful for Sara Noori"));
        // Her card came twice while Ali's code was being decided. It was decided once, and the
        // second arrival is counted on that outcome.
        QCOMPARE(outcomes[1].repeats, 1);
        QCOMPARE(outcomes[2].outcome, CheckInResult::Outcome::UnknownCode);
        QCOMPARE(desk.service.result()->shownCode(), QStringLiteral("unknown"));
        QCOMPARE(sounds.count(), 3);
        // The subquery sorts by check-in time before the ids are joined, so the text shows the
        // order of the check-ins as well as their number.
        QCOMPARE(desk.t
                     .scalar("SELECT group_concat(member_id, ',') FROM (SELECT member_id FROM attendance "
                             "ORDER BY check_in)")
                     .toString(),
                 QStringLiteral("m1,m2"));
    }

    // A repeat after the outcome shows that outcome again, marked, even after
    // a reset; a code without a kept outcome is decided after all.
    void repeatShowsTheKeptOutcome()
    {
        Desk desk;
        desk.member("active");
        desk.subscription("active", 30);
        desk.process(kCode);
        // reset() clears what is shown but not the outcomes kept for repeats, so noteRepeat() can
        // still bring Ali's back without writing another row.
        desk.service.reset();
        desk.service.noteRepeat(kCode);
        const CheckInResult *r = desk.service.result();
        QCOMPARE(r->outcome(), CheckInResult::Outcome::Granted);
        QCOMPARE(r->repeats(), 1);
        desk.service.noteRepeat(kCode);
        QCOMPARE(r->repeats(), 2);
        QCOMPARE(desk.attendanceRows(), 1);

        desk.service.noteRepeat("unknown");
        // This code has no kept outcome, so it goes through a real lookup that ends later; hence
        // the waiting comparison. It counts as a first arrival, with no repeats.
        QTRY_COMPARE(r->outcome(), CheckInResult::Outcome::UnknownCode);
        QCOMPARE(r->repeats(), 0);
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
        // Connected after Ali's check-in, so the list starts with the second code: first its
        // processing state, then its refusal.
        connect(desk.service.result(), &CheckInResult::changed, this,
                [&] { seen << desk.service.result()->state(); });
        desk.process("unknown");
        QCOMPARE(seen.size(), 2);
        QCOMPARE(seen[0].outcome, CheckInResult::Outcome::Granted);
        QVERIFY(seen[0].isProcessing);
        QCOMPARE(seen[0].message.value_or(""), QStringLiteral("Check-in successful for Ali Khan"));
        QVERIFY(seen[0].member.has_value());
        QVERIFY(!seen[1].member.has_value());
        QCOMPARE(seen[1].message.value_or(""), QStringLiteral("Member not found for barcode: unknown"));

        desk.service.reset();
        const CheckInResult *r = desk.service.result();
        QVERIFY(!r->isProcessing() && !r->isSuccess() && !r->message() && !r->member());
        QCOMPARE(r->outcome(), CheckInResult::Outcome::None);
        QVERIFY(r->messageValue().isNull());
    }
};

// Supplies main() and the application object that signals and timers need. The moc file is
// included below because a class with Q_OBJECT defined in a .cpp file has its meta-object code
// compiled along with it.
QTEST_MAIN(CheckInTest)
#include "tst_checkin.moc"

// Reading and writing timestamps. Runs with TZ=Asia/Kabul (+04:30, no daylight
// saving), so local and UTC readings differ by a known amount.

#include "data/Timestamp.h"

#include <QRegularExpression>
#include <QTest>

using namespace trelvo;

// Checks how Timestamp reads text, prints it back, moves between local time and UTC, and counts in
// microseconds. The slots share no state. Qt Test calls a slot ending in _data first to fill a
// table, then calls the slot of the same name once per row, which fetches the columns by name.
// Expected local values are written for the +04:30 offset, so a row mixing local and UTC readings
// is only right in that zone.
class TimestampTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this before the other slots and skips them if it fails, so a wrong TZ shows up
    // as one mismatch with 16200 seconds instead of many puzzling ones below.
    void initTestCase()
    {
        // Guards the premise of the local-time rows below.
        QCOMPARE(QDateTime(QDate(2024, 3, 1), QTime(12, 0)).offsetFromUtc(), 4 * 3600 + 1800);
    }

    // Text in, the value written back out ("" when the text must not parse).
    void parse_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("written");
        // The expected isUtc() mark. Rows that must not parse carry false as a filler, since
        // parse() returns before reading it.
        QTest::addColumn<bool>("utc");
        QTest::addRow("full local") << "2024-03-01T10:15:30.250"
                                    << "2024-03-01T10:15:30.250" << false;
        QTest::addRow("microseconds") << "2024-03-01T10:15:30.123456"
                                      << "2024-03-01T10:15:30.123456" << false;
        // The milliseconds are zero but the microseconds are not, so all six digits are written,
        // leading zeros included.
        QTest::addRow("one microsecond") << "2024-03-01T10:15:30.000001"
                                         << "2024-03-01T10:15:30.000001" << false;
        // Digits after the sixth are dropped, not rounded: .1234567891 would round to .123457.
        QTest::addRow("long fraction cut") << "2024-03-01T10:15:30.1234567891"
                                           << "2024-03-01T10:15:30.123456" << false;
        // A fraction is read by place value, so .5 is 500 ms and not 5 ms. At least three digits
        // are written.
        QTest::addRow("short fraction") << "2024-03-01T10:15:30.5"
                                        << "2024-03-01T10:15:30.500" << false;
        QTest::addRow("comma fraction") << "2024-03-01T10:15:30,5"
                                        << "2024-03-01T10:15:30.500" << false;
        QTest::addRow("no seconds") << "2024-03-01T10:15"
                                    << "2024-03-01T10:15:00.000" << false;
        QTest::addRow("blank separator") << "2024-03-01 10:15:30"
                                         << "2024-03-01T10:15:30.000" << false;
        QTest::addRow("date only") << "2024-03-01"
                                   << "2024-03-01T00:00:00.000" << false;
        QTest::addRow("leap day") << "2024-02-29T23:59:59.999"
                                  << "2024-02-29T23:59:59.999" << false;
        QTest::addRow("Z") << "2024-03-01T10:15:00Z"
                           << "2024-03-01T10:15:00.000Z" << true;
        // An offset is subtracted and the result marked UTC, even when it equals the local zone's
        // own: 10:15 - 04:30 = 05:45.
        QTest::addRow("offset +04:30") << "2024-03-01T10:15:00+04:30"
                                       << "2024-03-01T05:45:00.000Z" << true;
        // 00:15 - 04:30 falls at 19:45 on the day before, which in 2024 is 29 February.
        QTest::addRow("offset crosses midnight") << "2024-03-01T00:15:00+0430"
                                                 << "2024-02-29T19:45:00.000Z" << true;
        QTest::addRow("offset hours only") << "2024-03-01T10:15:00-05"
                                           << "2024-03-01T15:15:00.000Z" << true;
        QTest::addRow("backend form") << "2024-03-01 10:15:00.123456+00:00"
                                      << "2024-03-01T10:15:00.123456Z" << true;
        QTest::addRow("offset without seconds") << "2024-03-01T10:15+01:00"
                                                << "2024-03-01T09:15:00.000Z" << true;
        QTest::addRow("six-digit year") << "+012345-06-07T08:09:10Z"
                                        << "+012345-06-07T08:09:10.000Z" << true;
        // A fifth year digit is accepted without a sign, but the year is written back signed and
        // padded to six digits.
        QTest::addRow("five-digit year") << "10000-01-01T00:00:00Z"
                                         << "+010000-01-01T00:00:00.000Z" << true;
        QTest::addRow("negative year") << "-0001-12-31T00:00:00Z"
                                       << "-0001-12-31T00:00:00.000Z" << true;
        QTest::addRow("year zero") << "0000-01-01T00:00:00Z"
                                   << "0000-01-01T00:00:00.000Z" << true;
        // From here on, the empty second column marks text that must be refused.
        QTest::addRow("empty") << ""
                               << "" << false;
        QTest::addRow("words") << "yesterday"
                               << "" << false;
        QTest::addRow("slashes") << "2024/03/01"
                                 << "" << false;
        QTest::addRow("short month") << "2024-3-01"
                                     << "" << false;
        QTest::addRow("month 13") << "2024-13-01"
                                  << "" << false;
        // Digits in range are not enough: the day must exist in that month and year, and it must
        // not roll over into March.
        QTest::addRow("30 February") << "2024-02-30"
                                     << "" << false;
        QTest::addRow("29 February 2023") << "2023-02-29"
                                          << "" << false;
        QTest::addRow("hour 24") << "2024-03-01T24:00"
                                 << "" << false;
        QTest::addRow("hour only") << "2024-03-01T10"
                                   << "" << false;
        QTest::addRow("other separator") << "2024-03-01X10:15"
                                         << "" << false;
        QTest::addRow("empty fraction") << "2024-03-01T10:15:30."
                                        << "" << false;
        QTest::addRow("bare sign") << "2024-03-01T10:15:00+"
                                   << "" << false;
        QTest::addRow("trailing text") << "2024-03-01T10:15:00Z!"
                                       << "" << false;
        QTest::addRow("zone without time") << "2024-03-01Z"
                                           << "" << false;
        QTest::addRow("three-digit year") << "202-03-01"
                                          << "" << false;
    }
    void parse()
    {
        QFETCH(QString, text);
        QFETCH(QString, written);
        QFETCH(bool, utc);
        const std::optional<Timestamp> t = Timestamp::parse(text);
        // QCOMPARE leaves the function on a mismatch, so past this point a value exists exactly
        // when the row expects one.
        QCOMPARE(t.has_value(), !written.isEmpty());
        if (!t)
            return;
        QCOMPARE(t->toString(), written);
        QCOMPARE(t->isUtc(), utc);
        // This also feeds the parser the normalised spelling, such as +010000-01-01 for the row
        // that began as 10000-01-01.
        QCOMPARE(Timestamp::parse(written), t); // what is written reads back the same
    }

    void localAndUtcAreTheSameInstant_data()
    {
        QTest::addColumn<QString>("local");
        QTest::addColumn<QString>("utc");
        QTest::addRow("morning") << "2024-03-01T10:15:00.000"
                                 << "2024-03-01T05:45:00.000Z";
        // 02:00 - 04:30 is 21:30 on the previous day, and the single microsecond must survive the
        // conversion both ways.
        QTest::addRow("after midnight") << "2024-03-01T02:00:00.000001"
                                        << "2024-02-29T21:30:00.000001Z";
    }
    void localAndUtcAreTheSameInstant()
    {
        QFETCH(QString, local);
        QFETCH(QString, utc);
        const Timestamp l = *Timestamp::parse(local);
        const Timestamp u = *Timestamp::parse(utc);
        // Equality takes the local or UTC mark into account, so comparing instants needs
        // isAtSameMomentAs.
        QVERIFY(l.isAtSameMomentAs(u));
        QVERIFY(l != u); // same instant, different mark
        QCOMPARE(l.toUtc().toString(), utc);
        QCOMPARE(u.toLocal().toString(), local);
    }

    void writtenFromMicros_data()
    {
        QTest::addColumn<qint64>("micros");
        QTest::addColumn<QString>("written");
        QTest::addRow("epoch") << qint64(0) << "1970-01-01T00:00:00.000Z";
        QTest::addRow("milliseconds only") << qint64(1'234'000) << "1970-01-01T00:00:01.234Z";
        QTest::addRow("microseconds") << qint64(1'234'567) << "1970-01-01T00:00:01.234567Z";
        // Negative counts must round down to the earlier second: -1 is 23:59:59 plus 999999
        // microseconds, not a negative fraction of 00:00:00.
        QTest::addRow("before the epoch") << qint64(-1) << "1969-12-31T23:59:59.999999Z";
    }
    void writtenFromMicros()
    {
        QFETCH(qint64, micros);
        QFETCH(QString, written);
        QCOMPARE(Timestamp::fromMicrosSinceEpoch(micros, Timestamp::Zone::Utc).toString(), written);
    }

    void nowIsLocal()
    {
        const Timestamp now = Timestamp::now();
        QVERIFY(!now.isUtc());
        // The fraction has three digits when the clock lands on a whole millisecond and six
        // otherwise. A local value has no trailing Z.
        static const QRegularExpression form(
            QStringLiteral(R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}(\d{3})?$)"));
        QVERIFY2(form.match(now.toString()).hasMatch(), qPrintable(now.toString()));
        // The clock is read a second time here, so up to a minute of difference is allowed.
        QVERIFY(qAbs(now.toDateTime().msecsTo(QDateTime::currentDateTime())) < 60'000);
    }

    void daysAreWholeDays()
    {
        const Timestamp t = *Timestamp::parse(u"2024-03-01T10:15:00.000");
        QCOMPARE(t.addDays(7).toString(), "2024-03-08T10:15:00.000");
        QVERIFY(t.addDays(7).isAfter(t));
        // The LL suffix makes the product 64-bit: 604'800'000'000 does not fit in an int. Equal
        // wall times mean exactly 7 * 24 hours only because the zone's offset stays fixed.
        QCOMPARE(t.addDays(7).microsSinceEpoch() - t.microsSinceEpoch(), 7LL * 24 * 3600 * 1'000'000);
    }

    void dateTimeConversion()
    {
        const QDateTime local(QDate(2024, 3, 1), QTime(10, 15, 30, 250));
        QCOMPARE(Timestamp::fromDateTime(local).toString(), "2024-03-01T10:15:30.250");
        QCOMPARE(Timestamp::fromDateTime(local.toUTC()).toString(), "2024-03-01T05:45:30.250Z");
        // QDateTime holds milliseconds, so the last 999 microseconds are cut off and .250999
        // becomes .250, not .251.
        QCOMPARE(Timestamp::parse(u"2024-03-01T10:15:30.250999")->toDateTime(), local);
    }
};

// The class is declared in a .cpp file, so its moc output has to be included after it.
QTEST_MAIN(TimestampTest)
#include "tst_timestamp.moc"

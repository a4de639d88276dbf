// Local readings in a zone with daylight saving (runs with TZ=Europe/Berlin):
// the wall time of every instant agrees with Qt's own local time, across the
// changes and in whatever order instants of different seasons are read.

#include "data/Timestamp.h"

#include <QTest>
#include <QTimeZone>

using namespace trelvo;

namespace {

constexpr qint64 kMinute = 60'000'000;

qint64 instant(const QDateTime &utc)
{
    return utc.toMSecsSinceEpoch() * 1000;
}

QString wallOf(qint64 micros)
{
    const Timestamp::Fields f = Timestamp::fromMicrosSinceEpoch(micros).fields();
    return QStringLiteral("%1-%2-%3 %4:%5")
        .arg(f.year)
        .arg(f.month, 2, 10, QLatin1Char('0'))
        .arg(f.day, 2, 10, QLatin1Char('0'))
        .arg(f.hour, 2, 10, QLatin1Char('0'))
        .arg(f.minute, 2, 10, QLatin1Char('0'));
}

QString qtWallOf(qint64 micros)
{
    return QDateTime::fromMSecsSinceEpoch(micros / 1000, Qt::LocalTime)
        .toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}

} // namespace

class TimestampDstTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QCOMPARE(QDateTime(QDate(2024, 7, 1), QTime(12, 0)).offsetFromUtc(), 2 * 3600);
        QCOMPARE(QDateTime(QDate(2024, 1, 1), QTime(12, 0)).offsetFromUtc(), 3600);
    }

    // Every quarter hour of the days around both changes, read forwards.
    void wallTimeAcrossChanges_data()
    {
        QTest::addColumn<QDateTime>("from");
        QTest::addRow("spring 2024") << QDateTime(QDate(2024, 3, 30), QTime(0, 0), QTimeZone::utc());
        QTest::addRow("autumn 2024") << QDateTime(QDate(2024, 10, 26), QTime(0, 0), QTimeZone::utc());
        QTest::addRow("spring 1980") << QDateTime(QDate(1980, 4, 5), QTime(0, 0), QTimeZone::utc());
        QTest::addRow("autumn 2037") << QDateTime(QDate(2037, 10, 24), QTime(0, 0), QTimeZone::utc());
    }

    void wallTimeAcrossChanges()
    {
        QFETCH(QDateTime, from);
        for (qint64 t = instant(from), end = t + 3 * 24 * 60 * kMinute; t < end; t += 15 * kMinute)
            QCOMPARE(wallOf(t), qtWallOf(t));
    }

    // Summer, winter and a far year taken in turn, so remembered offsets are
    // replaced and reused.
    void wallTimeOfInterleavedSeasons()
    {
        const qint64 summer = instant(QDateTime(QDate(2024, 7, 1), QTime(10, 0), QTimeZone::utc()));
        const qint64 winter = instant(QDateTime(QDate(2024, 12, 1), QTime(10, 0), QTimeZone::utc()));
        const qint64 old = instant(QDateTime(QDate(1950, 6, 1), QTime(10, 0), QTimeZone::utc()));
        for (int i = 0; i < 30; ++i) {
            for (qint64 t : {summer + i * kMinute, winter - i * kMinute, old + i * 60 * kMinute})
                QCOMPARE(wallOf(t), qtWallOf(t));
        }
    }

    void localTextKeepsItsWallTime_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addRow("summer") << "2024-07-01T10:15:00.000";
        QTest::addRow("winter") << "2024-12-01T10:15:00.000";
        QTest::addRow("before the spring change") << "2024-03-31T01:59:00.000";
        QTest::addRow("after the spring change") << "2024-03-31T03:00:00.000";
        QTest::addRow("after the autumn change") << "2024-10-27T03:00:00.000";
    }

    void localTextKeepsItsWallTime()
    {
        QFETCH(QString, text);
        const std::optional<Timestamp> t = Timestamp::parse(text);
        QVERIFY(t);
        QCOMPARE(t->toString(), text);
        QCOMPARE(t->toDateTime(), QDateTime::fromString(text, Qt::ISODateWithMs));
    }
};

QTEST_MAIN(TimestampDstTest)
#include "tst_timestamp_dst.moc"

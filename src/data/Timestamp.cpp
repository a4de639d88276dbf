/*
 * Converts between calendar text, separate date and time fields, Qt date-times and a count of
 * microseconds since 1970 in UTC. Incoming fields first become a wall-clock count read as if it
 * were UTC, and a local time is then shifted by the zone's offset; fields() runs the same path
 * backwards, and toString() formats its result. The zone kept beside the count affects how an
 * instant is shown, not which instant it is. Local offsets come from a small cache held by each
 * thread.
 */
#include "data/Timestamp.h"

#include <QTimeZone>

#include <algorithm>
#include <array>
#include <chrono>
#include <limits>

namespace trelvo {

namespace {

constexpr qint64 kMicrosPerSecond = 1'000'000;
constexpr qint64 kMicrosPerDay = 86'400 * kMicrosPerSecond;
// The same range as other ISO-8601 tools use: +-100,000,000 days around 1970.
constexpr qint64 kMaxDays = 100'000'000;

// C++ division rounds toward zero, which would put instants just before 1970 on the wrong day.
// Rounding down makes microsecond -1 fall on day -1 instead of day 0.
qint64 floorDiv(qint64 a, qint64 b)
{
    qint64 q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

// Days since 1970-01-01 of a proleptic Gregorian date (year 0 exists).
qint64 daysFromCivil(qint64 y, int m, int d)
{
    // The year is counted from March, so January and February belong to the year before and a leap
    // day comes last. 1970-01-01 becomes year 1969, era 4, year 369 of the era and day 306 of the
    // year; that is 4 * 146097 + 135080 - 719468 = 0.
    y -= m <= 2;
    const qint64 era = floorDiv(y, 400);
    const qint64 yoe = y - era * 400;
    // Month 0 is March here, and (153 * month + 2) / 5 gives the days before it: 31 for April, 61
    // for May.
    const qint64 doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const qint64 doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

void civilFromDays(qint64 z, qint64 &y, int &m, int &d)
{
    z += 719468;
    const qint64 era = floorDiv(z, 146097);
    const qint64 doe = z - era * 146097;
    // Takes the leap days out before dividing by 365. The last term matters on the final day of an
    // era: 146096 would otherwise give year 400 instead of 399.
    const qint64 yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const qint64 doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const qint64 mp = (5 * doy + 2) / 153;
    d = int(doy - (153 * mp + 2) / 5 + 1);
    m = int(mp < 10 ? mp + 3 : mp - 9);
    y = yoe + era * 400 + (m <= 2);
}

bool isLeap(qint64 y)
{
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

int daysInMonth(qint64 y, int m)
{
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && isLeap(y) ? 29 : days[m - 1];
}

qint64 offsetFromCLibrary(qint64 ms)
{
    const QDateTime local = QDateTime::fromMSecsSinceEpoch(ms, Qt::LocalTime);
    return local.isValid() ? local.offsetFromUtc() : 0;
}

// The local zone's offset between two of its transitions. Asking the C library
// for every timestamp makes it stat the zone file each time, which was most of
// the cost of reading a page of rows; an offset only changes at a transition.
struct OffsetSpan
{
    qint64 fromMs = 0; // included
    qint64 toMs = 0;   // excluded
    qint64 offset = 0;
};

std::optional<OffsetSpan> spanAround(const QTimeZone &zone, qint64 ms)
{
    const QDateTime at = QDateTime::fromMSecsSinceEpoch(ms, QTimeZone::utc());
    // A side without a transition keeps its extreme value, so a zone with a fixed offset gets one
    // span covering all time.
    OffsetSpan span{std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max(), 0};
    // previousTransition() looks strictly before its argument; the added millisecond lets a
    // transition exactly at `ms` start the span.
    const QTimeZone::OffsetData previous = zone.previousTransition(at.addMSecs(1));
    if (previous.atUtc.isValid())
        span.fromMs = previous.atUtc.toMSecsSinceEpoch();
    const QTimeZone::OffsetData next = zone.nextTransition(at);
    if (next.atUtc.isValid())
        span.toMs = next.atUtc.toMSecsSinceEpoch();
    if (!(span.fromMs <= ms && ms < span.toMs))
        return std::nullopt;
    // Uses the same source as the uncached path, so a cached offset cannot disagree with a direct
    // lookup at this instant.
    span.offset = offsetFromCLibrary(ms);
    return span;
}

// The local zone's offset from UTC, in seconds, at an instant.
qint64 localOffsetSeconds(qint64 micros)
{
    const qint64 ms = floorDiv(micros, 1000);
    // Per thread: no locking, and the database worker keeps its own.
    thread_local const QTimeZone zone = QTimeZone::systemTimeZone();
    // Two spans let times on both sides of one clock change stay cached. A third span overwrites
    // the older slot in turn.
    thread_local std::array<OffsetSpan, 2> spans{};
    thread_local int filled = 0;
    thread_local int nextSlot = 0;
    for (int i = 0; i < filled; ++i) {
        if (spans[i].fromMs <= ms && ms < spans[i].toMs)
            return spans[i].offset;
    }
    if (!zone.isValid())
        return offsetFromCLibrary(ms);
    const std::optional<OffsetSpan> span = spanAround(zone, ms);
    if (!span)
        return offsetFromCLibrary(ms);
    spans[nextSlot] = *span;
    nextSlot = (nextSlot + 1) % int(spans.size());
    filled = std::min(filled + 1, int(spans.size()));
    return span->offset;
}

// Micros since the epoch of a wall-clock time read as if it were UTC.
qint64 wallMicros(const Timestamp::Fields &f)
{
    return daysFromCivil(f.year, f.month, f.day) * kMicrosPerDay +
           ((f.hour * 60LL + f.minute) * 60 + f.second) * kMicrosPerSecond + f.microsecond;
}

qint64 localWallToInstant(qint64 wall)
{
    // Guess with the offset at the wall time, then correct once with the offset
    // at the guessed instant (they differ only near a daylight-saving change).
    const qint64 first = localOffsetSeconds(wall);
    const qint64 guess = wall - first * kMicrosPerSecond;
    const qint64 second = localOffsetSeconds(guess);
    // Take a zone going from +1 h to +2 h at 01:00 UTC. The skipped wall time 02:30 first gets +2
    // h and a guess of 00:30 UTC, where +1 h holds; the result is 01:30 UTC, shown as 03:30.
    return second == first ? guess : wall - second * kMicrosPerSecond;
}

// Small cursor over the text being parsed.
class Scanner
{
public:
    explicit Scanner(QStringView text) : m_text(text) {}

    bool atEnd() const { return m_pos >= m_text.size(); }
    // The null character returned at the end is not a digit and equals no separator, so callers
    // can try take() without testing for the end.
    QChar peek() const { return atEnd() ? QChar() : m_text.at(m_pos); }
    bool take(QChar c)
    {
        if (peek() != c)
            return false;
        ++m_pos;
        return true;
    }
    // Exactly n digits.
    bool digits(int n, int &out)
    {
        qint64 value = 0;
        if (!digitRun(n, n, value))
            return false;
        out = int(value);
        return true;
    }
    // Between min and max digits; returns the count taken in `count`.
    bool digitRun(int min, int max, qint64 &out, int *count = nullptr)
    {
        int taken = 0;
        out = 0;
        // isDigit() also accepts digits of other scripts, for which subtracting '0' would give
        // nonsense; the limit of 128 keeps to ASCII. Digits read before a failure stay consumed,
        // so the caller has to give up.
        while (taken < max && !atEnd() && peek().isDigit() && peek().unicode() < 128) {
            out = out * 10 + (peek().unicode() - '0');
            ++m_pos;
            ++taken;
        }
        if (count)
            *count = taken;
        return taken >= min;
    }
    // All consecutive digits, returning their value scaled to microseconds.
    bool fraction(int &micros)
    {
        int taken = 0;
        micros = 0;
        while (!atEnd() && peek().isDigit() && peek().unicode() < 128) {
            // Digits past the sixth are consumed but cut off, not rounded: "1234567" gives 123456,
            // while "5" is scaled up to 500000 below.
            if (taken < 6)
                micros = micros * 10 + (peek().unicode() - '0');
            ++m_pos;
            ++taken;
        }
        for (int i = taken; i < 6; ++i)
            micros *= 10;
        return taken > 0;
    }

private:
    QStringView m_text;
    qsizetype m_pos = 0;
};

QString padded(qint64 value, int width)
{
    return QString::number(value).rightJustified(width, QLatin1Char('0'));
}

} // namespace

Timestamp Timestamp::now()
{
    using namespace std::chrono;
    const auto micros = duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
    return {qint64(micros), Zone::Local};
}

Timestamp Timestamp::fromMicrosSinceEpoch(qint64 micros, Zone zone)
{
    return {micros, zone};
}

Timestamp Timestamp::fromFields(const Fields &fields, Zone zone)
{
    // The fields are not range-checked; excess carries over, so 32 January becomes 1 February and
    // hour 25 becomes 01:00 the next day.
    const qint64 wall = wallMicros(fields);
    return {zone == Zone::Utc ? wall : localWallToInstant(wall), zone};
}

Timestamp Timestamp::fromDateTime(const QDateTime &dateTime)
{
    // A date-time with a fixed offset or a named zone keeps its instant but is marked Utc, as Zone
    // has no place for its offset.
    const Zone zone = dateTime.timeSpec() == Qt::LocalTime ? Zone::Local : Zone::Utc;
    return {dateTime.toMSecsSinceEpoch() * 1000, zone};
}

std::optional<Timestamp> Timestamp::parse(QStringView text)
{
    Scanner s(text);
    Fields f;

    const bool negative = s.take(QLatin1Char('-'));
    if (!negative)
        s.take(QLatin1Char('+'));
    qint64 year = 0;
    if (!s.digitRun(4, 6, year))
        return std::nullopt;
    f.year = negative ? -year : year;
    if (!s.take(QLatin1Char('-')) || !s.digits(2, f.month) || !s.take(QLatin1Char('-')) ||
        !s.digits(2, f.day))
        return std::nullopt;
    // The month has to be tested before the day, because daysInMonth() uses it as an array index.
    if (f.month < 1 || f.month > 12 || f.day < 1 || f.day > daysInMonth(f.year, f.month))
        return std::nullopt;

    std::optional<qint64> offsetMinutes;
    if (!s.atEnd()) {
        if (!s.take(QLatin1Char('T')) && !s.take(QLatin1Char(' ')))
            return std::nullopt;
        if (!s.digits(2, f.hour) || !s.take(QLatin1Char(':')) || !s.digits(2, f.minute))
            return std::nullopt;
        if (s.take(QLatin1Char(':'))) {
            if (!s.digits(2, f.second))
                return std::nullopt;
            if ((s.take(QLatin1Char('.')) || s.take(QLatin1Char(','))) && !s.fraction(f.microsecond))
                return std::nullopt;
        }
        if (f.hour > 23 || f.minute > 59 || f.second > 59)
            return std::nullopt;

        // One space may stand before the zone, as in "12:00:00 +02:00".
        s.take(QLatin1Char(' '));
        if (s.take(QLatin1Char('Z')) || s.take(QLatin1Char('z'))) {
            offsetMinutes = 0;
        } else if (s.peek() == QLatin1Char('+') || s.peek() == QLatin1Char('-')) {
            const int sign = s.take(QLatin1Char('-')) ? -1 : 1;
            s.take(QLatin1Char('+'));
            int hours = 0;
            int minutes = 0;
            if (!s.digits(2, hours))
                return std::nullopt;
            // Minutes are optional and so is their colon: "+05:30" and "+0530" both give 330,
            // "+05" gives 300.
            if (!s.atEnd()) {
                s.take(QLatin1Char(':'));
                if (!s.digits(2, minutes))
                    return std::nullopt;
            }
            if (minutes > 59)
                return std::nullopt;
            offsetMinutes = sign * (hours * 60 + minutes);
        }
        if (!s.atEnd())
            return std::nullopt;
    }

    // Must come before wallMicros(): 100,000,000 days are 8.64e18 microseconds, which fits in 64
    // bits (about 9.22e18), while a six-digit year could overflow.
    if (qAbs(daysFromCivil(f.year, f.month, f.day)) > kMaxDays)
        return std::nullopt;
    const qint64 wall = wallMicros(f);
    // 12:00 at +02:00 is stored as 10:00 UTC; the offset itself is not kept. Text without a zone,
    // including a bare date, is read as local time.
    if (offsetMinutes)
        return Timestamp(wall - *offsetMinutes * 60 * kMicrosPerSecond, Zone::Utc);
    return Timestamp(localWallToInstant(wall), Zone::Local);
}

Timestamp::Fields Timestamp::fields() const
{
    qint64 wall = m_micros;
    if (m_zone == Zone::Local)
        wall += localOffsetSeconds(m_micros) * kMicrosPerSecond;
    // Rounding down keeps `rest` between 0 and one day even before 1970, so the divisions below
    // never see a negative number. Microsecond -1 in UTC gives 1969-12-31 23:59:59.999999.
    const qint64 days = floorDiv(wall, kMicrosPerDay);
    qint64 rest = wall - days * kMicrosPerDay;
    Fields f;
    civilFromDays(days, f.year, f.month, f.day);
    f.microsecond = int(rest % kMicrosPerSecond);
    rest /= kMicrosPerSecond;
    f.second = int(rest % 60);
    f.minute = int(rest / 60 % 60);
    f.hour = int(rest / 3600);
    return f;
}

QString Timestamp::toString() const
{
    const Fields f = fields();
    QString text;
    text.reserve(32);
    // Years beyond four digits get a sign and six digits, so 10000 is written "+010000", a form
    // parse() reads back.
    if (f.year >= -9999 && f.year <= 9999)
        text += (f.year < 0 ? QStringLiteral("-") : QString()) + padded(qAbs(f.year), 4);
    else
        text += (f.year < 0 ? QLatin1Char('-') : QLatin1Char('+')) + padded(qAbs(f.year), 6);
    text += QLatin1Char('-') + padded(f.month, 2) + QLatin1Char('-') + padded(f.day, 2) + QLatin1Char('T') +
            padded(f.hour, 2) + QLatin1Char(':') + padded(f.minute, 2) + QLatin1Char(':') +
            padded(f.second, 2) + QLatin1Char('.') + padded(f.microsecond / 1000, 3);
    // The last three digits appear only when they are not all zero: 120000 microseconds print as
    // ".120", 120005 as ".120005".
    if (f.microsecond % 1000)
        text += padded(f.microsecond % 1000, 3);
    // Local times get no suffix, which is what makes parse() read them as local again.
    if (m_zone == Zone::Utc)
        text += QLatin1Char('Z');
    return text;
}

QDateTime Timestamp::toDateTime() const
{
    // QDateTime holds milliseconds, so finer digits are lost, rounding down before 1970 as well.
    return QDateTime::fromMSecsSinceEpoch(floorDiv(m_micros, 1000),
                                          m_zone == Zone::Utc ? Qt::UTC : Qt::LocalTime);
}

} // namespace trelvo

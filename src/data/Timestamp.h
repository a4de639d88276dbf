#pragma once

#include <QDateTime>
#include <QMetaType>
#include <QString>

#include <optional>

namespace trelvo {

// A point in time with microsecond resolution, marked as local time or UTC.
// This is the one place where timestamps are read from and written to text.
//
// Written form (toString): "YYYY-MM-DDTHH:MM:SS.mmm", then three more digits of
// microseconds only when they are not zero, then "Z" for a UTC value. Years
// outside -9999..9999 are written as a sign and six digits ("+012345").
//
// Read form (parse): a date "Y-MM-DD" (year: optional sign and 4 to 6 digits),
// optionally followed by "T" or a blank and "HH:MM", optionally ":SS" and a
// fraction of any length after "." or "," (digits past the sixth are dropped),
// optionally followed by "Z" or a numeric offset ("+04:30", "+0430", "+04").
// Text without a zone is local time; "Z" or an offset gives the UTC instant.
class Timestamp
{
public:
    enum class Zone
    {
        Local,
        Utc
    };

    // The broken-down date and time in the value's own zone.
    struct Fields
    {
        qint64 year = 1970;
        int month = 1;
        int day = 1;
        int hour = 0;
        int minute = 0;
        int second = 0;
        int microsecond = 0;
    };

    // 1970-01-01T00:00:00 UTC.
    constexpr Timestamp() = default;

    // Now, local time, with the clock's microseconds.
    static Timestamp now();
    static Timestamp fromMicrosSinceEpoch(qint64 micros, Zone zone = Zone::Local);
    // A wall-clock date and time in the given zone.
    static Timestamp fromFields(const Fields &fields, Zone zone = Zone::Local);
    // Keeps the milliseconds; UTC for a UTC or offset QDateTime, otherwise local.
    static Timestamp fromDateTime(const QDateTime &dateTime);
    // std::nullopt when the text is not an ISO-8601 timestamp of the form above.
    static std::optional<Timestamp> parse(QStringView text);

    QString toString() const;
    qint64 microsSinceEpoch() const { return m_micros; }
    bool isUtc() const { return m_zone == Zone::Utc; }
    Zone zone() const { return m_zone; }
    Fields fields() const;

    Timestamp toUtc() const { return {m_micros, Zone::Utc}; }
    Timestamp toLocal() const { return {m_micros, Zone::Local}; }
    // Millisecond precision; Qt::UTC or Qt::LocalTime after the mark.
    QDateTime toDateTime() const;

    Timestamp addMicros(qint64 micros) const { return {m_micros + micros, m_zone}; }
    // days x 24 hours, whatever daylight saving does in between.
    Timestamp addDays(qint64 days) const { return addMicros(days * 86'400'000'000LL); }

    bool isBefore(const Timestamp &other) const { return m_micros < other.m_micros; }
    bool isAfter(const Timestamp &other) const { return m_micros > other.m_micros; }
    bool isAtSameMomentAs(const Timestamp &other) const { return m_micros == other.m_micros; }

    // Same instant and same mark.
    friend bool operator==(const Timestamp &, const Timestamp &) = default;

private:
    constexpr Timestamp(qint64 micros, Zone zone) : m_micros(micros), m_zone(zone) {}

    qint64 m_micros = 0;
    Zone m_zone = Zone::Utc;
};

} // namespace trelvo

Q_DECLARE_METATYPE(trelvo::Timestamp)

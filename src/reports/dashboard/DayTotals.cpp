/*
 * Counts and sums rows per local day with one grouped statement. daysStatement() builds it so that
 * rows come back in buckets: a plain date, or the full text behind a "~" when its form does not
 * show the local day. readDays() runs it and localDay() turns the buckets into days. The widened
 * window can leave days outside the asked range in the map, which between() cuts off.
 */
#include "reports/dashboard/DayTotals.h"

#include "data/SqlConnection.h"
#include "data/Timestamp.h"

namespace trelvo::reports {

namespace {

// Days an offset can move a text's date away from its local date.
constexpr int kMarginDays = 2;

// The date of a text in the local form, or the text itself marked with "~".
QString bucketSql(const QString &column)
{
    // The first pattern fixes the 16 characters up to the minutes; the rest may hold digits, ":",
    // "." and "," alone. "2024-03-05T08:15:00" becomes "2024-03-05", while the Z in
    // "2024-03-05T08:15:00Z" sends the whole text back as "~2024-03-05T08:15:00Z".
    return QStringLiteral("CASE WHEN %1 GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9][T ][0-9][0-9]:[0-9][0-9]*'"
                          " AND substr(%1, 17) NOT GLOB '*[^0-9:.,]*'"
                          " THEN substr(%1, 1, 10) ELSE '~' || %1 END")
        .arg(column);
}

std::optional<QDate> localDay(const QString &bucket)
{
    if (bucket.startsWith(QLatin1Char('~'))) {
        const std::optional<Timestamp> when = Timestamp::parse(QStringView(bucket).mid(1));
        if (!when)
            return std::nullopt;
        const Timestamp::Fields f = when->toLocal().fields();
        if (f.year < 1 || f.year > 9999)
            return std::nullopt;
        return QDate(int(f.year), f.month, f.day);
    }
    const QDate day = QDate::fromString(bucket, QStringLiteral("yyyy-MM-dd"));
    // The SQL pattern checks digits, not the calendar: "2024-02-30T08:15" passes it and ends up
    // here.
    if (!day.isValid())
        return std::nullopt;
    return day;
}

} // namespace

DayTotal DayTotals::between(const QDate &from, const QDate &until) const
{
    DayTotal total;
    // lowerBound() finds the first day present at or after `from`, so days without rows need no
    // entry.
    for (auto it = days.lowerBound(from); it != days.end() && it.key() < until; ++it)
        total += it.value();
    return total;
}

DayTotal DayTotals::before(const QDate &until) const
{
    DayTotal total;
    for (auto it = days.begin(); it != days.end() && it.key() < until; ++it)
        total += it.value();
    return total;
}

QString dayText(const QDate &day)
{
    return day.toString(QStringLiteral("yyyy-MM-dd"));
}

std::pair<QString, QVariantList> daysStatement(const DayQuery &query, const QDate &from,
                                              const std::optional<QDate> &until)
{
    QString sql = QStringLiteral("SELECT %1 AS day, COUNT(*), TOTAL(%2) FROM %3 WHERE is_deleted = 0 AND %4 >= ?")
                      .arg(bucketSql(query.column), query.sum, query.table, query.column);
    // For 2024-03-01 the bound is "2024-02-28". The arguments must keep the order of the question
    // marks.
    QVariantList args{dayText(from.addDays(-kMarginDays))};
    if (until) {
        sql += QStringLiteral(" AND %1 < ?").arg(query.column);
        args << dayText(until->addDays(kMarginDays));
    }
    sql += QStringLiteral(" GROUP BY day");
    return {sql, args};
}

DayTotals readDays(SqlConnection &connection, const DayQuery &query, const QDate &from,
                   const std::optional<QDate> &until)
{
    return readDays(connection, daysStatement(query, from, until));
}

DayTotals readDays(SqlConnection &connection, const std::pair<QString, QVariantList> &statement)
{
    const auto &[sql, args] = statement;
    DayTotals totals;
    for (const Row &row : connection.rawQuery(sql, args)) {
        const DayTotal total{row.values().at(1).toLongLong(), row.values().at(2).toDouble()};
        // Added, not assigned, as several buckets can fall on one day: its plain date and the "~"
        // texts that resolve to it.
        if (const std::optional<QDate> day = localDay(row.values().at(0).toString()))
            totals.days[*day] += total;
        else
            totals.unreadable += total;
    }
    return totals;
}

} // namespace trelvo::reports

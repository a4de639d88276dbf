#pragma once

#include <QDate>
#include <QMap>
#include <QString>
#include <QVariantList>

#include <utility>

#include <optional>

namespace trelvo {
class SqlConnection;
}

namespace trelvo::reports {

struct DayTotal
{
    qint64 count = 0;
    double sum = 0;

    DayTotal &operator+=(const DayTotal &other)
    {
        count += other.count;
        sum += other.sum;
        return *this;
    }
};

// Live rows of one table counted (and a value summed) by the local calendar
// day of one of their timestamp columns.
struct DayTotals
{
    QMap<QDate, DayTotal> days;
    // Rows in the window whose time cannot be read: in no day.
    DayTotal unreadable;

    // The days from `from`, included, to `until`, excluded.
    DayTotal between(const QDate &from, const QDate &until) const;
    DayTotal before(const QDate &until) const;
};

// What to read: `column` is a timestamp column of `table`; `sum` an SQL
// expression summed per day ("0" for none). Program text, never outside input.
struct DayQuery
{
    QString table;
    QString column;
    QString sum = QStringLiteral("0");
};

// The days from `from` to `until` (excluded; none: no end) of the live rows.
//
// Timestamps are text. Text in the program's own local form
// ("2024-03-05T08:15:00.123") is grouped by its date straight in SQL, which
// keeps a year of payments one index walk; anything else (an offset or "Z",
// a date alone, a malformed text) comes back on its own and is read in C++,
// so an offset lands on its local day. The text window is widened by two days
// each side for those, and the index narrows the read to the window. Amounts
// stored as text count by their number (SQLite's TOTAL), NULL as nothing.
DayTotals readDays(SqlConnection &connection, const DayQuery &query, const QDate &from,
                   const std::optional<QDate> &until);

// The days of a statement daysStatement() built.
DayTotals readDays(SqlConnection &connection, const std::pair<QString, QVariantList> &statement);

// The statement readDays runs, with its arguments.
std::pair<QString, QVariantList> daysStatement(const DayQuery &query, const QDate &from,
                                              const std::optional<QDate> &until);

// The text bound of a day for comparisons with stored timestamps.
QString dayText(const QDate &day);

} // namespace trelvo::reports

#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QVariantList>

#include <utility>

namespace trelvo {
class SqlConnection;
}

namespace trelvo::reports {

using Statement = std::pair<QString, QVariantList>;

// A run of whole local days: from `from` (00:00), included, to `until`
// (00:00), excluded; an invalid `until` runs on without end.
struct Period
{
    QDate from;
    QDate until;
};

struct Totals
{
    qint64 count = 0;
    double sum = 0;
};

// What to read: `column` is a timestamp column of `table`; `sum` an SQL
// expression summed per period ("0" for none). Program text, never outside input.
struct PeriodQuery
{
    QString table;
    QString column;
    QString sum = QStringLiteral("0");
};

// Live rows of a table counted (and a value summed) per period of their
// local time.
//
// Timestamps are text. Each period is one range of the text between two day
// bounds ("2024-03-01" … "2024-04-01"), which the index on the column walks
// with nothing else to compute, so a year of payments costs one pass over
// its index entries. That is exact for text in the program's local form;
// the rare other rows (an offset, "Z", a date alone, a malformed text) come
// from their own small partial index and are moved to the period of their
// real local time, or out of every period when they cannot be read. Amounts
// stored as text count by their number (SQLite's TOTAL), NULL as nothing.
class PeriodTotals
{
public:
    PeriodTotals(PeriodQuery query, QList<Period> periods);

    // The range statements, one per period, then the statement for the
    // other rows.
    QList<Statement> statements() const;
    // Runs them: one Totals per period, in order.
    QList<Totals> read(SqlConnection &connection) const;

private:
    PeriodQuery m_query;
    QList<Period> m_periods;
};

// The text bound of a day for comparisons with stored timestamps.
QString dayText(const QDate &day);

} // namespace trelvo::reports

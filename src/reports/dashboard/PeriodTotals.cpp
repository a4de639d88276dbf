/*
 * Totals rows per period in two steps: plain text ranges first, then a correction for rows whose
 * text does not show their local day. statements() gives one range statement per period and puts
 * the one for the odd rows last; read() depends on that order. Each period is corrected on its
 * own, so periods may overlap, leave gaps or come in a different order.
 */
#include "reports/dashboard/PeriodTotals.h"

#include "data/SqlConnection.h"
#include "data/Timestamp.h"
#include "data/queries/QueryIndexes.h"

#include <algorithm>
#include <optional>

namespace trelvo::reports {

namespace {

// Days an offset can move a text's date away from its local date.
constexpr int kMarginDays = 2;

std::optional<QDate> localDay(const QString &text)
{
    const std::optional<Timestamp> when = Timestamp::parse(text);
    if (!when)
        return std::nullopt;
    const Timestamp::Fields f = when->toLocal().fields();
    if (f.year < 1 || f.year > 9999)
        return std::nullopt;
    return QDate(int(f.year), f.month, f.day);
}

// Whether SQLite's text comparison put `text` in the period (byte order of
// the UTF-8, as SQLite compares).
bool textWithin(const QByteArray &text, const Period &period)
{
    // This has to decide as the range statements do, or read() would take out a row that was not
    // counted. Day texts have a fixed width, so byte order is date order: "2024-03-31T23:30:00Z"
    // lies below "2024-04-01".
    if (text < dayText(period.from).toUtf8())
        return false;
    return !period.until.isValid() || text < dayText(period.until).toUtf8();
}

bool dayWithin(const QDate &day, const Period &period)
{
    return day >= period.from && (!period.until.isValid() || day < period.until);
}

} // namespace

QString dayText(const QDate &day)
{
    return day.toString(QStringLiteral("yyyy-MM-dd"));
}

PeriodTotals::PeriodTotals(PeriodQuery query, QList<Period> periods)
    : m_query(std::move(query)), m_periods(std::move(periods))
{
}

QList<Statement> PeriodTotals::statements() const
{
    QList<Statement> list;
    const QString head = QStringLiteral("SELECT COUNT(*), TOTAL(%1) FROM %2 WHERE is_deleted = 0 AND %3 >= ?")
                             .arg(m_query.sum, m_query.table, m_query.column);
    // The list of periods must not be empty, as first() needs an entry.
    QDate first = m_periods.first().from;
    QDate last = m_periods.first().until;
    bool open = false;
    for (const Period &p : m_periods) {
        if (p.until.isValid())
            list.append({head + QStringLiteral(" AND %1 < ?").arg(m_query.column),
                         {dayText(p.from), dayText(p.until)}});
        else
            list.append({head, {dayText(p.from)}});
        first = std::min(first, p.from);
        // One open period takes the upper bound off the odd rows' statement, and `last` then goes
        // unused.
        open = open || !p.until.isValid();
        if (p.until.isValid())
            last = std::max(last, p.until);
    }
    QString odd =
        QStringLiteral("SELECT %1, %2 FROM %3 WHERE is_deleted = 0 AND %4 AND %1 >= ?")
            .arg(m_query.column, m_query.sum, m_query.table, queries::oddTimeCondition(m_query.column));
    // Reaches two days beyond the periods, so that a row lying just outside by its text can still
    // be moved in.
    QVariantList args{dayText(first.addDays(-kMarginDays))};
    if (!open) {
        odd += QStringLiteral(" AND %1 < ?").arg(m_query.column);
        args << dayText(last.addDays(kMarginDays));
    }
    list.append({odd, args});
    return list;
}

QList<Totals> PeriodTotals::read(SqlConnection &connection) const
{
    const QList<Statement> all = statements();
    QList<Totals> totals;
    for (qsizetype i = 0; i < m_periods.size(); ++i) {
        const QList<Row> rows = connection.rawQuery(all.at(i).first, all.at(i).second);
        totals.append({rows.first().values().at(0).toLongLong(), rows.first().values().at(1).toDouble()});
    }
    // The other rows: out of the period their text fell in, into the one of
    // their local day.
    for (const Row &row : connection.rawQuery(all.last().first, all.last().second)) {
        const QVariant stored = row.values().at(0);
        const double value = row.values().at(1).toDouble();
        const QByteArray text = stored.toString().toUtf8();
        // A value that is not text gets no day, so the loop below neither takes it out nor adds
        // it.
        const std::optional<QDate> day =
            stored.typeId() == QMetaType::QString ? localDay(stored.toString()) : std::nullopt;
        // Two hours east of UTC, "2024-03-31T23:30:00Z" is 01:30 on 1 April: March loses one and
        // April gains one. When both tests pick the same period the two steps cancel out, and an
        // unreadable text is just taken out.
        for (qsizetype i = 0; i < m_periods.size(); ++i) {
            // Only text values took part in the text ranges.
            if (stored.typeId() == QMetaType::QString && textWithin(text, m_periods.at(i))) {
                totals[i].count -= 1;
                totals[i].sum -= value;
            }
            if (day && dayWithin(*day, m_periods.at(i))) {
                totals[i].count += 1;
                totals[i].sum += value;
            }
        }
    }
    return totals;
}

} // namespace trelvo::reports

/*
 * Reads attendance, payments and product sales for history views, newest first. For attendance,
 * attendanceCondition() turns a filter into SQL text and an argument list that page, count and
 * namedPage share, so a page and its total select the same rows. Further arguments such as limit
 * and offset may only be appended after that list. The static functions taking a connection do the
 * work directly; their coroutine counterparts run them on the database through small job
 * functions. Payments and sales use fixed SQL with at most one id as argument.
 */
#include "data/queries/HistoryQueries.h"

#include "data/queries/LiveCount.h"
#include "data/queries/QueryIndexes.h"

#include <algorithm>

namespace trelvo {

using namespace queries;

namespace {

const QString kAttendance = QStringLiteral("attendance");
// Days an offset can move a text's date away from its local date.
constexpr qint64 kOffsetMarginDays = 2;

// The condition and its arguments, appended in this order.
} // namespace

// The values must stand in the order of their "?". With a member, from and to, the list is:
// member, from minus 2 days, to plus 2 days, then from, to for the THEN branch and from, to again
// for the ELSE branch, seven in all.
std::pair<QString, QVariantList> attendanceCondition(const AttendanceFilter &filter)
{
    QString where = QStringLiteral("is_deleted = 0");
    QVariantList args;
    if (filter.memberId) {
        where += QStringLiteral(" AND member_id = ?");
        args << *filter.memberId;
    }
    // Each bound compares the stored text, which is the local time for nearly
    // every row, inside an index range widened by the farthest an offset can
    // move a day; the few rows stored with an offset or "Z" are compared by
    // their local time instead, so they land on the day they happened. One
    // CASE for all bounds: the test for such a row runs once per row.
    QStringList plain;
    // Filled in step with `plain` and `bounds`: entry n of each belongs to the same bound.
    QStringList local;
    QVariantList bounds;
    const auto bound = [&](const Timestamp &at, const char *op, qint64 widenDays) {
        where += QStringLiteral(" AND check_in %1 ?").arg(QLatin1String(op));
        // The widened value goes into args at once because its "?" was just added to `where`; the
        // exact value waits in `bounds` until the CASE is appended. A from of
        // 2024-06-10T00:00:00.000 gives the range bound 2024-06-08T00:00:00.000 when no clock
        // change lies between.
        args << at.addDays(widenDays).toString();
        plain << QStringLiteral("check_in %1 ?").arg(QLatin1String(op));
        local << QStringLiteral("local_time(check_in) %1 ?").arg(QLatin1String(op));
        bounds << at.toString();
    };
    if (filter.from)
        bound(*filter.from, ">=", -kOffsetMarginDays);
    if (filter.to)
        bound(*filter.to, "<=", kOffsetMarginDays);
    // `before` excludes its own instant, while `to` includes it; a filter may set both, and then
    // both apply.
    if (filter.before)
        bound(*filter.before, "<", kOffsetMarginDays);
    // Without a bound the joined lists would be empty and the CASE would not be valid SQL.
    if (!bounds.isEmpty()) {
        const QString all = QStringLiteral(" AND ");
        where +=
            QStringLiteral(" AND (CASE WHEN %1 THEN %2 ELSE %3 END)")
                .arg(queries::oddTimeCondition(QStringLiteral("check_in")), local.join(all), plain.join(all));
        // Twice, since both branches hold a placeholder for each bound, though only one branch is
        // evaluated per row.
        args << bounds << bounds;
    }
    return {where, args};
}

QCoro::Task<QList<Attendance>> AttendanceQueries::page(AttendanceFilter filter, int page, int pageSize) const
{
    auto [where, args] = attendanceCondition(filter);
    QueryOptions options;
    options.where = where;
    options.args = args;
    options.orderBy = QStringLiteral("check_in DESC");
    options.limit = pageSize;
    // Pages count from 1: page 3 of 50 rows starts at offset 100. The cast comes before the
    // product, so it is computed in 64 bits.
    options.offset = qint64(pageSize) * (page - 1);
    return queryRecords<Attendance>(*m_db, kAttendance, std::move(options));
}

namespace {

qint64 countJob(SqlConnection &c, const AttendanceFilter &filter)
{
    return AttendanceQueries::count(c, filter);
}

} // namespace

qint64 AttendanceQueries::count(SqlConnection &connection, const AttendanceFilter &filter)
{
    // A field added to AttendanceFilter must join this test as well; otherwise a filter with only
    // that field would get the count of all live rows.
    if (!filter.memberId && !filter.from && !filter.to && !filter.before)
        return liveRowCount(connection, kAttendance);
    auto [where, args] = attendanceCondition(filter);
    return countFrom(
        connection.rawQuery(QStringLiteral("SELECT COUNT(*) FROM attendance WHERE ") + where, args));
}

QCoro::Task<qint64> AttendanceQueries::count(AttendanceFilter filter) const
{
    // The filter is moved into the lambda, so the job does not depend on the caller's copy.
    return m_db->run([filter = std::move(filter)](SqlConnection &c) { return countJob(c, filter); });
}

QCoro::Task<QList<Attendance>> AttendanceQueries::ofMember(QString memberId) const
{
    QueryOptions options;
    options.where = QStringLiteral("member_id = ? AND is_deleted = 0");
    options.args = {std::move(memberId)};
    options.orderBy = QStringLiteral("check_in DESC");
    return queryRecords<Attendance>(*m_db, kAttendance, std::move(options));
}

// `condition` must use bare column names, as it sits in the inner query. The member's is_deleted
// test belongs in ON: in WHERE it would drop visits of deleted members, which now stay with a NULL
// name. The outer ORDER BY is needed because a join need not keep the subquery's order.
QString AttendanceQueries::namedPageSql(const QString &condition)
{
    // The page is cut first, so the names are looked up for its rows only,
    // whatever the offset.
    return QStringList{
        QStringLiteral("SELECT a.id, a.member_id, a.check_in, m.name AS member_name, m.photo_path"),
        QStringLiteral("FROM (SELECT id, member_id, check_in FROM attendance"),
        QStringLiteral("      WHERE ") + condition,
        QStringLiteral("      ORDER BY check_in DESC LIMIT ? OFFSET ?) a"),
        QStringLiteral("LEFT JOIN members m ON m.id = a.member_id AND m.is_deleted = 0"),
        QStringLiteral("ORDER BY a.check_in DESC"),
    }
        .join(QLatin1Char('\n'));
}

QList<Row> AttendanceQueries::namedPage(SqlConnection &connection, const AttendanceFilter &filter,
                                        qint64 limit, qint64 offset)
{
    auto [where, args] = attendanceCondition(filter);
    // Must come after the condition's own values, as LIMIT and OFFSET stand behind it in
    // namedPageSql.
    args << limit << offset;
    return connection.rawQuery(namedPageSql(where), args);
}

namespace {

QList<Row> namedPageJob(SqlConnection &c, const AttendanceFilter &filter, qint64 limit, qint64 offset)
{
    return AttendanceQueries::namedPage(c, filter, limit, offset);
}

} // namespace

QCoro::Task<QList<Row>> AttendanceQueries::namedPage(AttendanceFilter filter, int page, int pageSize) const
{
    // A page below 1 is read as page 1: page 0 gives offset 0, page 3 of 50 gives 100.
    const qint64 offset = qint64(pageSize) * (std::max(page, 1) - 1);
    return m_db->run([filter = std::move(filter), pageSize, offset](SqlConnection &c) {
        return namedPageJob(c, filter, pageSize, offset);
    });
}

QCoro::Task<QList<Payment>> PaymentQueries::all() const
{
    QueryOptions options;
    options.where = QStringLiteral("is_deleted = 0");
    options.orderBy = QStringLiteral("created_at DESC");
    options.limit = 1000;
    return queryRecords<Payment>(*m_db, QStringLiteral("payments"), std::move(options));
}

// The member is known only through the invoice, so a payment without a matching invoice is left
// out. The invoice's is_deleted is not tested: payments on a soft-deleted invoice are still
// listed.
QString PaymentQueries::ofMemberSql()
{
    return QStringList{
        QStringLiteral("SELECT p.*"),
        QStringLiteral("FROM payments p"),
        QStringLiteral("JOIN invoices i ON p.invoice_id = i.id"),
        QStringLiteral("WHERE i.member_id = ? AND p.is_deleted = 0"),
        QStringLiteral("ORDER BY p.created_at DESC"),
    }
        .join(QLatin1Char('\n'));
}

QCoro::Task<QList<Payment>> PaymentQueries::ofMember(QString memberId) const
{
    return selectRecords<Payment>(*m_db, ofMemberSql(), {std::move(memberId)});
}

// `'' ||` turns the quantity into text, so 3 becomes "3", and walk_in is 1 or 0. The INNER JOIN
// drops a sale whose product row is absent, but a soft-deleted product still matches. Only the
// oneProduct form has a placeholder, so callers pass one argument with true and none with false.
QString SaleQueries::historySql(bool oneProduct)
{
    return QStringList{
        QStringLiteral("SELECT"),
        QStringLiteral("ps.sold_at as created_at,"),
        QStringLiteral("ps.total as amount,"),
        QStringLiteral("'' || ps.quantity as description,"),
        QStringLiteral("m.name as member_name,"),
        QStringLiteral("ps.member_id IS NULL as walk_in"),
        QStringLiteral("FROM product_sales ps"),
        QStringLiteral("LEFT JOIN members m ON ps.member_id = m.id"),
        QStringLiteral("INNER JOIN inventory i ON ps.product_id = i.id"),
        // A walk-in has no member; a member's sale waits for the member's row.
        QStringLiteral("WHERE (ps.member_id IS NULL OR m.id IS NOT NULL)"),
        oneProduct ? QStringLiteral("AND ps.product_id = ? AND ps.is_deleted = 0")
                   : QStringLiteral("AND ps.is_deleted = 0"),
        QStringLiteral("ORDER BY ps.sold_at DESC"),
    }
        .join(QLatin1Char('\n'));
}

QCoro::Task<QList<Row>> SaleQueries::all() const
{
    return m_db->rawQuery(historySql(false));
}

QCoro::Task<QList<Row>> SaleQueries::ofProduct(QString productId) const
{
    return m_db->rawQuery(historySql(true), {std::move(productId)});
}

} // namespace trelvo

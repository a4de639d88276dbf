#include "reports/dashboard/DashboardSummary.h"

#include "data/queries/HistoryQueries.h"
#include "data/queries/PagedQuery.h"
#include "data/queries/SubscriptionQueries.h"
#include "reports/dashboard/DayTotals.h"

namespace trelvo {

using reports::DayQuery;
using reports::DayTotals;

double growthPercent(double previous, double current)
{
    if (previous != 0)
        return (current - previous) / previous * 100.0;
    return current > 0 ? 100.0 : 0.0;
}

namespace {

constexpr int kRecent = 10;

using Statement = std::pair<QString, QVariantList>;

QDate monthStart(int year, int month)
{
    return QDate(year, month, 1);
}

// The calendar around `now` and every statement of the summary.
struct Plan
{
    int year = 0;
    QDate today, thisMonth, lastMonth, yearStart;
    Statement membersTotal, membersOlder, membersJoined, subscriptions, checkIns, payments, sales;

    explicit Plan(const Timestamp &now)
    {
        const Timestamp::Fields f = now.toLocal().fields();
        year = int(f.year);
        today = QDate(year, f.month, f.day);
        thisMonth = monthStart(year, f.month);
        lastMonth = thisMonth.addMonths(-1);
        yearStart = monthStart(year, 1);
        const QDate nextYear = monthStart(year + 1, 1);
        const QDate moneyFrom = std::min(lastMonth, yearStart);

        membersTotal = {QStringLiteral("SELECT COUNT(*), TOTAL(status = 'active') FROM members WHERE is_deleted = 0"), {}};
        // Members from before the year's window are only counted; the year's
        // members by day.
        membersJoined = reports::daysStatement({QStringLiteral("members"), QStringLiteral("created_at")}, yearStart,
                                               std::nullopt);
        membersOlder = {QStringLiteral("SELECT COUNT(*) FROM members WHERE is_deleted = 0 AND (created_at IS NULL OR created_at < ?)"),
                        {membersJoined.second.first()}};
        subscriptions = reports::daysStatement({QStringLiteral("memberships"), QStringLiteral("created_at")}, lastMonth,
                                               thisMonth.addMonths(1));
        checkIns = reports::daysStatement({QStringLiteral("attendance"), QStringLiteral("check_in")}, today.addDays(-6),
                                          today.addDays(1));
        payments = reports::daysStatement(
            {QStringLiteral("payments"), QStringLiteral("created_at"), QStringLiteral("amount")}, moneyFrom, nextYear);
        sales = reports::daysStatement(
            {QStringLiteral("product_sales"), QStringLiteral("sold_at"), QStringLiteral("total")}, moneyFrom, nextYear);
    }
};

// This month's and last month's sums, and the year's months.
void money(const DayTotals &totals, const Plan &plan, double &current, double &growth, std::array<double, 12> &byMonth)
{
    current = totals.between(plan.thisMonth, plan.thisMonth.addMonths(1)).sum;
    const double last = totals.between(plan.lastMonth, plan.thisMonth).sum;
    growth = growthPercent(last, current);
    for (int m = 1; m <= 12; ++m)
        byMonth[m - 1] = totals.between(monthStart(plan.year, m), monthStart(plan.year, m).addMonths(1)).sum;
}

void countMembers(SqlConnection &c, const Plan &plan, DashboardSummary &s)
{
    const QList<Row> all = c.rawQuery(plan.membersTotal.first, plan.membersTotal.second);
    s.members = all.first().values().at(0).toLongLong();
    s.activeMembers = qint64(all.first().values().at(1).toDouble());
    const DayTotals joined = reports::readDays(c, plan.membersJoined);
    const qint64 older = queries::countFrom(c.rawQuery(plan.membersOlder.first, plan.membersOlder.second));
    const auto createdBefore = [&](const QDate &day) {
        return older + joined.unreadable.count + joined.before(day).count;
    };
    s.memberGrowth = growthPercent(double(createdBefore(plan.thisMonth)), double(s.members));
    for (int m = 1; m <= 12; ++m)
        s.membersByMonth[m - 1] = createdBefore(monthStart(plan.year, m).addMonths(1));
}

QList<RecentCheckIn> recent(SqlConnection &c)
{
    QList<RecentCheckIn> list;
    for (const Row &row : AttendanceQueries::namedPage(c, {}, kRecent, 0)) {
        RecentCheckIn item;
        item.id = row.value(u"id").toString();
        item.memberId = row.value(u"member_id").toString();
        if (!row.isNull(u"member_name"))
            item.memberName = row.value(u"member_name").toString();
        item.photoPath = row.value(u"photo_path").toString();
        item.checkInText = row.value(u"check_in").toString();
        if (const std::optional<Timestamp> when = Timestamp::parse(item.checkInText))
            item.checkIn = when->toLocal().toDateTime();
        list.append(item);
    }
    return list;
}

} // namespace

DashboardSummary DashboardQueries::summary(SqlConnection &c, const Timestamp &now)
{
    const Plan plan(now);
    DashboardSummary s;
    s.year = plan.year;
    s.today = plan.today;

    countMembers(c, plan, s);

    const DayTotals subscriptions = reports::readDays(c, plan.subscriptions);
    s.subscriptionGrowth = growthPercent(double(subscriptions.between(plan.lastMonth, plan.thisMonth).count),
                                         double(subscriptions.between(plan.thisMonth, plan.thisMonth.addMonths(1)).count));

    const DayTotals checkIns = reports::readDays(c, plan.checkIns);
    for (int n = 6; n >= 0; --n) {
        const QDate day = s.today.addDays(-n);
        s.checkInsByDay[6 - n] = checkIns.between(day, day.addDays(1)).count;
    }
    s.checkInsToday = s.checkInsByDay[6];
    s.checkInGrowth = growthPercent(double(s.checkInsByDay[5]), double(s.checkInsToday));

    money(reports::readDays(c, plan.payments), plan, s.revenueThisMonth, s.revenueGrowth, s.revenueByMonth);
    money(reports::readDays(c, plan.sales), plan, s.productSalesThisMonth, s.productSalesGrowth, s.productSalesByMonth);

    s.recentCheckIns = recent(c);
    s.expiringThisWeek = SubscriptionQueries::countExpiringSoon(c, now);
    return s;
}

QList<std::pair<QString, QVariantList>> DashboardQueries::statements(const Timestamp &now)
{
    const Plan plan(now);
    auto [recentWhere, recentArgs] = attendanceCondition({});
    recentArgs << qint64(kRecent) << qint64(0);
    return {plan.membersTotal, plan.membersJoined, plan.membersOlder, plan.subscriptions, plan.checkIns, plan.payments,
            plan.sales, {AttendanceQueries::namedPageSql(recentWhere), recentArgs},
            SubscriptionQueries::countExpiringSoonStatement(now)};
}

namespace {

DashboardSummary summaryJob(SqlConnection &c, const Timestamp &now)
{
    return DashboardQueries::summary(c, now);
}

} // namespace

QCoro::Task<DashboardSummary> DashboardQueries::summary(Timestamp now) const
{
    // One snapshot: a sync writing meanwhile cannot split the figures.
    return m_db->transaction([now](SqlConnection &c) { return summaryJob(c, now); }, TransactionMode::Deferred);
}

} // namespace trelvo

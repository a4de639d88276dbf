/*
 * Computes the dashboard's figures from the local database. Plan::of() turns one instant into
 * local calendar periods and the reads over them; the static summary() runs these on one
 * connection and picks the results by position, so the order of each period list is a contract
 * with the code that indexes it. statements() builds the same Plan and lists the SQL without
 * running it, and tables() names the tables DashboardState watches. The asynchronous summary()
 * runs the static one inside a transaction.
 */
#include "reports/dashboard/DashboardSummary.h"

#include "data/queries/HistoryQueries.h"
#include "data/queries/PagedQuery.h"
#include "data/queries/SubscriptionQueries.h"
#include "reports/dashboard/PeriodTotals.h"

namespace trelvo {

double growthPercent(double previous, double current)
{
    // From 40 to 50 gives 25, from 40 to 30 gives -25. A previous value of 0 has no ratio, so it
    // is kept away from the division.
    if (previous != 0)
        return (current - previous) / previous * 100.0;
    return current > 0 ? 100.0 : 0.0;
}

namespace {

constexpr int kRecent = 10;

using reports::Period;
using reports::PeriodQuery;
using reports::PeriodTotals;
using reports::Statement;
using reports::Totals;

QDate monthStart(int year, int month)
{
    return QDate(year, month, 1);
}

QList<Period> monthsOf(int year)
{
    QList<Period> months;
    // Neighbouring months share a bound, the end of one being the start of the next; December ends
    // on 1 January of the following year.
    for (int m = 1; m <= 12; ++m)
        months.append({monthStart(year, m), monthStart(year, m).addMonths(1)});
    return months;
}

// The calendar around `now` and every read of the summary.
struct Plan
{
    int year = 0;
    QDate today, thisMonth, lastMonth;
    Statement membersTotal;
    // The year's months and, in January, last December.
    QList<Period> moneyPeriods;
    // The year's months, then everything after the year.
    PeriodTotals membersJoined;
    PeriodTotals subscriptions;
    PeriodTotals checkIns;
    PeriodTotals payments;
    PeriodTotals sales;

    static Plan of(const Timestamp &now)
    {
        // The local fields decide the day and the month: 23:30 UTC on 31 January is already
        // February two hours further east.
        const Timestamp::Fields f = now.toLocal().fields();
        const int year = int(f.year);
        const QDate today(year, f.month, f.day);
        const QDate thisMonth = monthStart(year, f.month);
        const QDate lastMonth = thisMonth.addMonths(-1);
        QList<Period> money = monthsOf(year);
        // In January last month lies outside the year, so it goes in as a thirteenth period.
        // Placed behind the twelve, it leaves indexes 0 to 11 to the year's months.
        if (lastMonth.year() != year)
            money.append({lastMonth, thisMonth});
        QList<Period> joined = monthsOf(year);
        // The invalid end leaves this period open, so members dated after the year are counted in
        // it.
        joined.append({monthStart(year + 1, 1), QDate()});
        QList<Period> days;
        // Index 0 is six days ago and index 6 is today; summary() relies on this.
        for (int n = 6; n >= 0; --n)
            days.append({today.addDays(-n), today.addDays(-n + 1)});
        // Plan is an aggregate, so these values must follow the order in which its members are
        // declared.
        return Plan{
            year,
            today,
            thisMonth,
            lastMonth,
            {QStringLiteral("SELECT COUNT(*), TOTAL(status = 'active') FROM members WHERE is_deleted = 0"),
             {}},
            money,
            PeriodTotals({QStringLiteral("members"), QStringLiteral("created_at")}, joined),
            PeriodTotals({QStringLiteral("memberships"), QStringLiteral("created_at")},
                         {{lastMonth, thisMonth}, {thisMonth, thisMonth.addMonths(1)}}),
            PeriodTotals({QStringLiteral("attendance"), QStringLiteral("check_in")}, days),
            PeriodTotals({QStringLiteral("payments"), QStringLiteral("created_at"), QStringLiteral("amount")},
                         money),
            PeriodTotals(
                {QStringLiteral("product_sales"), QStringLiteral("sold_at"), QStringLiteral("total")}, money),
        };
    }

    // This month's and last month's sums, and the year's months.
    void money(const QList<Totals> &totals, double &current, double &growth,
               std::array<double, 12> &byMonth) const
    {
        double last = 0;
        // Matched by start date, because last month sits just before this month from February on,
        // but at index 12 in January.
        for (qsizetype i = 0; i < moneyPeriods.size(); ++i) {
            if (moneyPeriods.at(i).from == thisMonth)
                current = totals.at(i).sum;
            if (moneyPeriods.at(i).from == lastMonth)
                last = totals.at(i).sum;
        }
        growth = growthPercent(last, current);
        for (int m = 0; m < 12; ++m)
            byMonth[m] = totals.at(m).sum;
    }
};

void countMembers(SqlConnection &c, const Plan &plan, DashboardSummary &s)
{
    const QList<Row> all = c.rawQuery(plan.membersTotal.first, plan.membersTotal.second);
    s.members = all.first().values().at(0).toLongLong();
    s.activeMembers = qint64(all.first().values().at(1).toDouble());
    // Created before a month began: everyone but those who joined since. A
    // member whose time cannot be read is in no period, so counts as old.
    const QList<Totals> joined = plan.membersJoined.read(c);
    // With 100 members, 15 of them joined in March and 5 later, createdBefore(3) is 100 - 20 = 80
    // and createdBefore(4) is 95. Month 13 leaves out just the members in the open period.
    const auto createdBefore = [&](int month) { // 1 … 13 (next January)
        qint64 later = 0;
        for (qsizetype i = month - 1; i < joined.size(); ++i)
            later += joined.at(i).count;
        return s.members - later;
    };
    // Compares today's live members with those among them created before this month: 80 and 100
    // give 25. Members deleted since are in neither number.
    s.memberGrowth = growthPercent(double(createdBefore(plan.thisMonth.month())), double(s.members));
    for (int m = 1; m <= 12; ++m)
        s.membersByMonth[m - 1] = createdBefore(m + 1);
}

QList<RecentCheckIn> recent(SqlConnection &c)
{
    QList<RecentCheckIn> list;
    for (const Row &row : AttendanceQueries::namedPage(c, {}, kRecent, 0)) {
        RecentCheckIn item;
        item.id = row.value(u"id").toString();
        item.memberId = row.value(u"member_id").toString();
        // A null name stays an empty optional, which keeps it apart from a name stored as an empty
        // text.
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
    const Plan plan = Plan::of(now);
    DashboardSummary s;
    s.year = plan.year;
    s.today = plan.today;

    countMembers(c, plan, s);

    const QList<Totals> subscriptions = plan.subscriptions.read(c);
    // Index 0 is last month and index 1 this month, as Plan::of() lists them.
    s.subscriptionGrowth =
        growthPercent(double(subscriptions.at(0).count), double(subscriptions.at(1).count));

    const QList<Totals> checkIns = plan.checkIns.read(c);
    for (int i = 0; i < 7; ++i)
        s.checkInsByDay[i] = checkIns.at(i).count;
    s.checkInsToday = s.checkInsByDay[6];
    // Index 5 is yesterday, so the day so far is measured against a whole day.
    s.checkInGrowth = growthPercent(double(s.checkInsByDay[5]), double(s.checkInsToday));

    plan.money(plan.payments.read(c), s.revenueThisMonth, s.revenueGrowth, s.revenueByMonth);
    plan.money(plan.sales.read(c), s.productSalesThisMonth, s.productSalesGrowth, s.productSalesByMonth);

    s.recentCheckIns = recent(c);
    s.expiringThisWeek = SubscriptionQueries::countExpiringSoon(c, now);
    return s;
}

QList<std::pair<QString, QVariantList>> DashboardQueries::statements(const Timestamp &now)
{
    const Plan plan = Plan::of(now);
    auto [recentWhere, recentArgs] = attendanceCondition({});
    recentArgs << qint64(kRecent) << qint64(0);
    // Nothing ties this list to the calls in summary(): a read added there has to be added here as
    // well.
    QList<Statement> list{plan.membersTotal};
    for (const PeriodTotals *totals :
         {&plan.membersJoined, &plan.subscriptions, &plan.checkIns, &plan.payments, &plan.sales})
        list << totals->statements();
    list << Statement{AttendanceQueries::namedPageSql(recentWhere), recentArgs}
         << SubscriptionQueries::countExpiringSoonStatement(now);
    return list;
}

const QStringList &DashboardQueries::tables()
{
    // DashboardState::tablesChanged() ignores tables missing here, so a new read of another table
    // needs its name added, or its changes would leave old figures on screen.
    static const QStringList read{QStringLiteral("members"), QStringLiteral("memberships"),
                                  QStringLiteral("attendance"), QStringLiteral("payments"),
                                  QStringLiteral("product_sales")};
    return read;
}

namespace {

DashboardSummary summaryJob(SqlConnection &c, const Timestamp &now)
{
    return DashboardQueries::summary(c, now);
}

} // namespace

// Not a coroutine itself: it hands on the transaction's task. The job holds its own copy of `now`,
// as the parameter ends when this call returns.
QCoro::Task<DashboardSummary> DashboardQueries::summary(Timestamp now) const
{
    // One snapshot: a sync writing meanwhile cannot split the figures.
    return m_db->transaction([now](SqlConnection &c) { return summaryJob(c, now); },
                             TransactionMode::Deferred);
}

} // namespace trelvo

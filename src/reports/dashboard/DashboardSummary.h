#pragma once

#include "data/LocalDatabase.h"
#include "data/Timestamp.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

namespace trelvo {

// A recent check-in with its member, as the dashboard lists it.
struct RecentCheckIn
{
    QString id;
    QString memberId;
    std::optional<QString> memberName; // none: the member is deleted or absent
    QString photoPath;
    QString checkInText; // as stored
    QDateTime checkIn;   // local time; invalid when the text cannot be read
};

// Every figure of the dashboard, computed in one go.
struct DashboardSummary
{
    int year = 0; // the current calendar year
    QDate today;
    qint64 members = 0;       // live members
    qint64 activeMembers = 0; // ... whose status is "active"
    qint64 checkInsToday = 0;
    double revenueThisMonth = 0;
    double productSalesThisMonth = 0;
    std::array<double, 12> revenueByMonth{}; // January first
    std::array<double, 12> productSalesByMonth{};
    std::array<qint64, 7> checkInsByDay{};   // six days ago first, today last
    std::array<qint64, 12> membersByMonth{}; // created before each month's end
    QList<RecentCheckIn> recentCheckIns;     // newest first, up to 10
    double memberGrowth = 0;
    double subscriptionGrowth = 0;
    double revenueGrowth = 0;
    double productSalesGrowth = 0;
    double checkInGrowth = 0;
    qint64 expiringThisWeek = 0; // the subscriptions list "Expiring Soon"
};

// Change from `previous` to `current` in percent; from 0: 100 when it grew, else 0.
double growthPercent(double previous, double current);

// The dashboard's reads. Every count and sum covers every live row, in SQL;
// only the recent check-ins' members are read. A month runs from its first
// instant, included, to the next month's, excluded; a day likewise from
// 00:00 local time. A member whose created_at cannot be read counts as an
// old member; other rows with an unreadable time fall in no month or day.
class DashboardQueries
{
public:
    explicit DashboardQueries(LocalDatabase &db = LocalDatabase::instance()) : m_db(&db) {}

    // As of `now` (local time), in one read transaction.
    QCoro::Task<DashboardSummary> summary(Timestamp now = Timestamp::now()) const;
    static DashboardSummary summary(SqlConnection &connection, const Timestamp &now);
    // Every statement summary() runs, with its arguments (for benchmarks).
    static QList<std::pair<QString, QVariantList>> statements(const Timestamp &now);
    // The tables those statements read: a change elsewhere leaves the figures as they are.
    static const QStringList &tables();

private:
    LocalDatabase *m_db;
};

} // namespace trelvo

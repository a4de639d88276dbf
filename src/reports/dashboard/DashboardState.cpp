/*
 * Keeps one dashboard summary in memory and decides when to compute it again. ensureLoaded() and
 * refresh() start a visible run; a table change goes through tablesChanged() and a queued call to
 * reread(), which starts a quiet one. Both ways end in compute(), the one place that moves
 * m_value. It numbers the runs with m_generation so that just the newest may publish, while
 * m_computing and m_readAgain hold a reread back until the runs under way have ended.
 */
#include "reports/dashboard/DashboardState.h"

#include "app/AppStateContainer.h"
#include "common/AppError.h"
#include "data/DataChanges.h"

#include <algorithm>

namespace trelvo {

namespace {

template <typename T, size_t N> QVariantList listOf(const std::array<T, N> &values)
{
    // Counts become doubles like the amounts, so QML reads either array as plain numbers; whole
    // counts stay exact up to 2^53.
    QVariantList list;
    for (const T &v : values)
        list.append(QVariant::fromValue(double(v)));
    return list;
}

} // namespace

DashboardState::DashboardState(QObject *parent) : DashboardState(LocalDatabase::instance(), parent) {}

DashboardState::DashboardState(LocalDatabase &db, QObject *parent) : QObject(parent), m_queries(db)
{
    connect(&DataChanges::instance(), &DataChanges::changed, this,
            [this](const QString &table) { tablesChanged({table}); });
}

DashboardState *DashboardState::create(QQmlEngine *, QJSEngine *)
{
    auto *state = AppStateContainer::instance().holder<DashboardState>();
    // Without this the QML engine would take ownership of the singleton and delete it, though it
    // comes from AppStateContainer.
    QJSEngine::setObjectOwnership(state, QJSEngine::CppOwnership);
    return state;
}

void DashboardState::ensureLoaded()
{
    // compute() leaves None before it first suspends, as a QCoro task starts at once, so a second
    // call here starts nothing. A failed run does not go back to None either: refresh() or a table
    // change starts the next try.
    if (m_value == Value::None)
        refreshAsync();
}

void DashboardState::refresh()
{
    refreshAsync();
}

QCoro::Task<void> DashboardState::refreshAsync(Timestamp now)
{
    return compute(now, false);
}

void DashboardState::tablesChanged(const QStringList &tables)
{
    // Never shown: the first show reads everything anyway.
    if (m_value == Value::None || m_rereadQueued)
        return;
    const QStringList &read = DashboardQueries::tables();
    if (std::none_of(tables.begin(), tables.end(), [&read](const QString &t) { return read.contains(t); }))
        return;
    m_rereadQueued = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before the read, so that a change arriving from here on queues a new one.
            m_rereadQueued = false;
            reread();
        },
        Qt::QueuedConnection);
}

void DashboardState::reread()
{
    // The computation under way may have read before the change: one more follows it.
    if (m_computing > 0) {
        m_readAgain = true;
        return;
    }
    compute(Timestamp::now(), true);
}

QCoro::Task<void> DashboardState::compute(Timestamp now, bool quiet)
{
    const quint64 generation = ++m_generation;
    ++m_computing;
    // Just a loaded summary can stay on screen; a quiet run after a failure still shows Loading.
    if (!quiet || m_value != Value::Loaded) {
        m_value = Value::Loading;
        m_error.clear();
        emit changed();
    }
    std::optional<DashboardSummary> computed;
    QString error;
    try {
        auto task = m_queries.summary(now);
        computed = co_await std::move(task);
    } catch (const std::exception &e) {
        error = trelvo::errorText(e);
    }
    // Counted down for dropped runs too, or reread() would hold back for ever.
    --m_computing;
    // With runs 4 and 5 under way m_generation is 5, so run 4 publishes neither figures nor error,
    // whichever ends first.
    if (generation == m_generation) {
        if (computed) {
            m_summary = std::move(*computed);
            m_map = toMap(m_summary);
            m_value = Value::Loaded;
        } else {
            // m_summary and m_map keep the figures of the last run that succeeded.
            m_value = Value::Failed;
            m_error = error;
        }
        emit changed();
    }
    // The last run to end takes the flag, so several changes during the runs give one more read,
    // with a fresh time.
    if (m_computing == 0 && m_readAgain) {
        m_readAgain = false;
        compute(Timestamp::now(), true);
    }
}

QVariantMap DashboardState::toMap(const DashboardSummary &s)
{
    QVariantList days;
    // Oldest first, to line up with checkInsByDay. Noon exists on days when a clock change skips
    // midnight.
    for (int n = 6; n >= 0; --n)
        days.append(QDateTime(s.today.addDays(-n), QTime(12, 0)));
    QVariantList recent;
    for (const RecentCheckIn &r : s.recentCheckIns) {
        recent.append(QVariantMap{
            {QStringLiteral("id"), r.id},
            {QStringLiteral("member_id"), r.memberId},
            {QStringLiteral("name"), r.memberName.value_or(QString())},
            {QStringLiteral("known"), r.memberName.has_value()},
            {QStringLiteral("photo_path"), r.photoPath},
            {QStringLiteral("check_in"), r.checkIn},
            {QStringLiteral("check_in_text"), r.checkInText},
        });
    }
    return {
        {QStringLiteral("year"), s.year},
        {QStringLiteral("members"), s.members},
        {QStringLiteral("activeMembers"), s.activeMembers},
        {QStringLiteral("checkInsToday"), s.checkInsToday},
        {QStringLiteral("revenue"), s.revenueThisMonth},
        {QStringLiteral("productSales"), s.productSalesThisMonth},
        {QStringLiteral("expiringThisWeek"), s.expiringThisWeek},
        {QStringLiteral("memberGrowth"), s.memberGrowth},
        {QStringLiteral("subscriptionGrowth"), s.subscriptionGrowth},
        {QStringLiteral("revenueGrowth"), s.revenueGrowth},
        {QStringLiteral("productSalesGrowth"), s.productSalesGrowth},
        {QStringLiteral("checkInGrowth"), s.checkInGrowth},
        {QStringLiteral("revenueByMonth"), listOf(s.revenueByMonth)},
        {QStringLiteral("productSalesByMonth"), listOf(s.productSalesByMonth)},
        {QStringLiteral("membersByMonth"), listOf(s.membersByMonth)},
        {QStringLiteral("checkInsByDay"), listOf(s.checkInsByDay)},
        {QStringLiteral("days"), days},
        {QStringLiteral("recent"), recent},
    };
}

} // namespace trelvo

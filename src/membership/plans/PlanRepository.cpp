#include "membership/plans/PlanRepository.h"

#include "common/AppError.h"
#include "data/queries/PagedQuery.h"

namespace trelvo {

namespace {

const QString kPlans = QStringLiteral("plans");

// The delete's job, on the database worker. The guard is read inside the same
// transaction, so no subscription can become active between check and delete.
qint64 removePlan(TrackedTransaction &t, const QString &planId)
{
    const QList<Row> active = t.connection().rawQuery(
        QStringLiteral(
            "SELECT COUNT(*) FROM memberships WHERE plan_id = ? AND status = 'active' AND is_deleted = 0"),
        {planId});
    if (queries::countFrom(active) > 0)
        throw AppError(PlanRepository::activeMembershipsError());

    const qint64 changed = t.softDelete(kPlans, planId);
    const Row unlinked = {{QStringLiteral("membership_id"), QVariant()}};
    t.updateWhere(QStringLiteral("invoices"), unlinked,
                  QStringLiteral("membership_id IN (SELECT id FROM memberships WHERE plan_id = ?)"),
                  {planId});
    // Soft deleted, so the delete reaches the backend and the other PCs.
    t.softDeleteWhere(QStringLiteral("memberships"), QStringLiteral("plan_id = ?"), {planId});
    return changed;
}

} // namespace

PlanRepository::PlanRepository(LocalDatabase &db) : m_db(&db), m_queries(db), m_writes(db) {}

QCoro::Task<QList<Plan>> PlanRepository::listPlans(QString searchText) const
{
    return m_queries.list(std::move(searchText));
}

QCoro::Task<std::optional<Plan>> PlanRepository::findById(QString planId) const
{
    return m_queries.byId(std::move(planId));
}

QCoro::Task<qint64> PlanRepository::insert(Plan plan)
{
    return m_writes.insert(kPlans, plan);
}

QCoro::Task<qint64> PlanRepository::update(Plan plan)
{
    return m_writes.update(kPlans, plan);
}

QCoro::Task<qint64> PlanRepository::remove(QString planId)
{
    return m_writes.transaction(
        [planId = std::move(planId)](TrackedTransaction &t) { return removePlan(t, planId); });
}

} // namespace trelvo

#pragma once

#include "data/LocalDatabase.h"
#include "data/TrackedWrites.h"
#include "data/queries/CatalogQueries.h"
#include "data/records/Plan.h"

#include <QCoro/QCoroTask>

#include <optional>

namespace trelvo {

// Writes and lookups of `plans`. Every write follows the change-tracking rule,
// so it asks for a sync run by itself once committed.
class PlanRepository
{
public:
    explicit PlanRepository(LocalDatabase &db = LocalDatabase::instance());

    // Live plans, newest first, up to 1000; search over name and description.
    QCoro::Task<QList<Plan>> listPlans(QString searchText) const;
    // The live plan with this id, or none.
    QCoro::Task<std::optional<Plan>> findById(QString planId) const;

    // Writes the plan as a new row (replacing one with the same id); the rowid.
    QCoro::Task<qint64> insert(Plan plan);
    // Rewrites every column of the plan's row; the number of rows changed.
    QCoro::Task<qint64> update(Plan plan);
    // Refused while a subscription of the plan is "active" (whatever its end
    // date). Otherwise, in one transaction: the plan is soft-deleted, the
    // invoices of its subscriptions lose their link to them, and the
    // subscriptions are soft-deleted. The number of plans rows changed.
    QCoro::Task<qint64> remove(QString planId);

    static QString activeMembershipsError()
    {
        return QStringLiteral("Cannot delete plan with active memberships");
    }

private:
    LocalDatabase *m_db;
    PlanQueries m_queries;
    TrackedWrites m_writes;
};

} // namespace trelvo

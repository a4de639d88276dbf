#pragma once

#include "data/LocalDatabase.h"
#include "data/TrackedWrites.h"
#include "data/queries/CatalogQueries.h"
#include "data/records/StaffMember.h"

#include <QCoro/QCoroTask>

namespace trelvo {

// Writes of `staff`, each in its own transaction; the sync service hears of
// each through DataChanges once it committed.
class StaffRepository
{
public:
    explicit StaffRepository(LocalDatabase &db = LocalDatabase::instance()) : m_writes(db), m_queries(db) {}

    static QString notFoundError() { return QStringLiteral("Staff member not found"); }

    QCoro::Task<QList<StaffMember>> list(QString searchText) const
    {
        return m_queries.list(std::move(searchText));
    }
    // user_id: the signed-in user's id, "" when nobody is signed in. Replaces
    // a row with the same id. Returns the rowid.
    QCoro::Task<qint64> insert(StaffMember staff);
    // Rewrites the twelve columns of a live row. A row that is gone or was
    // deleted meanwhile (on another PC) is not brought back: notFoundError().
    QCoro::Task<qint64> update(StaffMember staff);
    // Soft delete; notFoundError() when there is no live row with this id.
    QCoro::Task<qint64> remove(QString staffId);

private:
    TrackedWrites m_writes;
    StaffQueries m_queries;
};

} // namespace trelvo

#pragma once

#include "data/LocalDatabase.h"
#include "data/queries/CatalogQueries.h"
#include "data/records/Equipment.h"

#include <QCoro/QCoroTask>

#include <optional>

namespace trelvo {

// Writes of `equipment` under the tracking rule; each committed write asks
// the sync service for a run (through DataChanges) without waiting for it.
class EquipmentRepository
{
public:
    explicit EquipmentRepository(LocalDatabase &db = LocalDatabase::instance()) : m_db(&db), m_queries(db) {}

    // What an edit of an item that is no longer there reports.
    static QString notFoundError() { return QStringLiteral("This equipment no longer exists."); }

    // All fifteen columns, owned by the signed-in user; replaces a row with
    // the same id. Returns the rowid.
    QCoro::Task<qint64> insert(Equipment equipment) const;
    // All fifteen columns of the live row with this id. Returns the rows
    // changed: 0 when the row is gone or deleted (by another PC, say), so a
    // deleted item is never written to again.
    QCoro::Task<qint64> update(Equipment equipment) const;
    // Soft delete. Returns the rows changed.
    QCoro::Task<qint64> remove(QString equipmentId) const;

    // The live row with this id, if any.
    QCoro::Task<std::optional<Equipment>> find(QString equipmentId) const;

    const EquipmentQueries &queries() const { return m_queries; }

private:
    LocalDatabase *m_db;
    EquipmentQueries m_queries;
};

} // namespace trelvo

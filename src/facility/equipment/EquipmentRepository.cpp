/*
 * Writes equipment through the tracked-write layer and reads single items back. Updates and
 * lookups share one condition, the id plus is_deleted = 0, so a soft-deleted row counts as absent
 * for both.
 */
#include "facility/equipment/EquipmentRepository.h"

#include "data/TrackedWrites.h"
#include "data/queries/PagedQuery.h"

namespace trelvo {

namespace {

const QString kEquipment = QStringLiteral("equipment");

qint64 updateLive(TrackedTransaction &t, const Equipment &equipment)
{
    // The condition sits in the UPDATE itself, so no separate check is needed first and a row
    // deleted in the meantime simply gives 0.
    return t.updateWhere(kEquipment, equipment.toRow(), QStringLiteral("id = ? AND is_deleted = 0"),
                         {equipment.id});
}

} // namespace

// Plain functions returning the task: no lambda inside a co_await (GCC 12).
QCoro::Task<qint64> EquipmentRepository::insert(Equipment equipment) const
{
    return TrackedWrites(*m_db).insert(kEquipment, equipment.toRow());
}

QCoro::Task<qint64> EquipmentRepository::update(Equipment equipment) const
{
    // The job owns its copy: this is a plain function, so its parameter is gone on return while
    // the transaction may still be pending.
    auto job = [equipment = std::move(equipment)](TrackedTransaction &t) { return updateLive(t, equipment); };
    return TrackedWrites(*m_db).transaction(std::move(job));
}

QCoro::Task<qint64> EquipmentRepository::remove(QString equipmentId) const
{
    return TrackedWrites(*m_db).softDelete(kEquipment, std::move(equipmentId));
}

QCoro::Task<std::optional<Equipment>> EquipmentRepository::find(QString equipmentId) const
{
    QueryOptions options;
    options.where = QStringLiteral("id = ? AND is_deleted = 0");
    options.args = {std::move(equipmentId)};
    return queries::queryFirst<Equipment>(*m_db, kEquipment, std::move(options));
}

} // namespace trelvo

/*
 * Runs each staff write as a job in a transaction. Update and delete first require a live row in
 * that same transaction, so a member deleted in the meantime gives an error instead of a silent
 * change.
 */
#include "facility/staff/StaffRepository.h"

#include "common/AppError.h"
#include "data/SqlConnection.h"

namespace trelvo {

namespace {

const QString kStaff = QStringLiteral("staff");

// Throws instead of returning a flag, so that the job ends before its write.
void requireLive(TrackedTransaction &t, const QString &staffId)
{
    const QList<Row> rows = t.connection().rawQuery(
        QStringLiteral("SELECT 1 FROM staff WHERE id = ? AND is_deleted = 0 LIMIT 1"), {staffId});
    if (rows.isEmpty())
        throw AppError(StaffRepository::notFoundError());
}

} // namespace

QCoro::Task<qint64> StaffRepository::insert(StaffMember staff)
{
    auto job = [staff = std::move(staff)](TrackedTransaction &t) mutable {
        // The owner is known only inside the transaction, so the job changes its own copy, which
        // is why it is mutable.
        staff.user_id = t.stamp().user_id.value_or(QString());
        staff.is_deleted = 0;
        return t.insert(kStaff, staff.toRow(), Owner::FromRow);
    };
    return m_writes.transaction(std::move(job));
}

QCoro::Task<qint64> StaffRepository::update(StaffMember staff)
{
    auto job = [staff = std::move(staff)](TrackedTransaction &t) mutable {
        requireLive(t, staff.id);
        // Whatever flag the caller's record carries, an update never deletes the row.
        staff.is_deleted = 0;
        return t.update(kStaff, staff.toRow());
    };
    return m_writes.transaction(std::move(job));
}

QCoro::Task<qint64> StaffRepository::remove(QString staffId)
{
    auto job = [staffId = std::move(staffId)](TrackedTransaction &t) {
        requireLive(t, staffId);
        return t.softDelete(kStaff, staffId);
    };
    return m_writes.transaction(std::move(job));
}

} // namespace trelvo

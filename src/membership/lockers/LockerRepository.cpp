/*
 * Writes lockers through tracked transactions and keeps live names distinct per owner. For an
 * insert or update, the job run by TrackedWrites trims the name, settles the owner, looks for a
 * namesake on the transaction's own connection and then writes through guardedWrite(). Both kinds
 * of name collision end in the same AppError. Removal is a plain soft delete with no check of its
 * own.
 */
#include "membership/lockers/LockerRepository.h"

#include "common/AppError.h"
#include "data/SqlConnection.h"
#include "data/TrackedWrites.h"

#include <sqlite3.h>

namespace trelvo {

namespace {

const QString kLockers = QStringLiteral("lockers");

void checkName(SqlConnection &c, const QString &userId, const QString &name,
               const std::optional<QString> &excludedId)
{
    // An empty name skips the lookup, so this check does not refuse it.
    if (!name.isEmpty() && LockerRepository::sameName(c, userId, name, excludedId))
        throw AppError(LockerRepository::duplicateNameError());
}

// The unique index has the last word: its refusal reads like the name check's.
template <typename F> qint64 guardedWrite(F write)
{
    try {
        return write();
    } catch (const DatabaseError &e) {
        // Only the unique-index code is translated; other database errors, such as a NOT NULL
        // refusal, pass on unchanged.
        if (e.code() == SQLITE_CONSTRAINT_UNIQUE)
            throw AppError(LockerRepository::duplicateNameError());
        throw;
    }
}

qint64 insertLocker(TrackedTransaction &t, Locker locker)
{
    const std::optional<QString> &userId = t.stamp().user_id;
    // The owner must be known before the name check, which compares names per owner.
    if (!userId || userId->isEmpty())
        throw AppError(LockerRepository::noUserError());
    locker.user_id = *userId;
    locker.name = locker.name.trimmed();
    checkName(t.connection(), *userId, locker.name, std::nullopt);
    return guardedWrite([&] { return t.insert(kLockers, locker.toRow()); });
}

// Gives nothing both when no row has this id and when its owner is NULL. Soft-deleted rows are
// read too.
std::optional<QString> storedOwner(SqlConnection &c, const QString &lockerId)
{
    QueryOptions options;
    options.columns = {QStringLiteral("user_id")};
    options.where = QStringLiteral("id = ?");
    options.args = {lockerId};
    options.limit = 1;
    const QList<Row> rows = c.query(kLockers, options);
    if (rows.isEmpty() || rows.first().isNull(u"user_id"))
        return std::nullopt;
    return rows.first().value(u"user_id").toString();
}

qint64 updateLocker(TrackedTransaction &t, Locker locker)
{
    locker.name = locker.name.trimmed();
    // Only an absent owner falls through to the next source; an empty one stops the search and is
    // refused below.
    std::optional<QString> userId = locker.user_id;
    if (!userId)
        userId = storedOwner(t.connection(), locker.id);
    if (!userId)
        userId = t.stamp().user_id;
    if (!userId || userId->isEmpty())
        throw AppError(LockerRepository::noUserError());
    locker.user_id = *userId;
    checkName(t.connection(), *userId, locker.name, locker.id);
    return guardedWrite([&] { return t.update(kLockers, locker.toRow()); });
}

} // namespace

std::optional<QString> LockerRepository::sameName(SqlConnection &c, const QString &userId,
                                                  const QString &trimmedName,
                                                  const std::optional<QString> &excludedId)
{
    // A stored " A12 " matches the argument "a12"; the argument itself must arrive trimmed.
    QString sql = QStringLiteral(
        "SELECT id FROM lockers WHERE user_id = ? AND is_deleted = 0 AND lower(trim(name)) = lower(?)");
    QVariantList args{userId, trimmedName};
    // Without this, a locker saved under its unchanged name would collide with itself.
    if (excludedId) {
        sql += QStringLiteral(" AND id != ?");
        args << *excludedId;
    }
    sql += QStringLiteral(" LIMIT 1");
    const QList<Row> rows = c.rawQuery(sql, args);
    if (rows.isEmpty())
        return std::nullopt;
    return rows.first().value(u"id").toString();
}

QCoro::Task<qint64> LockerRepository::insert(Locker locker) const
{
    // The job owns its locker, so it does not depend on this function's parameter staying alive.
    auto job = [locker = std::move(locker)](TrackedTransaction &t) { return insertLocker(t, locker); };
    return TrackedWrites(*m_db).transaction(std::move(job));
}

QCoro::Task<qint64> LockerRepository::update(Locker locker) const
{
    auto job = [locker = std::move(locker)](TrackedTransaction &t) { return updateLocker(t, locker); };
    return TrackedWrites(*m_db).transaction(std::move(job));
}

QCoro::Task<qint64> LockerRepository::remove(QString lockerId) const
{
    return TrackedWrites(*m_db).softDelete(kLockers, std::move(lockerId));
}

} // namespace trelvo

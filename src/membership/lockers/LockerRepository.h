#pragma once

#include "data/LocalDatabase.h"
#include "data/queries/CatalogQueries.h"
#include "data/records/Locker.h"

#include <QCoro/QCoroTask>

#include <optional>

namespace trelvo {

class SqlConnection;

// Writes of `lockers`. Names are unique per owner among lockers that are not
// deleted, compared after trimming and ignoring letter case: each write checks
// the name first, inside the same transaction as the write, and a collision
// the unique index still finds (a name synchronised in meanwhile) gives the
// same error.
class LockerRepository
{
public:
    explicit LockerRepository(LocalDatabase &db = LocalDatabase::instance()) : m_db(&db), m_queries(db) {}

    static QString duplicateNameError() { return QStringLiteral("Locker name already exists."); }
    static QString noUserError() { return QStringLiteral("User not found"); }

    // The signed-in user owns the new locker (none: noUserError()); the name
    // is trimmed and checked. Returns the rowid.
    QCoro::Task<qint64> insert(Locker locker) const;
    // Owner: the record's, else the stored row's, else the signed-in user's
    // (none: noUserError()); the trimmed name is checked against the other
    // lockers. Returns the rows changed.
    QCoro::Task<qint64> update(Locker locker) const;
    // Soft delete; an occupied locker keeps its member_id.
    QCoro::Task<qint64> remove(QString lockerId) const;

    // The id of another live locker of `userId` with this name, if any.
    static std::optional<QString> sameName(SqlConnection &c, const QString &userId,
                                           const QString &trimmedName,
                                           const std::optional<QString> &excludedId);

    const LockerQueries &queries() const { return m_queries; }

private:
    LocalDatabase *m_db;
    LockerQueries m_queries;
};

} // namespace trelvo

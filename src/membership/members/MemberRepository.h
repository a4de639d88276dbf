#pragma once

#include "data/LocalDatabase.h"
#include "data/queries/MemberQueries.h"
#include "data/records/Member.h"

#include <QCoro/QCoroTask>

#include <optional>

namespace trelvo {

// Writes and lookups of `members`. Every write follows the change-tracking
// rule, so it asks for a sync run by itself once committed.
class MemberRepository
{
public:
    explicit MemberRepository(LocalDatabase &db = LocalDatabase::instance()) : m_db(&db), m_queries(db) {}

    // The refusal of remove() while the member holds an "active" subscription.
    static QString activeMembershipError()
    {
        return QStringLiteral("Cannot delete member with active membership");
    }

    // Writes a new member (a row with the same id is replaced whole); returns the rowid.
    QCoro::Task<qint64> insert(Member member) const;
    // Rewrites every mapped column of the member's row; returns the rows changed.
    QCoro::Task<qint64> update(Member member) const;
    // Refused with activeMembershipError() while a subscription of the member
    // has status "active" (whatever its end date). Otherwise, in one
    // transaction: the member is soft-deleted, its invoices lose their
    // subscription link, its subscriptions and check-ins are soft-deleted,
    // and its lockers and product sales lose the member. Returns the members
    // rows changed.
    QCoro::Task<qint64> remove(QString memberId) const;
    // The live member with this id, or none.
    QCoro::Task<std::optional<Member>> findById(QString memberId) const;

    // The members page (with plan names) and its count.
    const MemberQueries &queries() const { return m_queries; }

private:
    LocalDatabase *m_db;
    MemberQueries m_queries;
};

} // namespace trelvo

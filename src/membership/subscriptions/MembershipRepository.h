#pragma once

#include "data/LocalDatabase.h"
#include "data/TrackedWrites.h"
#include "data/records/Membership.h"

#include <QCoro/QCoroTask>

namespace trelvo {

// Writes of `memberships` (members' subscriptions) with the paid invoice and
// completed payment that a creation and a renewal add. Every write follows the
// change-tracking rule, so it asks for a sync run by itself once committed.
//
// A creation or renewal is one transaction: the subscription row and its
// invoice and payment are all written or none is, so no subscription is ever
// left without the payment record of its operation.
class MembershipRepository
{
public:
    explicit MembershipRepository(LocalDatabase &db = LocalDatabase::instance());

    // Inserts the subscription and, when it has a member, an invoice ("paid",
    // "cash", the description and amount) and its payment ("completed",
    // "cash"). Returns the subscription's rowid.
    QCoro::Task<qint64> create(Membership subscription, QString description, double amount);
    // The invoice and payment alone, as a creation writes them.
    QCoro::Task<void> writePaymentRecord(Membership subscription, QString description, double amount);
    // Rewrites every column of the subscription; the number of rows changed.
    QCoro::Task<qint64> updateStatus(Membership subscription);
    // The same update plus, when it has a member, the payment record.
    QCoro::Task<qint64> renew(Membership subscription, QString description, double amount);
    // Soft-deletes the subscription, refused while it is "active" with an end
    // date still ahead. The number of rows changed.
    QCoro::Task<qint64> remove(QString subscriptionId);

    static QString activeMembershipError() { return QStringLiteral("Cannot delete active membership"); }

private:
    TrackedWrites m_writes;
};

} // namespace trelvo

/*
 * Writes subscriptions together with their bookkeeping, each operation in a single tracked
 * transaction. create and renew store the subscription row first and then call addPaymentRecord,
 * which adds an invoice that points at the subscription and a payment that points at the invoice.
 * A delete first checks the stored row and throws when it must be refused. Callers pass complete
 * records, because an update replaces the entire row.
 */
#include "membership/subscriptions/MembershipRepository.h"

#include "common/AppError.h"
#include "data/Uuid.h"
#include "data/records/Invoice.h"
#include "data/records/Payment.h"

namespace trelvo {

namespace {

const QString kMemberships = QStringLiteral("memberships");

// The invoice and payment of one creation or renewal, inside the caller's
// transaction; nothing for a subscription without a member.
void addPaymentRecord(TrackedTransaction &t, const Membership &subscription, const QString &description,
                      double amount)
{
    // Returning here does not undo the subscription row written earlier in the transaction.
    if (!subscription.member_id)
        return;
    // One time for both rows, taken from the transaction's stamp, so that invoice and payment
    // carry the same created_at.
    const QString now = t.stamp().updated_at;

    Invoice invoice;
    invoice.id = newId();
    invoice.member_id = subscription.member_id;
    invoice.membership_id = subscription.id;
    invoice.amount = amount;
    invoice.status = QStringLiteral("paid");
    invoice.payment_method = QStringLiteral("cash");
    invoice.description = description;
    invoice.created_at = now;
    t.insert(QStringLiteral("invoices"), invoice.toRow());

    Payment payment;
    payment.id = newId();
    payment.invoice_id = invoice.id;
    payment.amount = amount;
    payment.transaction_id = newId();
    payment.provider = QStringLiteral("cash");
    payment.status = QStringLiteral("completed");
    payment.created_at = now;
    t.insert(QStringLiteral("payments"), payment.toRow());
}

qint64 removeSubscription(TrackedTransaction &t, const QString &id)
{
    // Read inside the transaction so the decision rests on the stored row, not on what a screen
    // had loaded.
    const QList<Row> rows = t.connection().rawQuery(
        QStringLiteral("SELECT status, end_date FROM memberships WHERE id = ? LIMIT 1"), {id});
    if (!rows.isEmpty()) {
        const Row &row = rows.first();
        const std::optional<Timestamp> end =
            row.isNull(QStringLiteral("end_date"))
                ? std::nullopt
                : Timestamp::parse(row.value(QStringLiteral("end_date")).toString());
        const bool active = row.value(QStringLiteral("status")).toString() == QLatin1String("active");
        // All three must hold to refuse. An active row with two days left is refused; one that
        // ended yesterday, one without an end date or a frozen one with two days left is deleted.
        if (active && end && end->isAfter(t.stamp().now))
            throw AppError(MembershipRepository::activeMembershipError());
    }
    return t.softDelete(kMemberships, id);
}

} // namespace

MembershipRepository::MembershipRepository(LocalDatabase &db) : m_writes(db) {}

QCoro::Task<qint64> MembershipRepository::create(Membership subscription, QString description, double amount)
{
    // The values are moved into the function because it may run after this method has returned.
    return m_writes.transaction([subscription = std::move(subscription), description = std::move(description),
                                 amount](TrackedTransaction &t) {
        const qint64 rowId = t.insert(kMemberships, subscription.toRow());
        addPaymentRecord(t, subscription, description, amount);
        return rowId;
    });
}

QCoro::Task<void> MembershipRepository::writePaymentRecord(Membership subscription, QString description,
                                                           double amount)
{
    return m_writes.transaction(
        [subscription = std::move(subscription), description = std::move(description),
         amount](TrackedTransaction &t) { addPaymentRecord(t, subscription, description, amount); });
}

QCoro::Task<qint64> MembershipRepository::updateStatus(Membership subscription)
{
    return m_writes.update(kMemberships, subscription);
}

QCoro::Task<qint64> MembershipRepository::renew(Membership subscription, QString description, double amount)
{
    return m_writes.transaction([subscription = std::move(subscription), description = std::move(description),
                                 amount](TrackedTransaction &t) {
        // The count returned is that of the subscription row, not of the invoice and payment rows.
        const qint64 changed = t.update(kMemberships, subscription.toRow());
        addPaymentRecord(t, subscription, description, amount);
        return changed;
    });
}

QCoro::Task<qint64> MembershipRepository::remove(QString subscriptionId)
{
    return m_writes.transaction(
        [id = std::move(subscriptionId)](TrackedTransaction &t) { return removeSubscription(t, id); });
}

} // namespace trelvo

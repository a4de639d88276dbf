#pragma once

#include "data/records/Membership.h"
#include "data/records/Plan.h"
#include "membership/plans/PlanRepository.h"
#include "membership/subscriptions/MembershipRepository.h"

#include <QCoro/QCoroQmlTask>
#include <QObject>
#include <QQmlEngine>

#include <optional>

namespace trelvo {

class PlanListState;
class SubscriptionLists;

namespace subscription {

// A new subscription of the member to the plan: new id, from now to now plus
// the plan's duration x 24 hours, "active", created and updated now.
Membership forPlan(const QString &memberId, const Plan &plan, const Timestamp &now);
// The end of a renewal: a running subscription keeps its remaining days (end
// plus duration); one that has ended, or has no end, restarts from now.
Timestamp renewedEnd(const std::optional<Timestamp> &end, qint64 durationDays, const Timestamp &now);
// now + days x 24 hours; fails for a duration no date can hold.
Timestamp daysAfter(const Timestamp &from, qint64 days);

QString creationDescription(const QString &planName);
QString renewalDescription(const QString &planName);

} // namespace subscription

// The subscription operations of the screens: create, renew, change status,
// delete. Each writes, then refreshes the three subscription lists (All read
// again, the others discarded) and rethrows the write's error.
class SubscriptionActions : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    // The program's instance lives in AppStateContainer, on the process-wide
    // database, with the program's plan list and subscription lists.
    explicit SubscriptionActions(QObject *parent);
    SubscriptionActions(LocalDatabase &db, PlanListState *plans, SubscriptionLists *lists,
                        QObject *parent = nullptr);
    static SubscriptionActions *create(QQmlEngine *, QJSEngine *);

    // Writes the subscription with its invoice and payment, then refreshes.
    QCoro::Task<void> createSubscription(Membership subscription, QString description, double amount);
    // Finds the plan (loaded plans first, then the table), builds the
    // subscription and creates it with "Membership: <plan name>" and the plan's price.
    QCoro::Task<void> createForPlanAsync(QString memberId, QString planId);
    // Looks the plan up (live plans only; "Plan not found" when there is none),
    // moves the end date, sets "active" and writes one more invoice and payment
    // with "Membership Renewal: <plan name>" and the plan's current price.
    QCoro::Task<void> renewAsync(Membership subscription);
    // Sets the status ("active", "frozen", "canceled"); dates stay.
    QCoro::Task<void> setStatusAsync(Membership subscription, QString status);
    QCoro::Task<void> deleteAsync(QString subscriptionId);

    // For QML; each resolves to {success, error}. Subscriptions are named by id
    // and taken as the lists loaded them (else read from the table).
    Q_INVOKABLE QCoro::QmlTask createForPlan(const QString &memberId, const QString &planId);
    Q_INVOKABLE QCoro::QmlTask renew(const QString &subscriptionId);
    Q_INVOKABLE QCoro::QmlTask setStatus(const QString &subscriptionId, const QString &status);
    Q_INVOKABLE QCoro::QmlTask deleteSubscription(const QString &subscriptionId);

    MembershipRepository &repository() { return m_repository; }

private:
    QCoro::Task<std::optional<Plan>> planFor(QString planId);
    QCoro::Task<Membership> subscriptionFor(QString id);

    LocalDatabase *m_db;
    PlanListState *m_plans;
    SubscriptionLists *m_lists;
    MembershipRepository m_repository;
    PlanRepository m_planRepository;
};

} // namespace trelvo

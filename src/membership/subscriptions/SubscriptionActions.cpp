/*
 * Carries out what the screens ask of a subscription and then brings the subscription lists up to
 * date. The QML calls take ids, resolve them to a full subscription where the old values are
 * needed, and hand over to the Async tasks, whose exceptions end up as the answer's error. Each
 * task awaits its write before refreshAsync, so the lists are refreshed after the write and a
 * failed one leaves them untouched. End dates come from daysAfter alone, which keeps creation and
 * renewal on the same day length.
 */
#include "membership/subscriptions/SubscriptionActions.h"

#include "app/AppStateContainer.h"
#include "common/AppError.h"
#include "data/Uuid.h"
#include "data/queries/PagedQuery.h"
#include "membership/plans/PlanListState.h"
#include "membership/subscriptions/SubscriptionLists.h"
#include "ui/QmlAnswer.h"

namespace trelvo {

namespace subscription {

Timestamp daysAfter(const Timestamp &from, qint64 days)
{
    constexpr qint64 kDay = 86'400'000'000LL;
    qint64 span = 0;
    qint64 micros = 0;
    // Signed overflow is undefined in C++, so both steps are checked. A day is 86,400,000,000
    // microseconds, so 106,751,991 days still fit the product and one more does not; adding the
    // start time can overflow before that.
    if (__builtin_mul_overflow(days, kDay, &span) ||
        __builtin_add_overflow(from.microsSinceEpoch(), span, &micros))
        throw AppError(QStringLiteral("Plan duration is out of range"));
    // The zone is kept, but days are fixed 24-hour spans: across a clock change the end falls at
    // another local hour.
    return Timestamp::fromMicrosSinceEpoch(micros, from.zone());
}

Membership forPlan(const QString &memberId, const Plan &plan, const Timestamp &now)
{
    Membership m;
    m.id = newId();
    m.member_id = memberId;
    m.plan_id = plan.id;
    m.start_date = now;
    // Measured from the same now as start_date, so a 30-day plan spans exactly 30 times 24 hours.
    m.end_date = daysAfter(now, plan.duration);
    m.status = QStringLiteral("active");
    m.created_at = now;
    m.updated_at = now;
    return m;
}

Timestamp renewedEnd(const std::optional<Timestamp> &end, qint64 durationDays, const Timestamp &now)
{
    // With a 30-day plan, a subscription with 10 days left ends 40 days from now; one that ended 5
    // days ago ends 30 days from now.
    const Timestamp from = end && end->isAfter(now) ? *end : now;
    return daysAfter(from, durationDays);
}

QString creationDescription(const QString &planName)
{
    return QStringLiteral("Membership: ") + planName;
}

QString renewalDescription(const QString &planName)
{
    return QStringLiteral("Membership Renewal: ") + planName;
}

} // namespace subscription

namespace {

const QString kPlanNotFound = QStringLiteral("Plan not found");

} // namespace

SubscriptionActions::SubscriptionActions(QObject *parent)
    : SubscriptionActions(LocalDatabase::instance(), AppStateContainer::instance().holder<PlanListState>(),
                          AppStateContainer::instance().holder<SubscriptionLists>(), parent)
{
}

// plans and lists are borrowed and must outlive this object. plans may be null, which planFor
// checks; lists may not, since each write ends in a refresh.
SubscriptionActions::SubscriptionActions(LocalDatabase &db, PlanListState *plans, SubscriptionLists *lists,
                                         QObject *parent)
    : QObject(parent), m_db(&db), m_plans(plans), m_lists(lists), m_repository(db), m_planRepository(db)
{
}

SubscriptionActions *SubscriptionActions::create(QQmlEngine *, QJSEngine *)
{
    auto *actions = AppStateContainer::instance().holder<SubscriptionActions>();
    // The container keeps this object, so the QML engine must not delete it as its own.
    QJSEngine::setObjectOwnership(actions, QJSEngine::CppOwnership);
    return actions;
}

QCoro::Task<void> SubscriptionActions::createSubscription(Membership subscription, QString description,
                                                          double amount)
{
    auto write = m_repository.create(std::move(subscription), std::move(description), amount);
    co_await std::move(write);
    auto refresh = m_lists->refreshAsync();
    co_await std::move(refresh);
}

QCoro::Task<std::optional<Plan>> SubscriptionActions::planFor(QString planId)
{
    if (m_plans) {
        if (std::optional<Plan> loaded = m_plans->loadedPlan(planId))
            co_return loaded;
    }
    auto lookup = m_planRepository.findById(std::move(planId));
    co_return co_await std::move(lookup);
}

QCoro::Task<void> SubscriptionActions::createForPlanAsync(QString memberId, QString planId)
{
    auto lookup = planFor(std::move(planId));
    const std::optional<Plan> plan = co_await std::move(lookup);
    if (!plan)
        throw AppError(kPlanNotFound);
    Membership subscription = subscription::forPlan(memberId, *plan, Timestamp::now());
    auto create = createSubscription(std::move(subscription), subscription::creationDescription(plan->name),
                                     plan->price);
    co_await std::move(create);
}

QCoro::Task<void> SubscriptionActions::renewAsync(Membership subscription)
{
    // Live plans only, read now: the price is the plan's current one.
    auto lookup = m_planRepository.findById(subscription.plan_id);
    const std::optional<Plan> plan = co_await std::move(lookup);
    if (!plan)
        throw AppError(kPlanNotFound);
    const Timestamp now = Timestamp::now();
    Membership::Changes changes;
    changes.status = QStringLiteral("active");
    changes.updated_at = now;
    changes.end_date = subscription::renewedEnd(subscription.end_date, plan->duration, now);
    auto write = m_repository.renew(subscription.copyWith(changes),
                                    subscription::renewalDescription(plan->name), plan->price);
    co_await std::move(write);
    auto refresh = m_lists->refreshAsync();
    co_await std::move(refresh);
}

QCoro::Task<void> SubscriptionActions::setStatusAsync(Membership subscription, QString status)
{
    static const QStringList written = {QStringLiteral("active"), QStringLiteral("frozen"),
                                        QStringLiteral("canceled")};
    // Checked before anything is written: "paused" throws here and the stored status stays.
    if (!written.contains(status))
        throw AppError(QStringLiteral("Unknown membership status: ") + status);
    Membership::Changes changes;
    changes.status = std::move(status);
    changes.updated_at = Timestamp::now();
    // The update rewrites the full row from this copy, so the subscription passed in has to be
    // complete, not just an id and a status.
    auto write = m_repository.updateStatus(subscription.copyWith(changes));
    co_await std::move(write);
    auto refresh = m_lists->refreshAsync();
    co_await std::move(refresh);
}

QCoro::Task<void> SubscriptionActions::deleteAsync(QString subscriptionId)
{
    // The repository decides from the stored row whether deletion is allowed; a refusal throws at
    // the await and skips the refresh.
    auto write = m_repository.remove(std::move(subscriptionId));
    co_await std::move(write);
    auto refresh = m_lists->refreshAsync();
    co_await std::move(refresh);
}

QCoro::Task<Membership> SubscriptionActions::subscriptionFor(QString id)
{
    if (std::optional<Membership> loaded = m_lists->loadedSubscription(id))
        co_return *loaded;
    QueryOptions options;
    // In the table a soft-deleted row counts as not found.
    options.where = QStringLiteral("id = ? AND is_deleted = 0");
    options.args = {id};
    auto lookup = queries::queryFirst<Membership>(*m_db, QStringLiteral("memberships"), std::move(options));
    const std::optional<Membership> stored = co_await std::move(lookup);
    if (!stored)
        throw AppError(QStringLiteral("Membership not found"));
    co_return *stored;
}

QCoro::QmlTask SubscriptionActions::createForPlan(const QString &memberId, const QString &planId)
{
    return qmlanswer::of(createForPlanAsync(memberId, planId));
}

QCoro::QmlTask SubscriptionActions::renew(const QString &subscriptionId)
{
    // The lambda must capture nothing: captures live in the closure, which is gone after this
    // statement, while parameters are copied into the coroutine and survive each suspension.
    return qmlanswer::of([](SubscriptionActions *self, QString id) -> QCoro::Task<void> {
        auto lookup = self->subscriptionFor(std::move(id));
        Membership subscription = co_await std::move(lookup);
        auto renewal = self->renewAsync(std::move(subscription));
        co_await std::move(renewal);
    }(this, subscriptionId));
}

QCoro::QmlTask SubscriptionActions::setStatus(const QString &subscriptionId, const QString &status)
{
    // An unknown id is reported before an unknown status, because the lookup comes first.
    return qmlanswer::of([](SubscriptionActions *self, QString id, QString status) -> QCoro::Task<void> {
        auto lookup = self->subscriptionFor(std::move(id));
        Membership subscription = co_await std::move(lookup);
        auto change = self->setStatusAsync(std::move(subscription), std::move(status));
        co_await std::move(change);
    }(this, subscriptionId, status));
}

QCoro::QmlTask SubscriptionActions::deleteSubscription(const QString &subscriptionId)
{
    return qmlanswer::of(deleteAsync(subscriptionId));
}

} // namespace trelvo

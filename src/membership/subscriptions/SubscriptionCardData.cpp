/*
 * Turns two ids into the plan and member texts of a card through asynchronous reads. Each setter
 * clears the old values, announces that and starts a read under the next generation number. The
 * result is stored only if the card still exists and that number is still current. Plan and member
 * have separate counters, so neither waits for the other.
 */
#include "membership/subscriptions/SubscriptionCardData.h"

#include "data/LocalDatabase.h"
#include "data/queries/CatalogQueries.h"
#include "data/queries/MemberQueries.h"

#include <QCoro/QCoroTask>

namespace trelvo {

namespace {

// The plan, none when it is missing; the read's failure is thrown.
QCoro::Task<std::optional<Plan>> readPlan(LocalDatabase *db, QString id)
{
    auto lookup = PlanQueries(*db).byId(std::move(id));
    co_return co_await std::move(lookup);
}

QCoro::Task<std::optional<Member>> readMember(LocalDatabase *db, QString id)
{
    // A failed read ends here as no member, so lookUpMember needs no try block. readPlan lets the
    // exception through because lookUpPlan turns it into m_planFailed.
    try {
        auto lookup = MemberQueries(*db).byId(std::move(id));
        co_return co_await std::move(lookup);
    } catch (const std::exception &) {
        co_return std::nullopt; // shown as a missing member
    }
}

} // namespace

SubscriptionCardData::SubscriptionCardData(QObject *parent)
    : SubscriptionCardData(LocalDatabase::instance(), parent)
{
}

SubscriptionCardData::SubscriptionCardData(LocalDatabase &db, QObject *parent) : QObject(parent), m_db(&db) {}

void SubscriptionCardData::setPlanId(const QString &id)
{
    // The generation test lets the first call through even when id equals the initial empty
    // m_planId. Later, setting the same id does nothing, even after a failed read.
    if (id == m_planId && (m_planLoading || m_planFound || m_planGeneration > 0))
        return;
    m_planId = id;
    m_planLoading = true;
    m_planFound = false;
    m_planFailed = false;
    m_planName.clear();
    m_planPrice = 0;
    emit planIdChanged();
    emit planChanged();
    lookUpPlan(this, m_db, id, ++m_planGeneration);
}

void SubscriptionCardData::setMemberId(const QString &id)
{
    if (id == m_memberId && (m_memberLoading || m_memberFound || m_memberGeneration > 0))
        return;
    m_memberId = id;
    m_memberFound = false;
    m_memberName.clear();
    emit memberIdChanged();
    // An empty id ends the wait at once; the raised counter makes a read still running for the
    // previous member drop its answer.
    if (id.isEmpty()) {
        // No member to read.
        ++m_memberGeneration;
        m_memberLoading = false;
        emit memberChanged();
        return;
    }
    m_memberLoading = true;
    emit memberChanged();
    lookUpMember(this, m_db, id, ++m_memberGeneration);
}

void SubscriptionCardData::lookUpPlan(QPointer<SubscriptionCardData> self, LocalDatabase *db, QString id,
                                      quint64 generation)
{
    // Passed as parameters, not captures: parameters live in the coroutine frame, while captures
    // would vanish with the lambda object after this statement.
    [](QPointer<SubscriptionCardData> self, LocalDatabase *db, QString id,
       quint64 generation) -> QCoro::Task<void> {
        std::optional<Plan> plan;
        bool failed = false;
        try {
            auto read = readPlan(db, std::move(id));
            plan = co_await std::move(read);
        } catch (const std::exception &) {
            failed = true;
        }
        // If plan A is read under 1 and plan B is set meanwhile under 2, A's answer finds 1 != 2
        // and leaves B's loading state alone.
        if (!self || self->m_planGeneration != generation)
            co_return;
        self->m_planLoading = false;
        self->m_planFailed = failed;
        self->m_planFound = plan.has_value();
        self->m_planName = plan ? plan->name : QString();
        self->m_planPrice = plan ? plan->price : 0;
        emit self->planChanged();
    }(std::move(self), db, std::move(id), generation);
}

void SubscriptionCardData::lookUpMember(QPointer<SubscriptionCardData> self, LocalDatabase *db, QString id,
                                        quint64 generation)
{
    [](QPointer<SubscriptionCardData> self, LocalDatabase *db, QString id,
       quint64 generation) -> QCoro::Task<void> {
        auto read = readMember(db, std::move(id));
        const std::optional<Member> member = co_await std::move(read);
        if (!self || self->m_memberGeneration != generation)
            co_return;
        self->m_memberLoading = false;
        self->m_memberFound = member.has_value();
        self->m_memberName = member ? member->name : QString();
        emit self->memberChanged();
    }(std::move(self), db, std::move(id), generation);
}

} // namespace trelvo

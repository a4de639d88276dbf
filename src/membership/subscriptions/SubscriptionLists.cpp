/*
 * Owns the three list states as child objects, restarts them together on a refresh and looks
 * subscriptions up across them, holding no rows itself.
 */
#include "membership/subscriptions/SubscriptionLists.h"

#include "app/AppStateContainer.h"

namespace trelvo {

SubscriptionLists::SubscriptionLists(QObject *parent) : SubscriptionLists(LocalDatabase::instance(), parent)
{
}

SubscriptionLists::SubscriptionLists(LocalDatabase &db, QObject *parent)
    : QObject(parent), m_all(new SubscriptionListState(SubscriptionList::All, db, this)),
      m_expiringSoon(new SubscriptionListState(SubscriptionList::ExpiringSoon, db, this)),
      m_expired(new SubscriptionListState(SubscriptionList::Expired, db, this))
{
}

SubscriptionLists *SubscriptionLists::create(QQmlEngine *, QJSEngine *)
{
    auto *lists = AppStateContainer::instance().holder<SubscriptionLists>();
    // Without this the QML engine would own the returned singleton and delete it, though
    // AppStateContainer hands it out.
    QJSEngine::setObjectOwnership(lists, QJSEngine::CppOwnership);
    return lists;
}

SubscriptionListState *SubscriptionLists::list(SubscriptionList which) const
{
    switch (which) {
    case SubscriptionList::All:
        return m_all;
    case SubscriptionList::ExpiringSoon:
        return m_expiringSoon;
    case SubscriptionList::Expired:
        return m_expired;
    }
    return m_all;
}

QCoro::Task<void> SubscriptionLists::refreshAsync()
{
    // A list never built stays unbuilt after discard, while All is read in any case. The returned
    // task covers All alone; the other reads may still be running when it ends.
    m_expiringSoon->discard();
    m_expired->discard();
    return m_all->build();
}

void SubscriptionLists::refresh()
{
    refreshAsync();
}

std::optional<Membership> SubscriptionLists::loadedSubscription(const QString &id) const
{
    // All is searched first, so its copy wins when several lists hold the id.
    for (const SubscriptionListState *state : {m_all, m_expiringSoon, m_expired}) {
        if (std::optional<Membership> found = state->loadedSubscription(id))
            return found;
    }
    return std::nullopt;
}

} // namespace trelvo

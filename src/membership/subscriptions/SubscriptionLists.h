#pragma once

#include "membership/subscriptions/SubscriptionListState.h"

#include <QObject>
#include <QQmlEngine>

#include <optional>

namespace trelvo {

// The three subscription lists of the subscriptions screen, held for the whole run.
class SubscriptionLists : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(trelvo::SubscriptionListState *all READ all CONSTANT)
    Q_PROPERTY(trelvo::SubscriptionListState *expiringSoon READ expiringSoon CONSTANT)
    Q_PROPERTY(trelvo::SubscriptionListState *expired READ expired CONSTANT)

public:
    // The program's instance lives in AppStateContainer, on the process-wide database.
    explicit SubscriptionLists(QObject *parent);
    SubscriptionLists(LocalDatabase &db, QObject *parent = nullptr);
    static SubscriptionLists *create(QQmlEngine *, QJSEngine *);

    SubscriptionListState *all() const { return m_all; }
    SubscriptionListState *expiringSoon() const { return m_expiringSoon; }
    SubscriptionListState *expired() const { return m_expired; }
    SubscriptionListState *list(SubscriptionList which) const;

    // After every subscription write: All is read again and the other two are
    // discarded, so all three show their first page without a search.
    Q_INVOKABLE void refresh();
    // The same, awaitable: completes when All has been read again.
    QCoro::Task<void> refreshAsync();

    // The subscription as one of the lists loaded it, or none.
    std::optional<Membership> loadedSubscription(const QString &id) const;

private:
    SubscriptionListState *m_all;
    SubscriptionListState *m_expiringSoon;
    SubscriptionListState *m_expired;
};

} // namespace trelvo

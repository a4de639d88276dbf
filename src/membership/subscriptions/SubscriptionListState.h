#pragma once

#include "data/queries/SubscriptionQueries.h"
#include "ui/MapListModel.h"

#include <QObject>
#include <QQmlEngine>

#include <optional>

namespace trelvo {

// One list of the subscriptions screen (All, Expiring Soon or Expired), held
// for the whole run. The value is one of: none (not built yet, or discarded),
// loading, failed (errorText) or loaded (the rows read so far). Beside it:
// pagesLoaded (index of the last page read), hasMore (false once a page came
// back short), loadingMore (a further page is on its way) and searchText (the
// member-name search the pages were read with). Answers of reads overtaken by
// a newer search or a discard are dropped.
class SubscriptionListState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Reached through SubscriptionLists")
    // Loaded rows as maps: id, member_id ("" for none), plan_id, status,
    // start_date, end_date (JavaScript dates, null when absent), created_at.
    Q_PROPERTY(trelvo::MapListModel *model READ model CONSTANT)
    Q_PROPERTY(int count READ count NOTIFY changed)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(bool hasError READ hasError NOTIFY changed)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
    Q_PROPERTY(bool loaded READ loaded NOTIFY changed)
    Q_PROPERTY(bool hasMore READ hasMore NOTIFY changed)
    Q_PROPERTY(bool loadingMore READ loadingMore NOTIFY changed)
    Q_PROPERTY(int pagesLoaded READ pagesLoaded NOTIFY changed)
    Q_PROPERTY(QString searchText READ searchText NOTIFY changed)

public:
    SubscriptionListState(SubscriptionList list, LocalDatabase &db, QObject *parent = nullptr);

    enum class Value
    {
        None,
        Loading,
        Failed,
        Loaded
    };
    Value value() const { return m_value; }
    SubscriptionList list() const { return m_list; }
    const SubscriptionPage &page() const { return m_page; }
    std::optional<Membership> loadedSubscription(const QString &id) const;

    MapListModel *model() const { return m_model; }
    int count() const { return m_model->count(); }
    bool loading() const { return m_value == Value::Loading; }
    bool hasError() const { return m_value == Value::Failed; }
    QString errorText() const { return m_error; }
    bool loaded() const { return m_value == Value::Loaded; }
    bool hasMore() const { return m_page.hasMore; }
    bool loadingMore() const { return m_page.loading; }
    int pagesLoaded() const { return m_page.pageIndex; }
    QString searchText() const { return m_page.searchText; }

    // Awaitable from C++. build: first page without a search; search: first
    // page of a member-name search; loadMore: the next page appended (a failure
    // turns the list into the error).
    QCoro::Task<void> build();
    QCoro::Task<void> searchAsync(QString text);
    QCoro::Task<void> loadMoreAsync();

    // For QML (started, not awaited).
    Q_INVOKABLE void ensureLoaded();
    Q_INVOKABLE void search(const QString &text);
    Q_INVOKABLE void loadMore();
    // Drops the value; when it had been built, it is built again at once
    // (first page, no search), as the next reader would.
    Q_INVOKABLE void discard();

    static QVariantMap toMap(const Membership &subscription);

signals:
    void changed();

private:
    QCoro::Task<void> loadFirst(QString text);
    void clearValue(Value value);
    void setFailed(const QString &error);

    SubscriptionList m_list;
    SubscriptionQueries m_queries;
    Value m_value = Value::None;
    SubscriptionPage m_page;
    MapListModel *m_model;
    QString m_error;
    bool m_everBuilt = false;
    // Bumped by every first-page read and discard; older answers are dropped.
    quint64 m_generation = 0;
};

} // namespace trelvo

#pragma once

#include "data/LocalDatabase.h"
#include "data/Timestamp.h"
#include "data/queries/PagedQuery.h"
#include "data/records/Membership.h"

#include <optional>

namespace trelvo {

// The three subscription lists of the subscriptions screen.
enum class SubscriptionList
{
    All,
    ExpiringSoon,
    Expired
};

// The state of one subscription list: 100 rows a page, no count.
struct SubscriptionPage
{
    QList<Membership> items;
    int pageIndex = 0; // 0-based
    bool hasMore = true;
    bool loading = false;
    QString searchText;

    bool canLoadMore() const { return hasMore && !loading; }
};

// Reads of `memberships` (members' subscriptions).
class SubscriptionQueries
{
public:
    explicit SubscriptionQueries(LocalDatabase &db = LocalDatabase::instance()) : m_db(&db) {}

    // 100 rows of a list from `offset`. Without a search: the plain table
    // (All newest first; Expiring Soon and Expired in storage order). With a
    // search: joined with `members` and matched on the member's name.
    // Expiring Soon: "active" and ending after now, at most 7 x 24 hours ahead.
    // Expired: ended before now, or status "expired".
    QCoro::Task<QList<Membership>> page(SubscriptionList list, QString search, qint64 offset,
                                        Timestamp now = Timestamp::now()) const;

    // The member's "active" subscription ending last, among those not ended
    // before now; none when there is none. `start_date` plays no part.
    QCoro::Task<std::optional<Membership>> activeOf(QString memberId, Timestamp now = Timestamp::now()) const;
    // The same lookup on the worker's connection, inside a job of the caller.
    static std::optional<Membership> activeOf(SqlConnection &connection, const QString &memberId,
                                              const Timestamp &now);

    // The member's subscription ending last, whatever its status (one
    // without an end date after every dated one: SQLite sorts NULL lowest);
    // none when it has none.
    // What a refused check-in shows as the reason.
    static std::optional<Membership> latestOf(SqlConnection &connection, const QString &memberId);

    // First load: page index 0, has-more true, no search, offset 0.
    QCoro::Task<SubscriptionPage> loadFirst(SubscriptionList list) const;
    // A new (or the same, to refresh) search text: offset 0 again.
    QCoro::Task<SubscriptionPage> loadSearch(SubscriptionList list, QString text) const;
    // The next page appended (the caller checks canLoadMore() and shows
    // loading first). A failure throws; the screen then shows the error.
    QCoro::Task<SubscriptionPage> loadMore(SubscriptionList list, SubscriptionPage state) const;

    static QString searchSql(SubscriptionList list);

    // How many rows the list Expiring Soon holds, on the worker's connection.
    static qint64 countExpiringSoon(SqlConnection &connection, const Timestamp &now);
    // Its statement and arguments.
    static std::pair<QString, QVariantList> countExpiringSoonStatement(const Timestamp &now);

private:
    // page(), with how many rows the page held.
    QCoro::Task<queries::ReadRecords<Membership>>
    readPage(SubscriptionList list, QString search, qint64 offset, Timestamp now = Timestamp::now()) const;

    LocalDatabase *m_db;
};

} // namespace trelvo

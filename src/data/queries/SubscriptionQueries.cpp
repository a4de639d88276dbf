/*
 * Builds and runs the reads of the subscriptions screen and the lookups of one member's
 * subscription. A list read goes through readPage, which picks a plain table query or, when there
 * is a search text, a join on the member's name, and hands it to the database as a job. loadFirst,
 * loadSearch and loadMore wrap that read in a SubscriptionPage passed in and out by value, so no
 * list state is kept here. The static methods take a connection instead and run directly in the
 * caller's own job. Times are compared as text, so bounds are formatted with
 * Timestamp::toString().
 */
#include "data/queries/SubscriptionQueries.h"

namespace trelvo {

using namespace queries;

namespace {

const QString kMemberships = QStringLiteral("memberships");
const QString kActive = QStringLiteral("active");
const QString kExpired = QStringLiteral("expired");
// Takes the status, now and the week-ahead bound, in that order. The plain list and
// countExpiringSoonStatement share it so that the count matches the list; searchSql repeats the
// condition with the "m." prefix, so a change here belongs there too.
const QString kExpiringSoon =
    QStringLiteral("status = ? AND end_date > ? AND end_date <= ? AND is_deleted = 0");

// Selects m.* only, because members has columns of the same names, such as id, that must not mix
// with those Membership reads. The last two placeholders are the limit and the offset, so callers
// append those after the arguments of the condition.
QString joined(const QString &where, bool ordered)
{
    QStringList lines{
        QStringLiteral("SELECT m.*"),
        QStringLiteral("FROM memberships m"),
        QStringLiteral("INNER JOIN members mem ON m.member_id = mem.id"),
        QStringLiteral("WHERE ") + where,
    };
    if (ordered)
        lines << QStringLiteral("ORDER BY m.created_at DESC");
    lines << QStringLiteral("LIMIT ? OFFSET ?");
    return lines.join(QLatin1Char('\n'));
}

// Counted by rows, not records: a page with a row left out as unreadable is
// still followed by the next.
bool fullPage(const ReadRecords<Membership> &read)
{
    // With exactly 200 matches, pages 0 and 1 are both full, and the read of page 2 finds no rows
    // and ends the list.
    return read.rows >= kPageSize;
}

ReadRecords<Membership> readMemberships(const QList<Row> &rows)
{
    return readRecords<Membership>(rows);
}

} // namespace

// The placeholders of each condition must stay in the order in which readPage fills its arguments
// for the same list.
QString SubscriptionQueries::searchSql(SubscriptionList list)
{
    switch (list) {
    case SubscriptionList::All:
        return joined(QStringLiteral("mem.name LIKE ? AND m.is_deleted = 0"), true);
    case SubscriptionList::ExpiringSoon:
        return joined(
            QStringLiteral("m.status = ? AND m.end_date > ? AND m.end_date <= ? AND mem.name LIKE ? AND "
                           "m.is_deleted = 0"),
            false);
    // A subscription without an end date fails the date test, as a comparison with NULL is not
    // true in SQL, so it is listed only through its status.
    case SubscriptionList::Expired:
        return joined(
            QStringLiteral("(m.end_date < ? OR m.status = ?) AND mem.name LIKE ? AND m.is_deleted = 0"),
            false);
    }
    // Reached only by a value outside the enum; without a default case the compiler can warn when
    // a list is added but not handled.
    return {};
}

QCoro::Task<QList<Membership>> SubscriptionQueries::page(SubscriptionList list, QString search, qint64 offset,
                                                         Timestamp now) const
{
    // The copy lives in the coroutine frame, so the object the call was made on need not outlive
    // the wait.
    const SubscriptionQueries self = *this;
    const ReadRecords<Membership> read =
        co_await self.readPage(list, std::move(search), offset, std::move(now));
    co_return read.records;
}

QCoro::Task<ReadRecords<Membership>> SubscriptionQueries::readPage(SubscriptionList list, QString search,
                                                                   qint64 offset, Timestamp now) const
{
    // With now at 2024-03-05T08:15 the bound is 2024-03-12T08:15. An active subscription ending
    // exactly at the bound is in Expiring Soon; one ending exactly now is in neither that list nor
    // Expired, as both tests on now are strict.
    const QString nowText = now.toString();
    const QString weekAhead = now.addDays(7).toString();
    if (!search.isEmpty()) {
        const QString pattern = searchPattern(search);
        QVariantList args;
        switch (list) {
        case SubscriptionList::All:
            args = {pattern};
            break;
        case SubscriptionList::ExpiringSoon:
            args = {kActive, nowText, weekAhead, pattern};
            break;
        case SubscriptionList::Expired:
            args = {nowText, kExpired, pattern};
            break;
        }
        args << kPageSize << offset;
        // The job owns its SQL and arguments: this method is no coroutine, so its locals are gone
        // once it has returned the task.
        return m_db->run([sql = searchSql(list), args = std::move(args)](SqlConnection &c) {
            return readMemberships(c.rawQuery(sql, args));
        });
    }
    QueryOptions options;
    options.limit = kPageSize;
    options.offset = offset;
    switch (list) {
    case SubscriptionList::All:
        options.where = QStringLiteral("is_deleted = 0");
        options.orderBy = QStringLiteral("created_at DESC");
        break;
    case SubscriptionList::ExpiringSoon:
        options.where = kExpiringSoon;
        options.args = {kActive, nowText, weekAhead};
        break;
    case SubscriptionList::Expired:
        options.where = QStringLiteral("(end_date < ? OR status = ?) AND is_deleted = 0");
        options.args = {nowText, kExpired};
        break;
    }
    return m_db->run([options = std::move(options)](SqlConnection &c) {
        return readMemberships(c.query(kMemberships, options));
    });
}

namespace {

// Shared by both activeOf overloads so that they agree on what counts as active. A subscription
// ending exactly now still matches, because the test is >=. Of several matches the limit of 1
// keeps the one with the latest end.
QueryOptions activeQuery(const QString &memberId, const Timestamp &now)
{
    QueryOptions options;
    options.where = QStringLiteral("member_id = ? AND status = ? AND end_date >= ? AND is_deleted = 0");
    options.args = {memberId, kActive, now.toString()};
    options.orderBy = QStringLiteral("end_date DESC");
    options.limit = 1;
    return options;
}

} // namespace

QCoro::Task<std::optional<Membership>> SubscriptionQueries::activeOf(QString memberId, Timestamp now) const
{
    return queryFirst<Membership>(*m_db, kMemberships, activeQuery(memberId, now));
}

std::optional<Membership> SubscriptionQueries::activeOf(SqlConnection &connection, const QString &memberId,
                                                        const Timestamp &now)
{
    const QList<Row> rows = connection.query(kMemberships, activeQuery(memberId, now));
    return rows.isEmpty() ? std::nullopt : std::optional<Membership>(Membership::fromRow(rows.first()));
}

QCoro::Task<SubscriptionPage> SubscriptionQueries::loadFirst(SubscriptionList list) const
{
    return loadSearch(list, QString());
}

QCoro::Task<SubscriptionPage> SubscriptionQueries::loadSearch(SubscriptionList list, QString text) const
{
    const SubscriptionQueries self = *this;
    SubscriptionPage state;
    // Kept in the state before the text is moved away, because loadMore repeats the search from
    // it.
    state.searchText = text;
    ReadRecords<Membership> read = co_await self.readPage(list, std::move(text), 0);
    state.hasMore = fullPage(read);
    state.items = std::move(read.records);
    co_return state;
}

QCoro::Task<SubscriptionPage> SubscriptionQueries::loadMore(SubscriptionList list,
                                                            SubscriptionPage state) const
{
    const SubscriptionQueries self = *this;
    const int nextIndex = state.pageIndex + 1;
    // The offset counts rows, not items shown: if page 0 read 100 rows but gave 98 records, page 1
    // still starts at 100, so no row is read twice. The state is changed only after the read
    // succeeds, and it is a copy, so a failure leaves the caller's own page as it was.
    const ReadRecords<Membership> read =
        co_await self.readPage(list, state.searchText, qint64(nextIndex) * kPageSize);
    state.pageIndex = nextIndex;
    state.hasMore = fullPage(read);
    state.items.append(read.records);
    state.loading = false;
    co_return state;
}

std::pair<QString, QVariantList> SubscriptionQueries::countExpiringSoonStatement(const Timestamp &now)
{
    return {QStringLiteral("SELECT COUNT(*) FROM memberships WHERE ") + kExpiringSoon,
            {kActive, now.toString(), now.addDays(7).toString()}};
}

qint64 SubscriptionQueries::countExpiringSoon(SqlConnection &connection, const Timestamp &now)
{
    const auto [sql, args] = countExpiringSoonStatement(now);
    return countFrom(connection.rawQuery(sql, args));
}

std::optional<Membership> SubscriptionQueries::latestOf(SqlConnection &connection, const QString &memberId)
{
    QueryOptions options;
    options.where = QStringLiteral("member_id = ? AND is_deleted = 0");
    options.args = {memberId};
    // The creation time decides between subscriptions with the same end date, so the newer one is
    // returned.
    options.orderBy = QStringLiteral("end_date DESC, created_at DESC");
    options.limit = 1;
    const QList<Row> rows = connection.query(kMemberships, options);
    return rows.isEmpty() ? std::nullopt : std::optional<Membership>(Membership::fromRow(rows.first()));
}

} // namespace trelvo

/*
 * Builds the catalog reads: each turns a search text into a WHERE condition plus a matching
 * argument list and hands both to the shared query helpers, which return records or a count.
 * condition() and patterns() must get the same search text, because both use its emptiness to
 * decide whether placeholders and values are present. Paged classes also wrap their page and count
 * calls in a PagedSource. Lockers use SQL of their own, since their page joins the member's name.
 */
#include "data/queries/CatalogQueries.h"

namespace trelvo {

using namespace queries;

namespace {

// "is_deleted = 0", plus " AND <search>" while searching.
QString condition(const QString &search, const QString &searchPart)
{
    QString text = QStringLiteral("is_deleted = 0");
    if (!search.isEmpty())
        text += QStringLiteral(" AND ") + searchPart;
    return text;
}

// The pattern once per searched column; nothing without a search.
QVariantList patterns(const QString &search, int columns)
{
    QVariantList args;
    if (!search.isEmpty()) {
        // One value per "?" in the search part: "(name LIKE ? OR description LIKE ?)" needs
        // columns = 2. Change both together.
        for (int i = 0; i < columns; ++i)
            args.append(searchPattern(search));
    }
    return args;
}

QueryOptions pageOptions(QString where, QVariantList args, QString orderBy, qint64 offset)
{
    QueryOptions options;
    options.where = std::move(where);
    options.args = std::move(args);
    options.orderBy = std::move(orderBy);
    options.limit = kPageSize;
    options.offset = offset;
    return options;
}

// The lambdas hold a copy of q, so the source may outlive the query object it came from. The copy
// still points to the same database, which must outlive the source.
template <typename Q, typename Record> PagedSource<Record> sourceOf(const Q &q)
{
    return {[q](QString search, qint64 offset) { return q.page(std::move(search), offset); },
            [q](QString search) { return q.count(std::move(search)); }};
}

// The parentheses matter because condition() puts "is_deleted = 0 AND" in front; without them a
// deleted row would be found through its description.
const QString kEquipmentSearch = QStringLiteral("(name LIKE ? OR description LIKE ?)");
const QString kProductSearch = QStringLiteral("product_name LIKE ?");
const QString kLockerSearch = QStringLiteral("name LIKE ?");
const QString kPlanSearch = QStringLiteral("(name LIKE ? OR description LIKE ?)");
const QString kStaffSearch = QStringLiteral("(name LIKE ? OR role LIKE ?)");

} // namespace

QCoro::Task<QList<Equipment>> EquipmentQueries::page(QString search, qint64 offset) const
{
    return queryRecords<Equipment>(*m_db, QStringLiteral("equipment"),
                                   pageOptions(condition(search, kEquipmentSearch), patterns(search, 2),
                                               QStringLiteral("purchase_date DESC"), offset));
}

QCoro::Task<qint64> EquipmentQueries::count(QString search) const
{
    // Uses the same condition and patterns as page(), so the total covers just the rows that
    // paging can reach.
    return countRows(*m_db, QStringLiteral("equipment"), condition(search, kEquipmentSearch),
                     patterns(search, 2));
}

PagedSource<Equipment> EquipmentQueries::pagedSource() const
{
    return sourceOf<EquipmentQueries, Equipment>(*this);
}

QCoro::Task<QList<InventoryItem>> ProductQueries::page(QString search, qint64 offset) const
{
    return queryRecords<InventoryItem>(*m_db, QStringLiteral("inventory"),
                                       pageOptions(condition(search, kProductSearch), patterns(search, 1),
                                                   QStringLiteral("created_at DESC"), offset));
}

QCoro::Task<qint64> ProductQueries::count(QString search) const
{
    return countRows(*m_db, QStringLiteral("inventory"), condition(search, kProductSearch),
                     patterns(search, 1));
}

PagedSource<InventoryItem> ProductQueries::pagedSource() const
{
    return sourceOf<ProductQueries, InventoryItem>(*this);
}

QString LockerQueries::pageSql(bool searching)
{
    QString where = QStringLiteral("l.is_deleted = 0");
    // Adds the one placeholder that page() fills through patterns(), so `searching` must mean a
    // non-empty search.
    if (searching)
        where += QStringLiteral(" AND l.name LIKE ?");
    // The LEFT JOIN keeps a locker without a member, with member_name NULL. Members are not tested
    // for is_deleted, so a soft-deleted member's name still appears.
    return QStringList{
        QStringLiteral("SELECT l.*, m.name as member_name"),
        QStringLiteral("FROM lockers l"),
        QStringLiteral("LEFT JOIN members m ON l.member_id = m.id"),
        QStringLiteral("WHERE ") + where,
        QStringLiteral("ORDER BY l.created_at ASC, l.name COLLATE NOCASE ASC"),
        QStringLiteral("LIMIT ? OFFSET ?"),
    }
        .join(QLatin1Char('\n'));
}

QCoro::Task<QList<Locker>> LockerQueries::page(QString search, qint64 offset) const
{
    QVariantList args = patterns(search, 1);
    // LIMIT and OFFSET are the last placeholders, so their values follow the pattern. A search at
    // offset 100 binds the pattern, kPageSize, 100; without a search just the last two.
    args << kPageSize << offset;
    return selectRecords<Locker>(*m_db, pageSql(!search.isEmpty()), std::move(args));
}

QCoro::Task<qint64> LockerQueries::count(QString search) const
{
    // Needs no join: the search looks only at the locker's own name, and the LEFT JOIN in pageSql
    // filters no locker out.
    return countRows(*m_db, QStringLiteral("lockers"), condition(search, kLockerSearch), patterns(search, 1));
}

PagedSource<Locker> LockerQueries::pagedSource() const
{
    return sourceOf<LockerQueries, Locker>(*this);
}

QCoro::Task<QList<Plan>> PlanQueries::list(QString search) const
{
    QueryOptions options;
    options.where = condition(search, kPlanSearch);
    options.args = patterns(search, 2);
    options.orderBy = QStringLiteral("created_at DESC");
    options.limit = 1000;
    return queryRecords<Plan>(*m_db, QStringLiteral("plans"), std::move(options));
}

QCoro::Task<std::optional<Plan>> PlanQueries::byId(QString id) const
{
    QueryOptions options;
    // A soft-deleted plan is treated like an unknown id.
    options.where = QStringLiteral("id = ? AND is_deleted = 0");
    options.args = {std::move(id)};
    return queryFirst<Plan>(*m_db, QStringLiteral("plans"), std::move(options));
}

QCoro::Task<QList<StaffMember>> StaffQueries::list(QString search) const
{
    // Unlike the plan list, this sets neither an order nor a limit.
    QueryOptions options;
    options.where = condition(search, kStaffSearch);
    options.args = patterns(search, 2);
    return queryRecords<StaffMember>(*m_db, QStringLiteral("staff"), std::move(options));
}

} // namespace trelvo

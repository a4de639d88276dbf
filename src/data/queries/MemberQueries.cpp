#include "data/queries/MemberQueries.h"

#include "data/queries/LiveCount.h"

#include "data/queries/MemberNameIndex.h"

namespace trelvo {

using namespace queries;

namespace {

const QString kMembers = QStringLiteral("members");

// The `plan_name` column of a member row `m`: the plans of its live active
// memberships, in the order they were taken out (then by id), so a member's
// card keeps its colour from one load to the next. SQLite has no ORDER BY
// inside GROUP_CONCAT here; it concatenates in the order of the subquery.
QString planNamesColumn()
{
    return QStringList{
        QStringLiteral("  (SELECT GROUP_CONCAT(name, ', ') FROM ("),
        QStringLiteral("    SELECT p.name FROM memberships ms JOIN plans p ON ms.plan_id = p.id"),
        QStringLiteral("    WHERE ms.member_id = m.id AND ms.status = 'active' AND ms.is_deleted = 0"),
        QStringLiteral("    ORDER BY ms.created_at, ms.id)) AS plan_name"),
    }
        .join(QLatin1Char('\n'));
}

// The rows of searchByName() for the rowids of one JSON array argument.
QString namesByRowidSql()
{
    return QStringList{
        QStringLiteral("SELECT m.id, m.name, COALESCE(m.uuid, m.id) AS card_code, m.photo_path, m.status,"),
        planNamesColumn(),
        QStringLiteral(
            "FROM members m WHERE m.rowid IN (SELECT value FROM json_each(?)) AND m.is_deleted = 0"),
        QStringLiteral("ORDER BY m.name COLLATE NOCASE, m.id"),
    }
        .join(QLatin1Char('\n'));
}

QString plainCondition(bool searching)
{
    QString condition = QStringLiteral("is_deleted = 0");
    if (searching)
        condition += QStringLiteral(" AND (name LIKE ? OR email LIKE ? OR phone LIKE ?)");
    return condition;
}

QVariantList searchArgs(const QString &search)
{
    if (search.isEmpty())
        return {};
    const QString pattern = searchPattern(search);
    return {pattern, pattern, pattern};
}

} // namespace

QString MemberQueries::pageSql(bool searching)
{
    // The page of members is taken first (off idx_members_page_live) and the
    // plan names are read for its rows alone, so a page costs the same at any
    // number of members. Ties of created_at go by id.
    return QStringList{
        QStringLiteral("SELECT m.*,"),
        planNamesColumn(),
        QStringLiteral("FROM (SELECT * FROM members WHERE ") + plainCondition(searching),
        QStringLiteral("  ORDER BY created_at DESC, id LIMIT ? OFFSET ?) m"),
        QStringLiteral("ORDER BY m.created_at DESC, m.id"),
    }
        .join(QLatin1Char('\n'));
}

QCoro::Task<QList<Member>> MemberQueries::page(QString search, qint64 offset) const
{
    QVariantList args = searchArgs(search);
    args << kPageSize << offset;
    return selectRecords<Member>(*m_db, pageSql(!search.isEmpty()), std::move(args));
}

QCoro::Task<QList<Row>> MemberQueries::searchByName(QString text, int limit) const
{
    auto job = [text = std::move(text), limit = qMax(1, limit)](SqlConnection &c) {
        const QList<qint64> rowids = c.attached<MemberNameIndex>().find(c, text, limit);
        if (rowids.isEmpty())
            return QList<Row>{};
        return c.rawQuery(namesByRowidSql(), {MemberNameIndex::jsonArray(rowids)});
    };
    return m_db->run(std::move(job));
}

QCoro::Task<qint64> MemberQueries::count(QString search) const
{
    if (search.isEmpty())
        return m_db->run([](SqlConnection &c) { return liveRowCount(c, kMembers); });
    // A search reads every live row's name, e-mail and phone: one pass over
    // the table. Without ANALYZE the planner would walk a partial index of
    // live members instead and visit each row out of order, several times
    // slower at 100,000 members.
    const QString sql =
        QStringLiteral("SELECT COUNT(*) FROM members NOT INDEXED WHERE ") + plainCondition(true);
    return m_db->run(
        [sql, args = searchArgs(search)](SqlConnection &c) { return countFrom(c.rawQuery(sql, args)); });
}

PagedSource<Member> MemberQueries::pagedSource() const
{
    const MemberQueries self = *this;
    return {[self](QString search, qint64 offset) { return self.page(std::move(search), offset); },
            [self](QString search) { return self.count(std::move(search)); }};
}

QCoro::Task<QList<Member>> MemberQueries::all() const
{
    QueryOptions options;
    options.where = QStringLiteral("is_deleted = 0");
    return queryRecords<Member>(*m_db, kMembers, std::move(options));
}

QCoro::Task<std::optional<Member>> MemberQueries::byId(QString id) const
{
    QueryOptions options;
    options.where = QStringLiteral("id = ? AND is_deleted = 0");
    options.args = {std::move(id)};
    return queryFirst<Member>(*m_db, kMembers, std::move(options));
}

namespace {

// "=" rather than LIKE: no character of a scanned code is a wildcard. NOCASE
// folds ASCII letters only. The expression matches the index
// idx_members_card_code (see QueryIndexes.h).
QueryOptions cardCodeQuery(const QString &code)
{
    QueryOptions options;
    options.where = QStringLiteral("COALESCE(uuid, id) = ? COLLATE NOCASE AND is_deleted = 0");
    options.args = {code};
    options.limit = 1;
    return options;
}

} // namespace

QCoro::Task<std::optional<Member>> MemberQueries::byCardCode(QString code) const
{
    return queryFirst<Member>(*m_db, kMembers, cardCodeQuery(code));
}

std::optional<Member> MemberQueries::byCardCode(SqlConnection &connection, const QString &code)
{
    const QList<Row> rows = connection.query(kMembers, cardCodeQuery(code));
    return rows.isEmpty() ? std::nullopt : std::optional<Member>(Member::fromRow(rows.first()));
}

} // namespace trelvo

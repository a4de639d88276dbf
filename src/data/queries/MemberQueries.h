#pragma once

#include "data/LocalDatabase.h"
#include "data/queries/PagedQuery.h"
#include "data/records/Member.h"

#include <optional>

namespace trelvo {

// Reads of `members` for the screens. Soft-deleted rows never appear.
class MemberQueries
{
public:
    explicit MemberQueries(LocalDatabase &db = LocalDatabase::instance()) : m_db(&db) {}

    // 100 members from `offset`, newest first (then by id), each with
    // `plan_name`: the ", "-joined names of the plans of its live active
    // memberships, oldest membership first (then by id); none: NULL.
    // A non-empty search matches name, e-mail or phone with LIKE.
    QCoro::Task<QList<Member>> page(QString search, qint64 offset) const;
    // Members matching the search (the plain table, no join).
    QCoro::Task<qint64> count(QString search) const;
    queries::PagedSource<Member> pagedSource() const;

    // Every live member, in storage order.
    QCoro::Task<QList<Member>> all() const;
    QCoro::Task<std::optional<Member>> byId(QString id) const;
    // The live member whose card code equals `code`: ASCII letters compared
    // without case, every other character (LIKE wildcards included) literally.
    // The card code is `uuid`, or the row's id when `uuid` is NULL, as on the
    // printed card.
    QCoro::Task<std::optional<Member>> byCardCode(QString code) const;
    // The same lookup on the worker's connection, inside a job of the caller.
    static std::optional<Member> byCardCode(SqlConnection &connection, const QString &code);

    // Up to `limit` live members whose name contains `text` (compared
    // case-folded, every character literally; see MemberNameIndex), by name
    // (NOCASE, then id): rows of id, name,
    // card_code (uuid, else id), photo_path, status and `plan_name` as in
    // page(). An empty text lists the first members by name.
    QCoro::Task<QList<Row>> searchByName(QString text, int limit) const;

    // The statement text of page(), for the given search.
    static QString pageSql(bool searching);

private:
    LocalDatabase *m_db;
};

} // namespace trelvo

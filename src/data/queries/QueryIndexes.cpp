#include "data/queries/QueryIndexes.h"

#include "data/Schema.h"

namespace trelvo::queries {

QString oddTimeCondition(const QString &column)
{
    return QStringLiteral("NOT (%1 GLOB '[0-9][0-9][0-9][0-9]-[01][0-9]-[0-3][0-9][T ][0-2][0-9]:[0-5][0-9]*'"
                          " AND substr(%1, 17) NOT GLOB '*[^0-9:.,]*')")
        .arg(column);
}

namespace {

QString oddTimeIndex(const QString &table, const QString &column)
{
    return QStringLiteral("CREATE INDEX IF NOT EXISTS idx_%1_odd_time ON %1(%2) WHERE is_deleted = 0 AND %3")
        .arg(table, column, oddTimeCondition(column));
}

} // namespace

const QStringList &indexStatements()
{
    // The files carry no ANALYZE statistics, so the planner picks among these
    // by their shape alone: an index led by a column nearly every row shares
    // (is_deleted, status) would be taken for a member's subscription lookup
    // and scan every row. Keep such columns out of the first place.
    static const QStringList statements{
        // The card-code lookup of a check-in.
        QStringLiteral(
            "CREATE INDEX IF NOT EXISTS idx_members_card_code ON members(COALESCE(uuid, id) COLLATE NOCASE)"),
        // The members page, newest first with ties by id, read off the index
        // (then only its 100 rows are visited).
        QStringLiteral("CREATE INDEX IF NOT EXISTS idx_members_page_live ON members(created_at DESC, id) "
                       "WHERE is_deleted = 0"),
        // A member's active subscription; the plan names of the members page.
        QStringLiteral("CREATE INDEX IF NOT EXISTS idx_memberships_member_status ON memberships(member_id, "
                       "status, plan_id)"),
        // The subscriptions list "All", newest first, with or without a name
        // search: a page is read backwards off the index instead of sorting
        // every subscription.
        QStringLiteral("CREATE INDEX IF NOT EXISTS idx_memberships_created ON memberships(created_at)"),
        // "Expiring Soon": the week's window of end dates, with or without a
        // search, instead of a scan until 100 rows match.
        QStringLiteral("CREATE INDEX IF NOT EXISTS idx_memberships_end ON memberships(end_date)"),
        // The names of the live members in name order (MemberNameIndex),
        // read off the index alone: with is_deleted in it, no member row is
        // visited. It replaces idx_members_name, which lacked is_deleted.
        QStringLiteral("DROP INDEX IF EXISTS idx_members_name"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS idx_members_name_live ON members(name COLLATE NOCASE, id, "
                       "is_deleted)"),
        // The products and equipment lists, newest first: a page is read off
        // the index instead of sorting every product (or machine) for it.
        QStringLiteral("CREATE INDEX IF NOT EXISTS idx_inventory_created ON inventory(created_at)"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS idx_equipment_purchase ON equipment(purchase_date)"),
        // Partial indexes of the live rows, used by reads that say
        // "is_deleted = 0" literally. The attendance log, newest first, with
        // or without a member, read off the index (its order is check_in,
        // then rowid, which the export walks); its count touches the index
        // alone. The dashboard's day counts likewise.
        QStringLiteral(
            "CREATE INDEX IF NOT EXISTS idx_attendance_live ON attendance(check_in) WHERE is_deleted = 0"),
        QStringLiteral(
            "CREATE INDEX IF NOT EXISTS idx_attendance_member_live ON attendance(member_id, check_in) "
            "WHERE is_deleted = 0"),
        // The dashboard's sums by month: the year's payments and sales and
        // the members' join months, read off the index alone.
        QStringLiteral("CREATE INDEX IF NOT EXISTS idx_payments_created_live ON payments(created_at, amount) "
                       "WHERE is_deleted = 0"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS idx_sales_sold_live ON product_sales(sold_at, total) "
                       "WHERE is_deleted = 0"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS idx_members_created_live ON members(created_at, status) "
                       "WHERE is_deleted = 0"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS idx_memberships_created_live ON memberships(created_at) "
                       "WHERE is_deleted = 0"),
        // The few rows whose time is not in the local form (see oddTimeCondition).
        oddTimeIndex(QStringLiteral("payments"), QStringLiteral("created_at")),
        oddTimeIndex(QStringLiteral("product_sales"), QStringLiteral("sold_at")),
        oddTimeIndex(QStringLiteral("members"), QStringLiteral("created_at")),
        oddTimeIndex(QStringLiteral("memberships"), QStringLiteral("created_at")),
        oddTimeIndex(QStringLiteral("attendance"), QStringLiteral("check_in")),
    };
    static const QStringList withDirty = [] {
        QStringList all = statements;
        // The rows waiting for upload: a run and the sync status read only
        // those, however many rows the table holds.
        for (const QString &table : schema::tableNames())
            all << QStringLiteral("CREATE INDEX IF NOT EXISTS idx_%1_dirty ON %1(id) WHERE dirty = 1")
                       .arg(table);
        return all;
    }();
    return withDirty;
}

} // namespace trelvo::queries

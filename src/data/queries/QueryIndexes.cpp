#include "data/queries/QueryIndexes.h"

#include "data/Schema.h"

namespace trelvo::queries {

const QStringList &indexStatements()
{
    // The files carry no ANALYZE statistics, so the planner picks among these
    // by their shape alone: an index led by a column nearly every row shares
    // (is_deleted, status) would be taken for a member's subscription lookup
    // and scan every row. Keep such columns out of the first place.
    static const QStringList statements{
        // The card-code lookup of a check-in.
        QStringLiteral("CREATE INDEX IF NOT EXISTS idx_members_card_code ON members(COALESCE(uuid, id) COLLATE NOCASE)"),
        // A member's active subscription; the plan names of the members page.
        QStringLiteral("CREATE INDEX IF NOT EXISTS idx_memberships_member_status ON memberships(member_id, status, plan_id)"),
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
        QStringLiteral("CREATE INDEX IF NOT EXISTS idx_members_name_live ON members(name COLLATE NOCASE, id, is_deleted)"),
        // The products and equipment lists, newest first: a page is read off
        // the index instead of sorting every product (or machine) for it.
        QStringLiteral("CREATE INDEX IF NOT EXISTS idx_inventory_created ON inventory(created_at)"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS idx_equipment_purchase ON equipment(purchase_date)"),
    };
    static const QStringList withDirty = [] {
        QStringList all = statements;
        // The rows waiting for upload: a run and the sync status read only
        // those, however many rows the table holds.
        for (const QString &table : schema::tableNames())
            all << QStringLiteral("CREATE INDEX IF NOT EXISTS idx_%1_dirty ON %1(id) WHERE dirty = 1").arg(table);
        return all;
    }();
    return withDirty;
}

} // namespace trelvo::queries

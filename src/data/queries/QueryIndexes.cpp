#include "data/queries/QueryIndexes.h"

namespace trelvo::queries {

const QStringList &indexStatements()
{
    static const QStringList statements{
        QStringLiteral("CREATE INDEX IF NOT EXISTS idx_members_card_code ON members(COALESCE(uuid, id) COLLATE NOCASE)"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS idx_memberships_member_status ON memberships(member_id, status, plan_id)"),
    };
    return statements;
}

} // namespace trelvo::queries

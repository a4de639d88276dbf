/*
 * Reads the column names and types of the public schema's tables and views with one catalog query
 * and answers lookups from memory. load() hands the filled cache out as const, so its lookups need
 * no lock. A table without columns yields no row in the query and is not found later.
 */
#include "SchemaCache.h"

#include "PgConnection.h"

namespace trelvo::devbackend {

bool TableInfo::hasColumn(const QString &column) const
{
    for (const TableColumn &c : columns) {
        if (c.name == column)
            return true;
    }
    return false;
}

QString TableInfo::typeOf(const QString &column) const
{
    for (const TableColumn &c : columns) {
        if (c.name == column)
            return c.type;
    }
    return {};
}

std::shared_ptr<const SchemaCache> SchemaCache::load(PgConnection &connection)
{
    auto cache = std::make_shared<SchemaCache>();
    const PgResult result = connection.exec(
        "SELECT c.relname, a.attname, format_type(a.atttypid, a.atttypmod) "
        "FROM pg_class c "
        "JOIN pg_namespace n ON n.oid = c.relnamespace "
        "JOIN pg_attribute a ON a.attrelid = c.oid "
        "WHERE n.nspname = 'public' AND c.relkind IN ('r', 'p', 'v') AND a.attnum > 0 AND NOT a.attisdropped "
        "ORDER BY c.relname, a.attnum");
    for (int row = 0; row < result.rows(); ++row) {
        const QString tableName = result.text(row, 0);
        // The first row of a table creates its entry and later rows add to it, in the column order
        // of the table.
        TableInfo &info = cache->m_tables[tableName];
        info.name = tableName;
        info.columns.append({result.text(row, 1), result.text(row, 2)});
    }
    return cache;
}

// The pointer is null for an unknown table and otherwise points into the cache, so the cache must
// outlive it.
const TableInfo *SchemaCache::table(const QString &name) const
{
    const auto it = m_tables.constFind(name);
    return it == m_tables.constEnd() ? nullptr : &it.value();
}

} // namespace trelvo::devbackend

#pragma once

#include <QHash>
#include <QList>
#include <QString>

#include <memory>

namespace trelvo::devbackend {

class PgConnection;

struct TableColumn
{
    QString name;
    QString type; // as format_type() writes it, e.g. "text", "bigint"
};

struct TableInfo
{
    QString name;
    QList<TableColumn> columns;
    bool hasColumn(const QString &column) const;
    QString typeOf(const QString &column) const;
};

// The tables of the public schema and their columns, read once at start-up
// (the counterpart of PostgREST's schema cache). Every table or column name
// in a request is checked against it before it is written into SQL.
class SchemaCache
{
public:
    static std::shared_ptr<const SchemaCache> load(PgConnection &connection);

    const TableInfo *table(const QString &name) const;

private:
    QHash<QString, TableInfo> m_tables;
};

} // namespace trelvo::devbackend

#pragma once

#include <QString>
#include <QVariant>
#include <QVariantList>

#include <sqlite3.h>

namespace trelvo::sqlbinding {

// Values into and out of SqlConnection's statements, each keeping its storage
// class (see Row.h). Errors are thrown as DatabaseError.

QString errorMessage(sqlite3 *db);
// One argument for each "?" of the statement.
void bindAll(sqlite3_stmt *stmt, const QVariantList &args);
QVariant columnValue(sqlite3_stmt *stmt, int i);

// Puts a cached statement back in its initial state when a use ends.
struct StatementUse
{
    sqlite3_stmt *stmt;
    ~StatementUse()
    {
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
    }
};

} // namespace trelvo::sqlbinding

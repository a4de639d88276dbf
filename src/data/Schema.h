#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace trelvo {

class SqlConnection;

// The local schema (version 8) and how a file is brought to it.
namespace schema {

inline constexpr int currentVersion = 8;

// The 14 tables in creation order.
const QStringList &tableNames();

// The create step for a new file: the CREATE TABLE statements in order, with the
// triggers of `users` after it and the locker index after `lockers`.
const QStringList &createStatements();

// One statement of the upgrade ladder: it runs when the file's old version is
// below `below`. A guarded statement may fail (typically: the column exists).
struct UpgradeStatement
{
    int below;
    QString sql;
    bool guarded;
};
const QList<UpgradeStatement> &upgradeStatements();

// Non-unique indexes added with CREATE INDEX IF NOT EXISTS after the versioned
// steps, on every open. They only speed up reads.
const QStringList &extraIndexes();

// Reads PRAGMA user_version; fails on a file that is not a database.
int userVersion(SqlConnection &connection);

// Brings the open file to the current version: the create step or the upgrade
// ladder, and user_version, in one exclusive transaction; then the extra
// indexes. Throws DatabaseError with the file left as it was. A file of a newer
// version is refused.
void migrate(SqlConnection &connection);

} // namespace schema
} // namespace trelvo

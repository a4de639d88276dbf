/*
 * Creates the local SQLite tables in a new file and brings an older file up to the current schema.
 * migrate() is the entry: it reads the version stored in the file, refuses one it cannot handle,
 * then runs either the full create list or the upgrade steps the file still lacks, and stamps the
 * new version in the same transaction. After that, on each call, it repairs the locker index and
 * adds the read indexes. The create list and the upgrade steps are two routes to the same schema,
 * so a change to one usually needs its match in the other.
 */
#include "data/Schema.h"

#include "data/SqlConnection.h"
#include "data/queries/QueryIndexes.h"

#include <sqlite3.h>

namespace trelvo::schema {

namespace {

// Every table ends with the same tracking columns.
QString createTable(const char *name, const char *columns, const char *constraints = nullptr)
{
    // The tracking columns go in before the constraints because SQLite accepts table constraints
    // only after the last column definition.
    QString sql =
        QStringLiteral(
            "CREATE TABLE %1 (%2, is_deleted INTEGER DEFAULT 0, dirty INTEGER DEFAULT 0, change_type TEXT")
            .arg(QLatin1String(name), QLatin1String(columns));
    if (constraints)
        sql += QLatin1String(", ") + QLatin1String(constraints);
    return sql + QLatin1Char(')');
}

// Unique among live lockers only. With is_deleted as a key column instead, a
// name deleted twice (add, delete, add again, delete again) would collide
// with itself among the deleted rows, and neither the delete nor its arrival
// from another PC could be written.
const char *const kLockerIndex =
    "CREATE UNIQUE INDEX IF NOT EXISTS idx_lockers_unique_name_active ON lockers(user_id, lower(trim(name))) "
    "WHERE is_deleted = 0";

// The account's password belongs to the backend alone. Older versions kept a
// hash of it in `users`, which syncs to the server, every desk and every
// backup; whatever still brings one (a download from a server not yet
// cleared, an older backup) has it emptied as it lands.
const char *const kUsersKeepNoPasswordOnInsert =
    "CREATE TRIGGER IF NOT EXISTS users_keep_no_password_insert AFTER INSERT ON users "
    "WHEN NEW.password IS NOT NULL BEGIN UPDATE users SET password = NULL WHERE rowid = NEW.rowid; END";
// The UPDATE inside either trigger sets the password column again, but NEW.password is then NULL
// and the WHEN test is false, so the chain stops there.
const char *const kUsersKeepNoPasswordOnUpdate =
    "CREATE TRIGGER IF NOT EXISTS users_keep_no_password_update AFTER UPDATE OF password ON users "
    "WHEN NEW.password IS NOT NULL BEGIN UPDATE users SET password = NULL WHERE rowid = NEW.rowid; END";

// Files made before the index was partial carry the older form: replaced once.
void repairLockerIndex(SqlConnection &connection)
{
    // sqlite_master keeps the text of each CREATE statement, which is the way to tell the partial
    // index from the older form under the same name.
    const QList<Row> rows = connection.rawQuery(QStringLiteral(
        "SELECT sql FROM sqlite_master WHERE type = 'index' AND name = 'idx_lockers_unique_name_active'"));
    // No index at all is left alone. The text searched for must stay a part of kLockerIndex: if
    // the two drift apart, the index is dropped and built again each time migrate() runs.
    if (rows.isEmpty() ||
        rows.first().value(u"sql").toString().contains(QLatin1String("WHERE is_deleted = 0")))
        return;
    // Dropping and creating share one transaction, so if live lockers with equal names make the
    // new index fail, the old one comes back. IF NOT EXISTS alone would not do, as it keeps
    // whatever index already has the name.
    connection.transaction([](SqlConnection &c) {
        c.execute(QStringLiteral("DROP INDEX idx_lockers_unique_name_active"));
        c.execute(QString::fromLatin1(kLockerIndex));
    });
}

} // namespace

// Built on the first call and shared from then on, so the returned reference stays valid. The
// order has to be kept in step with createStatements() by hand.
const QStringList &tableNames()
{
    static const QStringList names = {
        QStringLiteral("users"),      QStringLiteral("clubs"),         QStringLiteral("members"),
        QStringLiteral("attendance"), QStringLiteral("invoices"),      QStringLiteral("payments"),
        QStringLiteral("staff"),      QStringLiteral("inventory"),     QStringLiteral("notifications"),
        QStringLiteral("plans"),      QStringLiteral("memberships"),   QStringLiteral("lockers"),
        QStringLiteral("equipment"),  QStringLiteral("product_sales"),
    };
    return names;
}

// Describes a file already at the current version; a file created from it never runs the upgrade
// steps. A trigger or index must come after its table, or SQLite rejects it. A foreign key may
// name a table created later, as invoices does with memberships and inventory, because SQLite does
// not look the parent table up when it creates the child.
const QStringList &createStatements()
{
    static const QStringList statements = {
        createTable("users",
                    "id TEXT PRIMARY KEY, name TEXT, email TEXT, password TEXT, role TEXT, photo TEXT, "
                    "created_at TEXT, updated_at TEXT"),
        QString::fromLatin1(kUsersKeepNoPasswordOnInsert),
        QString::fromLatin1(kUsersKeepNoPasswordOnUpdate),
        createTable("clubs", "id TEXT PRIMARY KEY, name TEXT, user_id TEXT, created_at TEXT, updated_at TEXT",
                    "FOREIGN KEY (user_id) REFERENCES users(id)"),
        createTable(
            "members",
            "id TEXT PRIMARY KEY, user_id TEXT, uuid TEXT, name TEXT, email TEXT, phone TEXT, "
            "health_info TEXT, emergency_contact TEXT, status TEXT, photo_path TEXT, online_photo_path TEXT, "
            "shift TEXT, join_date TEXT, expiry_date TEXT, created_at TEXT, updated_at TEXT"),
        createTable("attendance",
                    "id TEXT PRIMARY KEY, user_id TEXT, member_id TEXT, check_in TEXT, check_out TEXT, "
                    "created_at TEXT, updated_at TEXT",
                    "FOREIGN KEY (member_id) REFERENCES members(id)"),
        createTable("invoices",
                    "id TEXT PRIMARY KEY, user_id TEXT, member_id TEXT, membership_id TEXT, product_id TEXT, "
                    "amount REAL, status TEXT, payment_method TEXT, description TEXT, created_at TEXT, "
                    "updated_at TEXT",
                    "FOREIGN KEY (member_id) REFERENCES members(id), "
                    "FOREIGN KEY (membership_id) REFERENCES memberships(id), "
                    "FOREIGN KEY (product_id) REFERENCES inventory(id)"),
        createTable("payments",
                    "id TEXT PRIMARY KEY, user_id TEXT, invoice_id TEXT, amount REAL, transaction_id TEXT, "
                    "provider TEXT, status TEXT, created_at TEXT, updated_at TEXT",
                    "FOREIGN KEY (invoice_id) REFERENCES invoices(id)"),
        createTable(
            "staff",
            "id TEXT PRIMARY KEY, user_id TEXT, name TEXT, role TEXT, shift TEXT, salary REAL, phone TEXT, "
            "photo_path TEXT, online_photo_path TEXT, created_at TEXT, updated_at TEXT",
            "FOREIGN KEY (user_id) REFERENCES users(id)"),
        createTable("inventory",
                    "id TEXT PRIMARY KEY, user_id TEXT, product_name TEXT, quantity INTEGER, price REAL, "
                    "photo_path TEXT, online_photo_path TEXT, created_at TEXT, updated_at TEXT"),
        createTable(
            "notifications",
            "id TEXT PRIMARY KEY, user_id TEXT, type TEXT, message TEXT, status TEXT, created_at TEXT, "
            "updated_at TEXT",
            "FOREIGN KEY (user_id) REFERENCES users(id)"),
        createTable(
            "plans",
            "id TEXT PRIMARY KEY, user_id TEXT, name TEXT, description TEXT, price REAL, duration INTEGER, "
            "is_recurring INTEGER, is_active INTEGER, recommended INTEGER, features TEXT, created_at TEXT, "
            "updated_at TEXT"),
        createTable(
            "memberships",
            "id TEXT PRIMARY KEY, user_id TEXT, member_id TEXT, plan_id TEXT, start_date TEXT, end_date "
            "TEXT, "
            "status TEXT, created_at TEXT, updated_at TEXT",
            "FOREIGN KEY (member_id) REFERENCES members(id), FOREIGN KEY (plan_id) REFERENCES plans(id)"),
        createTable(
            "lockers",
            "id TEXT PRIMARY KEY, user_id TEXT, name TEXT, member_id TEXT, created_at TEXT, updated_at TEXT",
            "FOREIGN KEY (member_id) REFERENCES members(id)"),
        QString::fromLatin1(kLockerIndex),
        createTable(
            "equipment",
            "id TEXT PRIMARY KEY, user_id TEXT, name TEXT, description TEXT, status TEXT, quantity INTEGER, "
            "quantity_active INTEGER DEFAULT 0, quantity_maintenance INTEGER DEFAULT 0, "
            "quantity_broken INTEGER DEFAULT 0, quantity_retired INTEGER DEFAULT 0, photo TEXT, "
            "last_maintenance_at TEXT, purchase_date TEXT, created_at TEXT, updated_at TEXT"),
        createTable("product_sales",
                    "id TEXT PRIMARY KEY, user_id TEXT, product_id TEXT, member_id TEXT, quantity INTEGER, "
                    "total REAL, "
                    "sold_at TEXT, created_at TEXT, updated_at TEXT",
                    "FOREIGN KEY (product_id) REFERENCES inventory(id) ON DELETE CASCADE, "
                    "FOREIGN KEY (member_id) REFERENCES members(id) ON DELETE CASCADE"),
    };
    return statements;
}

const QList<UpgradeStatement> &upgradeStatements()
{
    // Runs from top to bottom, so the entries stay in ascending order of `below`. ADD COLUMN puts
    // a column at the end of the table, after the tracking columns, so upgraded and new files
    // differ in column order and rows should be read by name. In step 8 the UPDATE empties the
    // passwords already stored, while the triggers act only on later writes.
    static const QList<UpgradeStatement> statements = {
        {2, QStringLiteral("ALTER TABLE members ADD COLUMN online_photo_path TEXT"), false},
        {2, QStringLiteral("ALTER TABLE inventory ADD COLUMN online_photo_path TEXT"), false},
        {2, QStringLiteral("ALTER TABLE members ADD COLUMN shift TEXT"), false},
        {3, QString::fromLatin1(kLockerIndex), true},
        {4, QStringLiteral("ALTER TABLE staff ADD COLUMN phone TEXT"), true},
        {4, QStringLiteral("ALTER TABLE staff ADD COLUMN photo_path TEXT"), true},
        {4, QStringLiteral("ALTER TABLE staff ADD COLUMN online_photo_path TEXT"), true},
        {5, QStringLiteral("ALTER TABLE equipment ADD COLUMN quantity_active INTEGER DEFAULT 0"), true},
        {5, QStringLiteral("ALTER TABLE equipment ADD COLUMN quantity_maintenance INTEGER DEFAULT 0"), true},
        {5, QStringLiteral("ALTER TABLE equipment ADD COLUMN quantity_broken INTEGER DEFAULT 0"), true},
        {5, QStringLiteral("ALTER TABLE equipment ADD COLUMN quantity_retired INTEGER DEFAULT 0"), true},
        {6, QStringLiteral("ALTER TABLE staff ADD COLUMN name TEXT"), true},
        // Repeats the step above for files stamped 6 whose staff table lacks the column.
        {7, QStringLiteral("ALTER TABLE staff ADD COLUMN name TEXT"), true},
        // The column stays: older desks still send it, and the server keeps it (empty).
        {8, QStringLiteral("UPDATE users SET password = NULL WHERE password IS NOT NULL"), false},
        {8, QString::fromLatin1(kUsersKeepNoPasswordOnInsert), false},
        {8, QString::fromLatin1(kUsersKeepNoPasswordOnUpdate), false},
    };
    return statements;
}

const QStringList &extraIndexes()
{
    return queries::indexStatements();
}

int userVersion(SqlConnection &connection)
{
    const QList<Row> rows = connection.rawQuery(QStringLiteral("PRAGMA user_version"));
    // SQLite reports 0 for a file whose version was never set, which migrate() takes to mean a new
    // file.
    return rows.isEmpty() ? 0 : int(rows.first().values().first().toLongLong());
}

namespace {

// Runs inside the transaction opened by migrate(). A file at version 5 skips the entries up to 5
// and runs 6, 7 and 8: step 6 adds staff.name, step 7 then fails on the duplicate column and is
// passed over because it is guarded, and step 8 clears the passwords.
void upgrade(SqlConnection &connection, int oldVersion)
{
    for (const UpgradeStatement &step : upgradeStatements()) {
        // `below` is exclusive: a file at version 4 already has the steps marked 4.
        if (oldVersion >= step.below)
            continue;
        if (!step.guarded) {
            // An error here leaves through migrate()'s transaction, which undoes the earlier steps
            // as well.
            connection.execute(step.sql);
            continue;
        }
        try {
            // A statement that fails in the ordinary way undoes only its own work and leaves the
            // transaction open, so the next step can go on. If the transaction is gone, the later
            // steps would each be committed on their own, hence the rethrow.
            connection.execute(step.sql);
        } catch (const DatabaseError &) {
            // Ignored, unless SQLite gave up the whole transaction with it.
            if (!connection.inTransaction())
                throw;
        }
    }
}

} // namespace

void migrate(SqlConnection &connection)
{
    const int version = userVersion(connection);
    // Reading the schema finds a damaged file now rather than at the first query.
    connection.rawQuery(QStringLiteral("SELECT count(*) FROM sqlite_master"));
    // user_version is a signed number, so a negative one is possible. Without this test it would
    // count as older than each step and the whole ladder would run.
    if (version < 0)
        throw DatabaseError(QStringLiteral("the file has an unknown schema version (%1)").arg(version),
                            SQLITE_ERROR);
    // Refused before anything is written, since this code has no steps that lead down from a newer
    // schema.
    if (version > currentVersion) {
        throw DatabaseError(QStringLiteral("the file was written by a newer version of the program "
                                           "(schema version %1; this version reads up to %2)")
                                .arg(version)
                                .arg(currentVersion),
                            SQLITE_ERROR);
    }
    if (version < currentVersion) {
        connection.transaction(
            [version](SqlConnection &c) {
                // The create statements have no IF NOT EXISTS for tables, so a file at version 0
                // that already holds one of them fails here and is rolled back, not stamped as
                // current.
                if (version == 0) {
                    for (const QString &sql : createStatements())
                        c.execute(sql);
                } else {
                    upgrade(c, version);
                }
                c.execute(QStringLiteral("PRAGMA user_version = %1").arg(currentVersion));
            },
            TransactionMode::Exclusive);
    }
    // Comes after the versioned steps and does not depend on the version: step 3 leaves an
    // existing index of that name as it is, so even a file at the current version can carry the
    // old form.
    repairLockerIndex(connection);
    if (!extraIndexes().isEmpty()) {
        // Runs after the upgrade so that an index can use columns the ladder has just added.
        connection.transaction([](SqlConnection &c) {
            for (const QString &sql : extraIndexes())
                c.execute(sql);
        });
    }
}

} // namespace trelvo::schema

// Schema version 8, the upgrade ladder, and opening bad files.

#include "data/DataFolder.h"
#include "data/Schema.h"
#include "datatest.h"

#include <QRegularExpression>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QTest>

using namespace trelvo;
using namespace trelvo::test;

namespace {

// The three columns that end each table checked in newFileTables. The text starts with a comma so
// it can be added straight to a joined column list.
const QString kTracking =
    QStringLiteral(", is_deleted INTEGER DEFAULT 0, dirty INTEGER DEFAULT 0, change_type TEXT");

// "name TYPE [DEFAULT x] [PRIMARY KEY]" for each column, in table order.
QStringList columnsOf(SqlConnection &c, const QString &table)
{
    QStringList out;
    const auto rows = c.rawQuery(
        QStringLiteral("SELECT name, type, dflt_value, pk FROM pragma_table_info(?) ORDER BY cid"), {table});
    for (const Row &r : rows) {
        QString text = r.value(u"name").toString() + QLatin1Char(' ') + r.value(u"type").toString();
        // NULL means the column has no DEFAULT clause. Otherwise this is the default's SQL text,
        // giving for example "dirty INTEGER DEFAULT 0".
        if (!r.isNull(u"dflt_value"))
            text += QStringLiteral(" DEFAULT ") + r.value(u"dflt_value").toString();
        // pk is 0 for a column outside the primary key and its position within the key otherwise,
        // so any non-zero value counts.
        if (r.value(u"pk").toLongLong())
            text += QStringLiteral(" PRIMARY KEY");
        out << text;
    }
    return out;
}

QStringList foreignKeysOf(SqlConnection &c, const QString &table)
{
    QStringList out;
    // from, table and to are SQL keywords and must be quoted to be used as column names.
    const auto rows = c.rawQuery(
        QStringLiteral("SELECT \"from\", \"table\", \"to\", on_delete FROM pragma_foreign_key_list(?)"),
        {table});
    for (const Row &r : rows) {
        QString text =
            QStringLiteral("%1->%2(%3)")
                .arg(r.value(u"from").toString(), r.value(u"table").toString(), r.value(u"to").toString());
        // NO ACTION is what SQLite reports when no rule was declared, so it is left out. A
        // declared rule is added, as in "product_id->inventory(id) CASCADE".
        if (r.value(u"on_delete").toString() != QLatin1String("NO ACTION"))
            text += QLatin1Char(' ') + r.value(u"on_delete").toString();
        out << text;
    }
    // Makes the result independent of the order in which SQLite lists the keys. Expected lists
    // must therefore be in alphabetical order.
    out.sort();
    return out;
}

// Columns that the upgrade ladder adds, with the group (old version below N) that adds them.
struct Added
{
    // A file whose version is lower than this lacks the column. With 5, files of version 4 lack it
    // and files of version 5 have it.
    int below;
    const char *table;
    const char *column;
};
// makeOldFile goes through this list to take columns away again. For version 4 it removes the four
// equipment counts and staff.name, but leaves the staff phone and photos, since 4 is not below 4.
// A column added by a later upgrade step needs an entry here, or the old files would already
// contain it.
const Added kAdded[] = {
    {2, "members", "online_photo_path"},
    {2, "inventory", "online_photo_path"},
    {2, "members", "shift"},
    {4, "staff", "phone"},
    {4, "staff", "photo_path"},
    {4, "staff", "online_photo_path"},
    {5, "equipment", "quantity_active"},
    {5, "equipment", "quantity_maintenance"},
    {5, "equipment", "quantity_broken"},
    {5, "equipment", "quantity_retired"},
    {6, "staff", "name"},
};

// Used just to see whether a stored hash disappears; no test checks a password against it.
const QString kHash = QStringLiteral("pbkdf2-sha256$600000$c2FsdA==$aGFzaA==");

// A file as an older version left it: the current tables without what later
// groups add. `keep` keeps some of those columns, `drop` removes more. Files
// before version 8 hold the account's password hash in their `users` row.
void makeOldFile(const QString &path, int version, const QStringList &keep = {}, const QStringList &drop = {})
{
    // Opened directly and not through LocalDatabase, which would bring the file up to the current
    // version.
    auto c = SqlConnection::open(path);
    for (const QString &sql : schema::createStatements())
        c->execute(sql);
    // Files below version 3 have no unique index on locker names, so the upgrade has to create it.
    if (version < 3)
        c->execute(QStringLiteral("DROP INDEX idx_lockers_unique_name_active"));
    // The triggers must go before the insert, because they would clear the hash that the old file
    // is meant to hold. dirty is set to 0 so that the upgrade test can see whether the row gets
    // marked as changed.
    if (version < 8) {
        c->execute(QStringLiteral("DROP TRIGGER users_keep_no_password_insert"));
        c->execute(QStringLiteral("DROP TRIGGER users_keep_no_password_update"));
        c->execute(
            QStringLiteral("INSERT INTO users (id, email, password, dirty) VALUES ('u1', 'a@b.c', ?, 0)"),
            {kHash});
    }
    for (const Added &a : kAdded) {
        const QString name = QStringLiteral("%1.%2").arg(QLatin1String(a.table), QLatin1String(a.column));
        // `keep` saves a column that the version would lack, while `drop` removes one whatever the
        // version. For version 6 staff.name would stay, since 6 is not below 6, so the test for
        // its absence has to use `drop`.
        if ((version < a.below && !keep.contains(name)) || drop.contains(name))
            c->execute(QStringLiteral("ALTER TABLE %1 DROP COLUMN %2")
                           .arg(QLatin1String(a.table), QLatin1String(a.column)));
    }
    c->execute(QStringLiteral("PRAGMA user_version = %1").arg(version));
}

// Opening waits on the test's word, so several callers can line up first.
class HeldDatabase : public LocalDatabase
{
public:
    using LocalDatabase::LocalDatabase;
    // Frees an open that is still waiting at the gate, so that tearing down the base class
    // afterwards does not wait for it.
    ~HeldDatabase() override { gate.release(100); }
    // Starts without permits, so each attempt to open waits until the test releases one, and uses
    // it up.
    QSemaphore gate;

protected:
    void aboutToOpen() override { gate.acquire(); }
};

} // namespace

// The tests share one member, the temporary folder, which init replaces before each run. Most
// tests prepare a file with a plain SqlConnection or LocalDatabase, open it through LocalDatabase,
// then look at the result through a second connection.
class SchemaTest : public QObject
{
    Q_OBJECT

private:
    // Needs the folder that init creates, so it can be used only from within a test.
    QString path(const QString &name = QStringLiteral("gym_management.db")) const
    {
        return m_dir->filePath(name);
    }
    std::optional<QTemporaryDir> m_dir;

private slots:
    // Qt Test calls this before each test and each data row. Replacing the folder also deletes the
    // former one, so a row never finds a file from the row before.
    void init() { m_dir.emplace(); }

    // The lists leave out the tracking columns, which the test adds. Column order matters here,
    // unlike in the upgrade test.
    void newFileTables_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("columns");
        QTest::addColumn<QStringList>("foreignKeys");
        QTest::addRow("users")
            << "users"
            << "id TEXT PRIMARY KEY, name TEXT, email TEXT, password TEXT, role TEXT, photo TEXT, "
               "created_at TEXT, updated_at TEXT"
            << QStringList{};
        QTest::addRow("clubs")
            << "clubs"
            << "id TEXT PRIMARY KEY, name TEXT, user_id TEXT, created_at TEXT, updated_at TEXT"
            << QStringList{"user_id->users(id)"};
        QTest::addRow("members")
            << "members"
            << "id TEXT PRIMARY KEY, user_id TEXT, uuid TEXT, name TEXT, email TEXT, phone TEXT, "
               "health_info TEXT, emergency_contact TEXT, status TEXT, photo_path TEXT, "
               "online_photo_path TEXT, shift TEXT, join_date TEXT, expiry_date TEXT, "
               "created_at TEXT, updated_at TEXT"
            << QStringList{};
        QTest::addRow("attendance") << "attendance"
                                    << "id TEXT PRIMARY KEY, user_id TEXT, member_id TEXT, check_in TEXT, "
                                       "check_out TEXT, created_at TEXT, updated_at TEXT"
                                    << QStringList{"member_id->members(id)"};
        QTest::addRow("invoices") << "invoices"
                                  << "id TEXT PRIMARY KEY, user_id TEXT, member_id TEXT, membership_id TEXT, "
                                     "product_id TEXT, amount REAL, status TEXT, payment_method TEXT, "
                                     "description TEXT, created_at TEXT, updated_at TEXT"
                                  << QStringList{"member_id->members(id)", "membership_id->memberships(id)",
                                                 "product_id->inventory(id)"};
        QTest::addRow("payments")
            << "payments"
            << "id TEXT PRIMARY KEY, user_id TEXT, invoice_id TEXT, amount REAL, "
               "transaction_id TEXT, provider TEXT, status TEXT, created_at TEXT, updated_at TEXT"
            << QStringList{"invoice_id->invoices(id)"};
        QTest::addRow("staff")
            << "staff"
            << "id TEXT PRIMARY KEY, user_id TEXT, name TEXT, role TEXT, shift TEXT, salary REAL, "
               "phone TEXT, photo_path TEXT, online_photo_path TEXT, created_at TEXT, updated_at TEXT"
            << QStringList{"user_id->users(id)"};
        QTest::addRow("inventory")
            << "inventory"
            << "id TEXT PRIMARY KEY, user_id TEXT, product_name TEXT, quantity INTEGER, "
               "price REAL, photo_path TEXT, online_photo_path TEXT, created_at TEXT, "
               "updated_at TEXT"
            << QStringList{};
        QTest::addRow("notifications")
            << "notifications"
            << "id TEXT PRIMARY KEY, user_id TEXT, type TEXT, message TEXT, status TEXT, "
               "created_at TEXT, updated_at TEXT"
            << QStringList{"user_id->users(id)"};
        QTest::addRow("plans")
            << "plans"
            << "id TEXT PRIMARY KEY, user_id TEXT, name TEXT, description TEXT, price REAL, "
               "duration INTEGER, is_recurring INTEGER, is_active INTEGER, recommended INTEGER, "
               "features TEXT, created_at TEXT, updated_at TEXT"
            << QStringList{};
        QTest::addRow("memberships")
            << "memberships"
            << "id TEXT PRIMARY KEY, user_id TEXT, member_id TEXT, plan_id TEXT, "
               "start_date TEXT, end_date TEXT, status TEXT, created_at TEXT, updated_at TEXT"
            << QStringList{"member_id->members(id)", "plan_id->plans(id)"};
        QTest::addRow("lockers")
            << "lockers"
            << "id TEXT PRIMARY KEY, user_id TEXT, name TEXT, member_id TEXT, created_at TEXT, "
               "updated_at TEXT"
            << QStringList{"member_id->members(id)"};
        QTest::addRow("equipment")
            << "equipment"
            << "id TEXT PRIMARY KEY, user_id TEXT, name TEXT, description TEXT, status TEXT, "
               "quantity INTEGER, quantity_active INTEGER DEFAULT 0, "
               "quantity_maintenance INTEGER DEFAULT 0, quantity_broken INTEGER DEFAULT 0, "
               "quantity_retired INTEGER DEFAULT 0, photo TEXT, last_maintenance_at TEXT, "
               "purchase_date TEXT, created_at TEXT, updated_at TEXT"
            << QStringList{};
        // The one table whose keys carry a delete rule; foreignKeysAreNotEnforced shows what that
        // rule does in practice.
        QTest::addRow("product_sales")
            << "product_sales"
            << "id TEXT PRIMARY KEY, user_id TEXT, product_id TEXT, member_id TEXT, "
               "quantity INTEGER, total REAL, sold_at TEXT, created_at TEXT, updated_at TEXT"
            << QStringList{"member_id->members(id) CASCADE", "product_id->inventory(id) CASCADE"};
    }
    void newFileTables()
    {
        QFETCH(QString, table);
        QFETCH(QString, columns);
        QFETCH(QStringList, foreignKeys);
        LocalDatabase db(path());
        await(db.open());
        // A second connection reads what is really in the file, not what LocalDatabase believes
        // about it.
        auto c = SqlConnection::open(path());
        QCOMPARE(columnsOf(*c, table).join(QLatin1String(", ")), columns + kTracking);
        QCOMPARE(foreignKeysOf(*c, table), foreignKeys);
    }

    // The names of the read-speed indexes, created after the versioned steps.
    static QStringList extraIndexNames()
    {
        // Takes the word between EXISTS and ON, so an index statement must be written with IF NOT
        // EXISTS for its name to be found.
        static const QRegularExpression name(QStringLiteral("EXISTS (\\w+) ON"));
        QStringList names;
        for (const QString &sql : schema::extraIndexes()) {
            // Statements in the list that do not create anything have no name to contribute.
            if (sql.startsWith(QLatin1String("CREATE")))
                names << name.match(sql).captured(1);
        }
        return names;
    }

    void newFileObjectsAndVersion()
    {
        // The folder is created too.
        const QString file = m_dir->filePath(QStringLiteral("databases/gym_management.db"));
        LocalDatabase db(file);
        await(db.open());
        QVERIFY(db.isOpen());
        QCOMPARE(scalar(file, "PRAGMA user_version").toLongLong(), 8LL);
        auto c = SqlConnection::open(file);
        // Row ids in sqlite_master follow the order of creation in a new file. The sqlite_ names
        // left out include the indexes that SQLite makes itself for the TEXT primary keys.
        QStringList objects;
        for (const Row &r :
             c->rawQuery("SELECT name FROM sqlite_master WHERE name NOT LIKE 'sqlite_%' ORDER BY rowid"))
            objects << r.value(u"name").toString();
        // Pins the order as well as the names: triggers right after users, the locker index right
        // after its table, and the extra indexes at the end.
        QCOMPARE(objects,
                 (QStringList{"users", "users_keep_no_password_insert", "users_keep_no_password_update",
                              "clubs", "members", "attendance", "invoices", "payments", "staff", "inventory",
                              "notifications", "plans", "memberships", "lockers",
                              "idx_lockers_unique_name_active", "equipment", "product_sales"} +
                  extraIndexNames()));
        // Compares the stored statement text, so even a change of spacing in the schema needs a
        // change here.
        QCOMPARE(scalar(file, "SELECT sql FROM sqlite_master WHERE name = 'idx_lockers_unique_name_active'")
                     .toString(),
                 "CREATE UNIQUE INDEX idx_lockers_unique_name_active ON lockers(user_id, lower(trim(name))) "
                 "WHERE is_deleted = 0");
    }

    // A file made with the locker index keyed on is_deleted gets the partial
    // one: the same name can then be deleted twice, and live names still clash.
    void lockerIndexCoversLiveRowsOnly()
    {
        {
            // The block closes this connection before LocalDatabase opens the file.
            auto c = SqlConnection::open(path());
            for (const QString &sql : schema::createStatements())
                c->execute(sql);
            c->execute("DROP INDEX idx_lockers_unique_name_active");
            // The old index has the same name as the new one, so the upgrade cannot conclude from
            // the name alone that nothing needs doing.
            c->execute("CREATE UNIQUE INDEX idx_lockers_unique_name_active ON lockers(user_id, "
                       "lower(trim(name)), is_deleted)");
            c->execute("PRAGMA user_version = 7");
            c->execute("INSERT INTO lockers (id, user_id, name, is_deleted) VALUES ('a', 'u', 'A-1', 1)");
        }
        LocalDatabase db(path());
        await(db.open());
        QVERIFY(scalar(path(), "SELECT sql FROM sqlite_master WHERE name = 'idx_lockers_unique_name_active'")
                    .toString()
                    .endsWith("WHERE is_deleted = 0"));
        auto c = SqlConnection::open(path());
        // trim and lower turn ' a-1' into 'a-1', the same key as locker 'a'. It is accepted
        // because 'a' is deleted and so not in the partial index.
        c->execute("INSERT INTO lockers (id, user_id, name, is_deleted) VALUES ('b', 'u', ' a-1', 0)");
        // Now two deleted rows share user and name. With is_deleted as part of the key, this
        // update would have clashed.
        c->execute("UPDATE lockers SET is_deleted = 1 WHERE id = 'b'");
        c->execute("INSERT INTO lockers (id, user_id, name, is_deleted) VALUES ('c', 'u', 'A-1 ', 0)");
        // 'c' is live under the same key, so a second live row must fail. That leaves a, b and c,
        // hence the count of 3.
        QVERIFY_THROWS_EXCEPTION(
            DatabaseError,
            c->execute("INSERT INTO lockers (id, user_id, name, is_deleted) VALUES ('d', 'u', 'a-1', 0)"));
        QCOMPARE(scalar(path(), "SELECT count(*) FROM lockers").toLongLong(), 3LL);
    }

    // However a hash arrives (a download from a server not yet cleared, a
    // row an older version wrote), the local table does not keep it.
    void usersKeepNoPassword_data()
    {
        // The statements reach the table in different ways: the first two insert a row, while the
        // upsert meets the existing u1 and becomes an update. Both triggers are therefore needed.
        // Each statement has a single placeholder for the hash.
        QTest::addColumn<QString>("sql");
        QTest::addRow("insert") << "INSERT INTO users (id, password) VALUES ('u2', ?)";
        QTest::addRow("insert or replace") << "INSERT OR REPLACE INTO users (id, password) VALUES ('u1', ?)";
        QTest::addRow("upsert") << "INSERT INTO users (id, password) VALUES ('u1', ?) "
                                   "ON CONFLICT(id) DO UPDATE SET password = excluded.password";
        QTest::addRow("update") << "UPDATE users SET password = ? WHERE id = 'u1'";
    }
    void usersKeepNoPassword()
    {
        QFETCH(QString, sql);
        // Creates the schema with its triggers and is then done with the file. The statements
        // below run on a plain connection, so the protection has to come from the file itself.
        await(LocalDatabase(path()).open());
        auto c = SqlConnection::open(path());
        c->execute("INSERT INTO users (id, email) VALUES ('u1', 'a@b.c')");
        c->execute(sql, {kHash});
        QCOMPARE(scalar(path(), "SELECT count(*) FROM users WHERE password IS NOT NULL").toLongLong(), 0LL);
        // The write must go through apart from the password. Just the statement for u2 adds a row;
        // the others work on u1 and leave one.
        QCOMPARE(scalar(path(), "SELECT count(*) FROM users").toLongLong(), sql.contains("'u2'") ? 2LL : 1LL);
    }

    void defaultLocation()
    {
        // In the data folder, never under the working directory.
        QCOMPARE(LocalDatabase::instance().path(), datafolder::databasePath());
        QVERIFY(!LocalDatabase::instance().path().startsWith(QDir::currentPath() + "/databases"));
        // Both calls must give the same object.
        QCOMPARE(&LocalDatabase::instance(), &LocalDatabase::instance());
    }

    void upgrades_data()
    {
        QTest::addColumn<int>("version");
        QTest::addColumn<QStringList>("keep");
        QTest::addColumn<QStringList>("drop");
        // Covers each older version, so the upgrade can start at any step of the ladder.
        for (int v = 1; v <= 7; ++v)
            QTest::addRow("version %d", v) << v << QStringList{} << QStringList{};
        // A column that is already there must be skipped, while the other three counts are still
        // added.
        QTest::addRow("version 4, equipment already has quantity_active")
            << 4 << QStringList{"equipment.quantity_active"} << QStringList{};
        // Version 6 is past the step that adds staff.name, so the upgrade must look at the table's
        // columns and not rely on the version number alone.
        QTest::addRow("version 6, staff lacks name") << 6 << QStringList{} << QStringList{"staff.name"};
    }
    void upgrades()
    {
        QFETCH(int, version);
        QFETCH(QStringList, keep);
        QFETCH(QStringList, drop);
        // A new file in the same folder serves as the model, so the test needs no column lists of
        // its own and follows changes to the schema.
        const QString fresh = path(QStringLiteral("fresh.db"));
        await(LocalDatabase(fresh).open());
        makeOldFile(path(), version, keep, drop);

        LocalDatabase db(path());
        await(db.open());
        QCOMPARE(scalar(path(), "PRAGMA user_version").toLongLong(), 8LL);
        // The hash an older version kept is gone, and nothing else of the row.
        QVERIFY(scalar(path(), "SELECT password FROM users WHERE id = 'u1'").isNull());
        QCOMPARE(scalar(path(), "SELECT email FROM users WHERE id = 'u1'").toString(), "a@b.c");
        // Clearing the hash must not mark the row as changed.
        QCOMPARE(scalar(path(), "SELECT dirty FROM users WHERE id = 'u1'").toLongLong(), 0LL);
        QCOMPARE(scalar(path(), "SELECT count(*) FROM sqlite_master WHERE type = 'trigger'").toLongLong(),
                 2LL);
        auto expected = SqlConnection::open(fresh);
        auto upgraded = SqlConnection::open(path());
        for (const QString &table : schema::tableNames()) {
            // Added columns come last in an upgraded table; compare as sets.
            QStringList want = columnsOf(*expected, table);
            QStringList got = columnsOf(*upgraded, table);
            want.sort();
            got.sort();
            QCOMPARE(got, want);
        }
        // Files below version 3 start without this index and later ones already have it; both must
        // end with exactly one.
        QCOMPARE(
            scalar(path(), "SELECT count(*) FROM sqlite_master WHERE name = 'idx_lockers_unique_name_active'")
                .toLongLong(),
            1LL);
    }

    // Each ends in a clear error, leaves the file as it was, and the next request tries again.
    void badFiles_data()
    {
        // `error` is a fragment that the message must contain, as the full text also holds the
        // file's path, which differs from run to run.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("error");
        QTest::addRow("not a database") << "text"
                                        << "file is not a database";
        QTest::addRow("damaged") << "damaged"
                                 << "malformed";
        QTest::addRow("version 0 holding a table") << "table"
                                                   << "table lockers already exists";
        // The file says version 1 but already has members.shift. That step adds the column without
        // looking first, so SQLite refuses it.
        QTest::addRow("unguarded upgrade statement fails") << "shift"
                                                           << "duplicate column name: shift";
        QTest::addRow("newer version") << "newer"
                                       << "newer version";
    }
    void badFiles()
    {
        QFETCH(QString, kind);
        QFETCH(QString, error);
        if (kind == "text") {
            QFile f(path());
            QVERIFY(f.open(QIODevice::WriteOnly));
            // 29 bytes repeated 200 times give 5800, well beyond the 100-byte header by which
            // SQLite recognises its files.
            f.write(QByteArray("Member list, not a database.\n").repeated(200));
        } else if (kind == "damaged") {
            await(LocalDatabase(path()).open());
            QByteArray bytes = fileBytes(path());
            // The first 100 bytes, SQLite's file header, stay intact. The file is still taken for
            // a database, and the damage shows when the schema is read.
            bytes.replace(100, 3000, QByteArray(3000, '\xA5')); // the schema page
            QFile f(path());
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(bytes);
        } else if (kind == "table") {
            // The version is still 0, so the file is treated as new and the tables are created
            // until lockers is reached. The byte comparison below shows that the tables created
            // before it are taken back.
            SqlConnection::open(path())->execute("CREATE TABLE lockers (id TEXT)");
        } else if (kind == "shift") {
            makeOldFile(path(), 1, {"members.shift"});
        } else if (kind == "newer") {
            await(LocalDatabase(path()).open());
            // One above the current version 8.
            SqlConnection::open(path())->execute("PRAGMA user_version = 9");
        }
        // Taken once the file is complete and its writer is closed, as the reference for the
        // checks that a failed open changes nothing.
        const QByteArray before = fileBytes(path());

        LocalDatabase db(path());
        // The query is the first request, so it triggers the open and receives its error.
        const QString message = errorOf(db.query("members"));
        QVERIFY2(message.startsWith("Could not open the database " + path() + ": "), qPrintable(message));
        QVERIFY2(message.contains(error), qPrintable(message));
        QCOMPARE(fileBytes(path()), before);
        QVERIFY(!db.isOpen());
        QCOMPARE(db.openAttempts(), 1);

        // The failure is not remembered: a second request makes a second attempt, and since the
        // file is unchanged it ends in the same message.
        QCOMPARE(errorOf(db.open()), message);
        QCOMPARE(db.openAttempts(), 2);
        QCOMPARE(fileBytes(path()), before);
    }

    void failedUpgradeIsRolledBackAndRetried()
    {
        makeOldFile(path(), 1, {"members.shift"});
        LocalDatabase db(path());
        QVERIFY(errorOf(db.open()).contains("duplicate column name: shift"));
        QCOMPARE(scalar(path(), "PRAGMA user_version").toLongLong(), 1LL);
        // online_photo_path belongs to the same upgrade group as shift. Its absence, along with
        // the version still being 1, shows that no part of the group was kept.
        QVERIFY(!SqlConnection::open(path())->tableColumns("members").contains("online_photo_path"));

        // Without the extra column this is a regular version 1 file. The same LocalDatabase object
        // must now succeed, with no need to create a new one.
        SqlConnection::open(path())->execute("ALTER TABLE members DROP COLUMN shift");
        await(db.open());
        QVERIFY(db.isOpen());
        QCOMPARE(db.openAttempts(), 2);
        QCOMPARE(scalar(path(), "PRAGMA user_version").toLongLong(), 8LL);
        QVERIFY(SqlConnection::open(path())->tableColumns("members").contains("online_photo_path"));
    }

    void concurrentFirstCallersShareOneOpen_data()
    {
        QTest::addColumn<bool>("good");
        QTest::addRow("open succeeds") << true;
        QTest::addRow("open fails") << false;
    }
    void concurrentFirstCallersShareOneOpen()
    {
        QFETCH(bool, good);
        if (!good) {
            QFile f(path());
            QVERIFY(f.open(QIODevice::WriteOnly));
            // 4096 bytes without SQLite's header, so the open must fail. The file is closed at the
            // end of this block, before the database uses it.
            f.write(QByteArray(4096, 'x'));
        }
        // With the gate shut, all three requests below are made before the open can finish.
        // Without it, the first might be done before the second began, and the test would prove
        // nothing about sharing.
        HeldDatabase db(path());
        auto first = db.open();
        auto second = db.query("plans");
        auto third = db.rawQuery("SELECT 1");
        // One permit is enough for exactly one attempt.
        db.gate.release();
        const QString a = errorOf(std::move(first));
        const QString b = errorOf(std::move(second));
        const QString c = errorOf(std::move(third));
        QCOMPARE(db.openAttempts(), 1);
        // The waiting callers get the same outcome as the first: the same message on failure, or
        // no error at all.
        QCOMPARE(b, a);
        QCOMPARE(c, a);
        QCOMPARE(a.isEmpty(), good);
        QCOMPARE(db.isOpen(), good);

        // The next request after a failure tries again.
        db.gate.release();
        errorOf(db.open());
        QCOMPARE(db.openAttempts(), good ? 1 : 2);
    }

    void lockerNames_data()
    {
        QTest::addColumn<QString>("firstUser");
        QTest::addColumn<QString>("firstName");
        QTest::addColumn<int>("firstDeleted");
        QTest::addColumn<QString>("secondUser");
        QTest::addColumn<QString>("secondName");
        QTest::addColumn<int>("secondDeleted");
        QTest::addColumn<bool>("allowed");
        // lower(trim(name)) gives "locker a" for both names, so they clash although the texts
        // differ in case and blanks.
        QTest::addRow("same name, case and blanks") << "u1"
                                                    << "Locker A" << 0 << "u1"
                                                    << "  locker a " << 0 << false;
        // The second row is deleted and so outside the partial index, which leaves the live one
        // without a rival.
        QTest::addRow("live and soft-deleted") << "u1"
                                               << "A1" << 0 << "u1"
                                               << "a1" << 1 << true;
        // Deleted rows never clash: a name can be deleted any number of times.
        QTest::addRow("two soft-deleted") << "u1"
                                          << "A1" << 1 << "u1"
                                          << "A1" << 1 << true;
        QTest::addRow("other user") << "u1"
                                    << "A1" << 0 << "u2"
                                    << "A1" << 0 << true;
        // SQLite treats NULLs in a unique index as different from each other, so lockers without a
        // user never clash.
        QTest::addRow("no user") << QString() << "A1" << 0 << QString() << "A1" << 0 << true;
    }
    void lockerNames()
    {
        QFETCH(QString, firstUser);
        QFETCH(QString, firstName);
        QFETCH(int, firstDeleted);
        QFETCH(QString, secondUser);
        QFETCH(QString, secondName);
        QFETCH(int, secondDeleted);
        QFETCH(bool, allowed);
        // A null QString becomes an invalid QVariant, so that NULL is stored. An empty but
        // non-null text would be stored as '' and would count as an ordinary user id in the index.
        auto user = [](const QString &u) { return u.isNull() ? QVariant() : QVariant(u); };
        LocalDatabase db(path());
        // Opens the new database as well, since no open() came before. This insert has to succeed
        // in every row; just the second one is put to the test.
        await(db.insert(
            "lockers",
            {{"id", "l1"}, {"user_id", user(firstUser)}, {"name", firstName}, {"is_deleted", firstDeleted}}));
        const QString error = errorOf(db.insert("lockers", {{"id", "l2"},
                                                            {"user_id", user(secondUser)},
                                                            {"name", secondName},
                                                            {"is_deleted", secondDeleted}}));
        QCOMPARE(error.isEmpty(), allowed);
        if (!allowed)
            QVERIFY(error.startsWith("UNIQUE constraint failed"));
    }

    // SQLite checks foreign keys only on connections that switch the check on. These steps show
    // that the declared keys merely describe the tables here.
    void foreignKeysAreNotEnforced()
    {
        LocalDatabase db(path());
        await(db.insert("inventory", {{"id", "p1"}, {"product_name", "Water"}}));
        // No member "nobody" exists, yet the sale is accepted.
        await(db.insert("product_sales", {{"id", "s1"}, {"product_id", "p1"}, {"member_id", "nobody"}}));
        // Returns the number of deleted rows. The declared CASCADE would remove the sale along
        // with its product; that it is still there afterwards shows the rule is not applied, so
        // code that deletes a product must deal with its sales itself.
        QCOMPARE(await(db.remove("inventory", "id = ?", {"p1"})), 1LL);
        QCOMPARE(await(db.query("product_sales")).size(), 1);
    }
};

QTEST_MAIN(SchemaTest)
#include "tst_schema.moc"

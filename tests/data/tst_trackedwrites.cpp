// The change-tracking write rule, ids, the change signal and clearing dirty marks.

#include "data/TrackedWrites.h"
#include "data/Uuid.h"
#include "data/records/AppUser.h"
#include "data/records/Locker.h"
#include "data/records/StaffMember.h"
#include "datatest.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace trelvo;
using namespace trelvo::test;

namespace {

// Runs TrackedWrites against a real database file and checks what each write leaves in the row:
// the owner, updated_at, the dirty flag, change_type and is_deleted. Tests write through m_writes
// and read back through m_db, which also serves to set up states that tracked writes would not
// leave, such as a clean row. Qt Test calls init() and cleanup() around each test and each data
// row, so no rows carry over. Signal checks listen to the shared DataChanges instance, so a spy is
// created after the setup writes it should not count.
Locker locker(const QString &id, const QString &name)
{
    // A fixed past time fills both created_at and updated_at, so a fresh updated_at in a stored
    // row can only come from the write itself.
    const Timestamp created = *Timestamp::parse(u"2024-01-01T09:00:00.000");
    return {id, "user-1", name, std::nullopt, std::nullopt, created, created};
}

} // namespace

class TrackedWritesTest : public QObject
{
    Q_OBJECT

private:
    // Declared first and so destroyed last: the directory has to outlive the database file opened
    // in it.
    std::optional<QTemporaryDir> m_dir;
    std::unique_ptr<LocalDatabase> m_db;
    std::unique_ptr<TrackedWrites> m_writes;

    // Returns the stored row as it is, soft-deleted or not, and an empty Row when the id is
    // absent.
    Row row(const QString &table, const QString &id)
    {
        const auto rows = await(m_db->query(table, {.where = "id = ?", .args = {id}}));
        return rows.isEmpty() ? Row() : rows.first();
    }

private slots:
    void initTestCase()
    {
        // QSettings() picks its store from these two names, so they must be set before init()
        // writes userId.
        QCoreApplication::setOrganizationName("TrelvoTest");
        QCoreApplication::setApplicationName("TrackedWritesTest");
    }
    void init()
    {
        // Signs the user in again each time, because ownerOfInsertedRows removes or overwrites
        // this key.
        QSettings().setValue("userId", "user-1");
        // Replacing the old QTemporaryDir deletes its directory, which gives the next database an
        // empty place to start.
        m_dir.emplace();
        m_db = std::make_unique<LocalDatabase>(m_dir->filePath("gym_management.db"));
        m_writes = std::make_unique<TrackedWrites>(*m_db);
    }
    void cleanup()
    {
        // The writer was built on *m_db, so it goes before the database does.
        m_writes.reset();
        m_db.reset();
    }

    void insertStampsTheRow()
    {
        // Taken before the write to give updated_at a lower bound.
        const Timestamp before = Timestamp::now();
        await(m_writes->insert("lockers", locker("l1", "A-01")));
        const Row r = row("lockers", "l1");
        QCOMPARE(r.value(u"user_id"), QVariant("user-1"));
        QCOMPARE(r.value(u"dirty"), QVariant(qint64(1)));
        QCOMPARE(r.value(u"change_type"), QVariant("insert"));
        QCOMPARE(r.value(u"is_deleted"), QVariant(qint64(0)));
        const auto updated = Timestamp::parse(r.value(u"updated_at").toString());
        QVERIFY(updated && !updated->isUtc());
        QVERIFY(!updated->isBefore(before));
        // Only updated_at is stamped; the creation time passed in the record is kept.
        QCOMPARE(r.value(u"created_at"), QVariant("2024-01-01T09:00:00.000"));
    }

    void ownerOfInsertedRows_data()
    {
        QTest::addColumn<QString>("table");
        // An invalid QVariant here means that nobody is signed in.
        QTest::addColumn<QVariant>("signedIn");
        QTest::addColumn<Owner>("owner");
        QTest::addColumn<QVariant>("stored");
        QTest::addRow("signed in") << "lockers" << QVariant("user-1") << Owner::SignedInUser
                                   << QVariant("user-1");
        // The locker record itself carries user-1, yet NULL is stored: with SignedInUser the
        // settings decide and the row's own value is ignored.
        QTest::addRow("signed out") << "lockers" << QVariant() << Owner::SignedInUser << QVariant();
        QTest::addRow("kept from the row, signed out")
            << "staff" << QVariant() << Owner::FromRow << QVariant("");
        // FromRow is the reverse case: the staff row's empty user_id stays empty even while user-1
        // is signed in.
        QTest::addRow("kept from the row, signed in")
            << "staff" << QVariant("user-1") << Owner::FromRow << QVariant("");
    }
    void ownerOfInsertedRows()
    {
        QFETCH(QString, table);
        QFETCH(QVariant, signedIn);
        QFETCH(Owner, owner);
        QFETCH(QVariant, stored);
        if (signedIn.isValid())
            QSettings().setValue("userId", signedIn);
        else
            QSettings().remove("userId");
        const Timestamp now = Timestamp::now();
        const Row source =
            table == "staff"
                ? StaffMember{"x1", "", "Reza", "Coach", "Morning", 500, {}, {}, {}, now, now, 0}.toRow()
                : locker("x1", "B-02").toRow();
        await(m_writes->insert(table, source, owner));
        const QVariant userId = row(table, "x1").value(u"user_id");
        // Nullness is compared on its own to keep NULL (signed out) apart from an empty string
        // (kept from the row).
        QCOMPARE(userId.isNull(), stored.isNull());
        QCOMPARE(userId, stored);
    }

    void usersRowsHaveNoOwnerColumn()
    {
        const Timestamp now = Timestamp::now();
        // If the insert added a user_id to a table without that column, the statement would fail
        // and no row would be found below.
        await(m_writes->insert("users", AppUser{"user-1", "Admin", "a@example.com", "admin", {}, now, now}));
        QCOMPARE(row("users", "user-1").value(u"change_type"), QVariant("insert"));
    }

    void insertReplacesASoftDeletedRow()
    {
        await(m_writes->insert("lockers", locker("l1", "A-01")));
        // The row stays in the table under its id, so the next insert of l1 meets an existing key.
        await(m_writes->softDelete("lockers", "l1"));
        QCOMPARE(row("lockers", "l1").value(u"is_deleted"), QVariant(qint64(1)));
        await(m_writes->insert("lockers", locker("l1", "A-01 again")));
        const auto rows = await(m_db->query("lockers"));
        // One row shows that the old one was replaced, and the checks below that its deleted mark
        // went with it.
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0].value(u"name"), QVariant("A-01 again"));
        QCOMPARE(rows[0].value(u"change_type"), QVariant("insert"));
        QCOMPARE(rows[0].value(u"is_deleted"), QVariant(qint64(0)));
    }

    void updateRewritesTheRow()
    {
        Locker l = locker("l1", "A-01");
        await(m_writes->insert("lockers", l));
        // Written past the tracker, so the dirty flag seen later can only have been set by the
        // update under test.
        await(m_db->update("lockers", {{"dirty", 0}})); // as if uploaded
        const Row before = row("lockers", "l1");
        l.name = "A-02";
        l.user_id = "user-1";
        QCOMPARE(await(m_writes->update("lockers", l)), qint64(1));
        const Row after = row("lockers", "l1");
        QCOMPARE(after.value(u"name"), QVariant("A-02"));
        QCOMPARE(after.value(u"change_type"), QVariant("update"));
        QCOMPARE(after.value(u"dirty"), QVariant(qint64(1)));
        QCOMPARE(after.value(u"is_deleted"), QVariant(qint64(0)));
        QCOMPARE(after.value(u"created_at"), before.value(u"created_at"));
        // The stamp must be strictly later, since clearDirty tells an edited row from an uploaded
        // one by its updated_at.
        QVERIFY(Timestamp::parse(after.value(u"updated_at").toString())
                    ->isAfter(*Timestamp::parse(before.value(u"updated_at").toString())));
        // An unknown id changes nothing and is reported as a count of 0, not as an error or a new
        // row.
        QCOMPARE(await(m_writes->update("lockers", locker("nobody", "Z"))), qint64(0));
    }

    void softDeleteKeepsTheRow()
    {
        await(m_writes->insert("lockers", locker("l1", "A-01")));
        const Row before = row("lockers", "l1");
        QCOMPARE(await(m_writes->softDelete("lockers", "l1")), qint64(1));
        const Row after = row("lockers", "l1");
        QCOMPARE(after.value(u"is_deleted"), QVariant(qint64(1)));
        QCOMPARE(after.value(u"dirty"), QVariant(qint64(1)));
        QCOMPARE(after.value(u"change_type"), QVariant("delete"));
        // The data columns stay as they were; only the tracking columns may change.
        for (const char *column : {"id", "user_id", "name", "member_id", "created_at"})
            QCOMPARE(after.value(QString::fromLatin1(column)), before.value(QString::fromLatin1(column)));
        QCOMPARE(await(m_db->query("lockers", {.where = "is_deleted = 0"})).size(), 0);
    }

    void cascadeInATransaction()
    {
        await(m_writes->insert(
            "lockers", locker("l1", "A-01").copyWith({.updated_at = Timestamp::now(), .member_id = "m1"})));
        await(m_writes->insert(
            "lockers", locker("l2", "A-02").copyWith({.updated_at = Timestamp::now(), .member_id = "m1"})));
        await(m_writes->insert("members", {{"id", "m1"}, {"name", "Ahmad"}}));
        // With no condition given this resets both lockers, so the later "update" and dirty marks
        // must come from the transaction.
        await(m_db->update("lockers", {{"dirty", 0}, {"change_type", "insert"}}));
        QSignalSpy spy(&DataChanges::instance(), &DataChanges::changed);
        // The value returned by the function becomes the result of the transaction, here the
        // number of lockers freed.
        const qint64 freed = await(m_writes->transaction([](TrackedTransaction &t) {
            t.softDelete("members", "m1");
            // An empty QVariant is stored as NULL, which unassigns both lockers that pointed at
            // m1.
            return t.updateWhere("lockers", {{"member_id", QVariant()}}, "member_id = ?", {"m1"});
        }));
        QCOMPARE(freed, qint64(2));
        for (const char *id : {"l1", "l2"}) {
            const Row r = row("lockers", id);
            QVERIFY(r.isNull(u"member_id"));
            QCOMPARE(r.value(u"change_type"), QVariant("update"));
            QCOMPARE(r.value(u"dirty"), QVariant(qint64(1)));
        }
        // Three rows changed but two signals arrive: one per table, in the order in which the
        // tables were first written.
        QCOMPARE(spy.size(), 2);
        QCOMPARE(spy[0][0].toString(), "members");
        QCOMPARE(spy[1][0].toString(), "lockers");
    }

    void failedWritesAreRolledBackAndNotAnnounced()
    {
        await(m_writes->insert("lockers", locker("l1", "A-01")));
        await(m_writes->insert("lockers", locker("l2", "A-02")));
        QSignalSpy spy(&DataChanges::instance(), &DataChanges::changed);
        // The rename of l1 succeeds on its own. The insert then clashes with it, because " a-05 "
        // and "A-05" normalise to the same name, and that must undo the rename too.
        const QString error = errorOf(m_writes->transaction([](TrackedTransaction &t) {
            t.update("lockers", locker("l1", "A-05").toRow());
            t.insert("lockers", locker("l3", " a-05 ").toRow()); // same normalised name, same owner
        }));
        QVERIFY2(error.startsWith("UNIQUE constraint failed"), qPrintable(error));
        QCOMPARE(row("lockers", "l1").value(u"name"), QVariant("A-01"));
        QVERIFY(row("lockers", "l3").isEmpty());
        // A single failed write has to stay just as silent as a failed transaction.
        QVERIFY(!errorOf(m_writes->insert("lockers", Row{{"id", "l4"}, {"colour", "red"}})).isEmpty());
        QCOMPARE(spy.size(), 0);

        // An insert replaces the row with its own id, never another row it collides with.
        QVERIFY(errorOf(m_writes->insert("lockers", locker("l2", "a-01")))
                    .startsWith("UNIQUE constraint failed"));
        // SQLite's INSERT OR REPLACE would have deleted l1 here to make room for the clashing
        // name.
        QCOMPARE(row("lockers", "l1").value(u"name"), QVariant("A-01"));
        QCOMPARE(row("lockers", "l2").value(u"name"), QVariant("A-02"));
        QCOMPARE(spy.size(), 0);

        // A write that succeeds does reach the spy, which shows that the zero counts above were
        // not due to a dead connection.
        await(m_writes->update("lockers", locker("l1", "A-09")));
        QCOMPARE(spy.size(), 1);
        QCOMPARE(spy[0][0].toString(), "lockers");
    }

    void batchInsertIsOneTransaction()
    {
        QList<Row> rows;
        for (int i = 0; i < 50; ++i)
            rows << locker(newId(), QStringLiteral("Locker %1").arg(i)).toRow();
        // It clashes with "Locker 7" from the loop, as names are compared without regard to case.
        // Being last, it fails after 50 good rows.
        rows << locker(newId(), "locker 7").toRow(); // duplicate name: the whole batch fails
        QVERIFY(!errorOf(m_writes->insertAll("lockers", rows)).isEmpty());
        QCOMPARE(await(m_db->query("lockers")).size(), 0);
        rows.removeLast();
        QCOMPARE(await(m_writes->insertAll("lockers", rows)), qint64(50));
        QCOMPARE(
            await(m_db->query("lockers", {.where = "dirty = 1 AND user_id = ?", .args = {"user-1"}})).size(),
            50);
    }

    // An edit made while an upload is under way keeps its dirty mark.
    void clearDirtySparesRowsEditedMeanwhile()
    {
        await(m_writes->insert("lockers", locker("l1", "A-01")));
        await(m_writes->insert("lockers", locker("l2", "A-02")));
        // Goes around the tracker to get a dirty row whose updated_at is NULL.
        await(m_db->insert("lockers", {{"id", "l3"}, {"name", "A-03"}, {"dirty", 1}})); // no updated_at

        QList<DirtyMark> uploaded;
        // Each mark remembers the updated_at seen at upload time, which is later matched against
        // the stored one.
        for (const Row &r : await(m_db->query("lockers", {.where = "dirty = 1"})))
            uploaded << DirtyMark{r.value(u"id").toString(), r.value(u"updated_at")};
        QCOMPARE(uploaded.size(), 3);

        // Gives l2 a new updated_at, so the mark taken above no longer fits it.
        await(m_writes->update("lockers",
                               locker("l2", "A-02 renamed").copyWith({.updated_at = Timestamp::now()})));
        QSignalSpy spy(&DataChanges::instance(), &DataChanges::changed);
        // l1 and l3 are cleared and l2 is spared. For l3 a NULL mark must match a NULL column,
        // which a plain SQL "=" would never do.
        QCOMPARE(await(m_writes->clearDirty("lockers", uploaded)), qint64(2));
        QCOMPARE(row("lockers", "l1").value(u"dirty"), QVariant(qint64(0)));
        QCOMPARE(row("lockers", "l2").value(u"dirty"), QVariant(qint64(1)));
        QCOMPARE(row("lockers", "l3").value(u"dirty"), QVariant(qint64(0)));
        QCOMPARE(row("lockers", "l1").value(u"change_type"), QVariant("insert"));
        // Clearing marks alters no user data, so it is not announced.
        QCOMPARE(spy.size(), 0);
    }

    void idsAreVersion4()
    {
        static const QRegularExpression form(
            QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"));
        QSet<QString> seen;
        for (int i = 0; i < 2000; ++i) {
            const QString id = newId();
            QCOMPARE(id.size(), 36);
            // Groups of 8 and 4 digits with their dashes put the version digit at index 14. Five
            // characters on, index 19 holds the variant digit, one of 8, 9, a or b.
            QCOMPARE(id.at(14), QChar('4'));
            QVERIFY(QStringLiteral("89ab").contains(id.at(19)));
            QVERIFY2(form.match(id).hasMatch(), qPrintable(id));
            seen.insert(id);
        }
        // The set drops repeats, so a full count means that no id came up twice.
        QCOMPARE(seen.size(), 2000);
    }
};

QTEST_MAIN(TrackedWritesTest)
#include "tst_trackedwrites.moc"

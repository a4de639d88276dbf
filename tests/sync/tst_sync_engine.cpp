// The sync engine against the real local backend: the guards of a run, the
// upload and download phases, the merge rules, failures half-way, batches and
// pages, and the write and online triggers.

#include "auth/AuthState.h"
#include "data/DataChanges.h"
#include "data/Timestamp.h"
#include "sync/SyncHealth.h"
#include "synctest.h"

#include <QRegularExpression>
#include <QSet>
#include <QTest>

using namespace trelvo;
using namespace trelvo::test;

namespace {

// Has no id, which TestPc::insert then adds. The created_at given here is kept, because only
// absent columns are filled in there.
Row member(const QString &name)
{
    return {{QStringLiteral("name"), name},
            {QStringLiteral("email"), name + QStringLiteral("@example.com")},
            {QStringLiteral("status"), QStringLiteral("active")},
            {QStringLiteral("created_at"), Timestamp::now().toString()}};
}

// Check-ins with their ids, for tables of several pages.
QList<Row> checkIns(int count)
{
    QList<Row> rows;
    for (int i = 0; i < count; ++i) {
        const QString now = Timestamp::now().toString();
        // The ids are made here because callers hand the list to TrackedWrites::insertAll, past
        // the filling-in that TestPc::insert does. Seven member ids take turns, so i = 8 gives m1
        // again.
        rows.append({{QStringLiteral("id"), newId()},
                     {QStringLiteral("member_id"), QStringLiteral("m%1").arg(i % 7)},
                     {QStringLiteral("check_in"), now},
                     {QStringLiteral("created_at"), now}});
    }
    return rows;
}

// Enough of a row for tables whose main column is name. It also serves as the values of an update,
// where it replaces created_at along with the name.
Row simple(const QString &name)
{
    return {{QStringLiteral("name"), name}, {QStringLiteral("created_at"), Timestamp::now().toString()}};
}

// A stand-in for the platform's connectivity monitor.
class FakeConnectivity : public Connectivity
{
public:
    // Emits nothing, so the first state can be learned only by calling check().
    explicit FakeConnectivity(ConnectivityReport report) : m_report(std::move(report)) {}
    // Completes without suspending, so whoever awaits it goes straight on.
    QCoro::Task<ConnectivityReport> check() override { co_return m_report; }
    void report(ConnectivityReport report)
    {
        // Stored before the signal goes out, so a slot that calls check() while handling it gets
        // the new state and not the previous one.
        m_report = report;
        Q_EMIT changed(report);
    }

private:
    ConnectivityReport m_report;
};

// "wifi,ethernet" gives Wifi and then Ethernet. A word that is neither gives None, so "none" is a
// report with one None entry, while an empty text gives an empty report because empty parts are
// skipped.
ConnectivityReport reportFrom(const QString &text)
{
    ConnectivityReport report;
    for (const QString &kind : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        if (kind == QLatin1String("wifi"))
            report << ConnectionKind::Wifi;
        else if (kind == QLatin1String("ethernet"))
            report << ConnectionKind::Ethernet;
        else
            report << ConnectionKind::None;
    }
    return report;
}

} // namespace

// Every case makes a fresh account, so rows of one case cannot show up in another. A case drives
// one or two PCs through the service and then compares what they hold, above all the dirty mark,
// with the backend's rows and the log lines. Both PCs log to the same observer, so a case clears
// or creates its LogLines just before the run it looks at.
class SyncEngineTest : public QObject
{
    Q_OBJECT

    std::optional<DevBackendTestClient> m_backend;

    DevBackendTestClient::User newUser() { return m_backend->createUser(QStringLiteral("sync")); }
    // Signs in anew on each call, so a look at the backend uses a session of its own and does not
    // touch the one a PC is syncing with.
    QString token(const DevBackendTestClient::User &user) { return m_backend->signIn(user).accessToken; }

private slots:
    // Qt Test runs this before the first case; the helpers and cases dereference m_backend without
    // asking whether it is set.
    void initTestCase() { m_backend = DevBackendTestClient::fromEnvironment(); }
    // Runs after each case and each data row, even a failed one, so a fault left unspent cannot
    // hit the next.
    void cleanup() { m_backend->clearFaults(); }

    // The isSyncEnabled preference holds back run(false) but not run(true). A skipped run is no
    // error: it leaves one log line, and the row stays dirty until a full run sends it.
    void disabledSyncSkipsAutomaticRunsOnly()
    {
        Gym gym(*m_backend, QStringLiteral("sync"), 1);
        TestPc &pc = gym.pc(0);
        const auto &user = gym.user();
        await(pc.sync().preferences().setValue(QStringLiteral("isSyncEnabled"), false));
        const QString id = pc.insert(QStringLiteral("members"), member(QStringLiteral("Dana")));

        // Observing starts after the set-up, so the exact comparison below sees the lines of the
        // run alone.
        LogLines log;
        pc.run(false);
        QCOMPARE(log.lines(), QStringList{QStringLiteral("Sync is disabled. Skipping auto-sync.")});
        QCOMPARE(pc.row(QStringLiteral("members"), id)->value(u"dirty").toLongLong(), 1);

        pc.run(true);
        QVERIFY(log.contains(QStringLiteral("Starting sync... (Full sync: true)")));
        QVERIFY(log.contains(QStringLiteral("Uploading 1 changes for table members")));
        QVERIFY(log.contains(QStringLiteral("Sync completed successfully.")));
        QCOMPARE(pc.row(QStringLiteral("members"), id)->value(u"dirty").toLongLong(), 0);
        QVERIFY(backendRow(*m_backend, token(user), QStringLiteral("members"), id));
    }

    // A run begins at the call to run() and not when its task is awaited, so the first one is
    // already under way when the second is asked for. The second ends early and is not queued,
    // even though it asked for a full run and the first did not.
    void runAskedForDuringARunIsDropped()
    {
        Gym gym(*m_backend, QStringLiteral("sync"), 1);
        TestPc &pc = gym.pc(0);
        LogLines log;
        auto first = pc.sync().run(false);
        auto second = pc.sync().run(true);
        await(std::move(second));
        // Needed for the case to mean anything: had the first run ended by now, the second would
        // not have been asked for during it.
        QVERIFY(pc.sync().isSyncing());
        await(std::move(first));
        QCOMPARE(log.count(QStringLiteral("Starting sync... (Full sync: false)")), 1);
        QVERIFY(!log.contains(QStringLiteral("Starting sync... (Full sync: true)")));
        QCOMPARE(log.count(QStringLiteral("Sync completed successfully.")), 1);
    }

    // A full run overrides the switched-off preference but not the offline state. It ends without
    // an error and without a single log line, and the row waits, still dirty.
    void offlineRunDoesNothing()
    {
        Gym gym(*m_backend, QStringLiteral("sync"), 1);
        TestPc &pc = gym.pc(0);
        // signIn() has set the service online, so this must come after the gym is made.
        pc.sync().setOnline(false);
        const QString id = pc.insert(QStringLiteral("plans"), simple(QStringLiteral("Gold")));
        LogLines log;
        pc.run(true);
        QVERIFY(log.lines().isEmpty());
        QCOMPARE(pc.row(QStringLiteral("plans"), id)->value(u"dirty").toLongLong(), 1);
    }

    void runWithoutUserMovesNothingButSucceeds()
    {
        // No signIn() here, so this PC's preference file holds no userId. That call also sets the
        // service online, which is therefore done by hand on the next line; otherwise the run
        // would stop at the offline check and log nothing.
        TestPc pc(*m_backend, newUser());
        pc.sync().setOnline(true);
        LogLines log;
        pc.run(false);
        // The exact list shows that no table is even mentioned between start and end, neither for
        // upload nor for download.
        QCOMPARE(log.lines(), (QStringList{QStringLiteral("Starting sync... (Full sync: false)"),
                                           QStringLiteral("Sync completed successfully.")}));
    }

    void logLinesOfARun()
    {
        Gym gym(*m_backend, QStringLiteral("sync"), 1);
        TestPc &pc = gym.pc(0);
        pc.insert(QStringLiteral("plans"), simple(QStringLiteral("Gold")));
        LogLines log;
        pc.run(false);
        const QStringList &lines = log.lines();
        QCOMPARE(lines.first(), QStringLiteral("Starting sync... (Full sync: false)"));
        // Tables go up in a fixed order that begins with users. Plans at index 3 leaves room for
        // the line of one table between them, so a table added ahead of plans shifts these
        // indexes.
        QCOMPARE(lines.at(1), QStringLiteral("No changes to upload for table users"));
        QCOMPARE(lines.at(3), QStringLiteral("Uploading 1 changes for table plans"));
        QVERIFY(lines.contains(QStringLiteral("Starting download of changes...")));
        QVERIFY(lines.contains(QStringLiteral("No new changes from server for table clubs")));
        // The plan just uploaded comes down again in the same run, because no cursor was stored
        // yet and the download asks for every row.
        QVERIFY(lines.contains(QStringLiteral("Downloading 1 changes for table plans")));
        QCOMPARE(lines.last(), QStringLiteral("Sync completed successfully."));
    }

    // With no cursor stored (first run, or the store cleared) an incremental
    // run downloads every row of the account; rows removed locally by a plain
    // delete come back.
    void noCursorDownloadsEverything()
    {
        Gym gym(*m_backend, QStringLiteral("sync"));
        TestPc &a = gym.pc(0), &b = gym.pc(1);
        const auto &user = gym.user();
        const QString memberId = a.insert(QStringLiteral("members"), member(QStringLiteral("Ari")));
        a.insert(QStringLiteral("attendance"), {{QStringLiteral("member_id"), memberId},
                                                {QStringLiteral("check_in"), Timestamp::now().toString()},
                                                {QStringLiteral("created_at"), Timestamp::now().toString()}});
        // a has to upload before b runs, since b can receive only what the backend holds by then.
        a.run();
        b.run();
        QCOMPARE(b.count(QStringLiteral("attendance")), 1);
        QVERIFY(!await(b.sync().preferences().lastSyncAt()).isEmpty());

        // A member deleted with its check-ins removed physically.
        b.sync().setSafetyOverlap(std::chrono::milliseconds(0));
        // Plain SQL goes past TrackedWrites, so no dirty row tells the backend of the deletion. It
        // keeps its check-in, and only a download can bring that back.
        b.execute(QStringLiteral("DELETE FROM attendance"));
        // This depends on the overlap being zero. With a wider one the run asks again for rows
        // from shortly before the cursor, and the check-in, only moments old, could return here
        // already.
        b.run(false);
        QCOMPARE(b.count(QStringLiteral("attendance")), 0); // the cursor has passed them
        b.run(true);
        QCOMPARE(b.count(QStringLiteral("attendance")), 1); // a full run brings them back
        b.execute(QStringLiteral("DELETE FROM attendance"));
        await(b.sync().preferences().remove(QStringLiteral("last_sync_at")));
        b.run(false);
        QCOMPARE(b.count(QStringLiteral("attendance")), 1);
        // A downloaded row is merged clean. If it arrived dirty, the next run would send it back
        // up as though it had been changed here.
        QCOMPARE(b.row(QStringLiteral("attendance"),
                       b.rows(QStringLiteral("attendance")).first().value(u"id").toString())
                     ->value(u"dirty")
                     .toLongLong(),
                 0);
    }

    void softDeleteTravelsUpAndDown()
    {
        Gym gym(*m_backend, QStringLiteral("sync"));
        TestPc &a = gym.pc(0), &b = gym.pc(1);
        const auto &user = gym.user();
        const QString id = a.insert(QStringLiteral("members"), member(QStringLiteral("Bo")));
        a.run();
        b.run();
        a.softDelete(QStringLiteral("members"), id);
        a.run();
        // The row can be dereferenced because a soft delete keeps it: is_deleted is set and the
        // row goes up like any other change, after which the dirty mark is cleared.
        const Row local = *a.row(QStringLiteral("members"), id);
        QCOMPARE(local.value(u"is_deleted").toLongLong(), 1);
        QCOMPARE(local.value(u"dirty").toLongLong(), 0);
        const QJsonObject remote = *backendRow(*m_backend, token(user), QStringLiteral("members"), id);
        QCOMPARE(remote.value("is_deleted").toInt(), 1);
        // The time of the change travels unaltered, from this PC to the backend and on to the
        // other PC, so the three copies can be compared by updated_at.
        QCOMPARE(remote.value("updated_at").toString(), local.value(u"updated_at").toString());

        b.run();
        // b holds the row from its first run, so the deletion reaches it as a change to an
        // existing row; deletedRowNewHereIsNotCreated covers a PC that never had it.
        const Row there = *b.row(QStringLiteral("members"), id);
        QCOMPARE(there.value(u"is_deleted").toLongLong(), 1);
        QCOMPARE(there.value(u"updated_at").toString(), local.value(u"updated_at").toString());
        QCOMPARE(there.value(u"dirty").toLongLong(), 0);
        QCOMPARE(there.value(u"change_type").toString(), QString()); // a merge never sets it
    }

    void deletedRowNewHereIsNotCreated()
    {
        Gym gym(*m_backend, QStringLiteral("sync"));
        TestPc &a = gym.pc(0), &b = gym.pc(1);
        const auto &user = gym.user();
        const QString id = a.insert(QStringLiteral("lockers"), simple(QStringLiteral("L1")));
        a.softDelete(QStringLiteral("lockers"), id);
        // This is a's first run, so the row goes up already deleted and the backend never offers b
        // a live version.
        a.run();
        // A full run asks for every row, so what keeps the locker out is the merge, which does not
        // insert a row that arrives deleted, and not a cursor that has passed it.
        b.run(true);
        QVERIFY(!b.row(QStringLiteral("lockers"), id));
    }

    void newerLocalRowIsKeptOnAFullRun()
    {
        Gym gym(*m_backend, QStringLiteral("sync"));
        TestPc &a = gym.pc(0), &b = gym.pc(1);
        const auto &user = gym.user();
        const QString id = a.insert(QStringLiteral("staff"), simple(QStringLiteral("Cy")));
        a.run();
        b.run();
        // A later local version that is not dirty (so nothing uploads it).
        const QString later = Timestamp::now().addDays(1).toString();
        // Plain SQL sets a time one day ahead without the dirty mark. Were the row dirty, the run
        // would first upload it, both sides would agree, and the merge would have nothing to
        // decide.
        b.execute(QStringLiteral("UPDATE staff SET name = ?, updated_at = ? WHERE id = ?"),
                  {QStringLiteral("Cy local"), later, id});
        // Being full, the run fetches the staff row again although it has not changed on the
        // backend. Its updated_at is about a day older than the local one, so the local version
        // wins.
        b.run(true);
        const Row row = *b.row(QStringLiteral("staff"), id);
        QCOMPARE(row.value(u"name").toString(), QStringLiteral("Cy local"));
        QCOMPARE(row.value(u"updated_at").toString(), later);
    }

    void usersTableMovesOnlyTheSignedInRow()
    {
        Gym gym(*m_backend, QStringLiteral("sync"));
        TestPc &a = gym.pc(0), &b = gym.pc(1);
        const auto &user = gym.user();
        const QString otherId = newId();
        for (const QString &id : {user.id, otherId})
            a.insert(QStringLiteral("users"), {{QStringLiteral("id"), id},
                                               {QStringLiteral("email"), id + QStringLiteral("@example.com")},
                                               {QStringLiteral("role"), QStringLiteral("user")}});
        LogLines log;
        a.run();
        // Two users rows are dirty but the line says 1: the row whose id is not the signed-in
        // user's is left out of the upload and so keeps its dirty mark.
        QVERIFY(log.contains(QStringLiteral("Uploading 1 changes for table users")));
        QCOMPARE(a.row(QStringLiteral("users"), user.id)->value(u"dirty").toLongLong(), 0);
        QCOMPARE(a.row(QStringLiteral("users"), otherId)->value(u"dirty").toLongLong(), 1);
        b.run();
        QCOMPARE(b.count(QStringLiteral("users")), 1);
        QVERIFY(b.row(QStringLiteral("users"), user.id));
    }

    // A failure while uploading members stops the run: earlier tables are
    // sent and clean, members and every later table stay dirty, nothing is
    // downloaded and the cursor does not move. The next run sends them.
    void failureUploadingMembers_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("times");
        QTest::addRow("HTTP 500") << "status" << 1;
        // The fault covers five requests, so further attempts after the first dropped connection
        // are dropped too.
        QTest::addRow("connection dropped") << "drop" << 5;
        // The backend stores the rows and only then answers with an error. The PC cannot tell,
        // keeps them dirty and sends them again, so an upload must be able to meet rows that exist
        // already.
        QTest::addRow("written, then HTTP 503") << "status-after" << 1;
    }
    void failureUploadingMembers()
    {
        QFETCH(QString, action);
        QFETCH(int, times);
        Gym gym(*m_backend, QStringLiteral("sync"), 1);
        TestPc &a = gym.pc(0);
        const auto &user = gym.user();
        // A clean run first, so that a cursor is stored and the comparison after the failure is
        // with a real value and not an empty one.
        a.run();
        const QString cursorBefore = await(a.sync().preferences().lastSyncAt());
        // The rows lie on both sides of members in the upload order: plans goes before it,
        // memberships and inventory after it.
        const QString planId = a.insert(QStringLiteral("plans"), simple(QStringLiteral("Gold")));
        const QString memberId = a.insert(QStringLiteral("members"), member(QStringLiteral("Eve")));
        const QString membershipId =
            a.insert(QStringLiteral("memberships"), {{QStringLiteral("member_id"), memberId}});
        const QString productId = a.insert(QStringLiteral("inventory"),
                                           {{QStringLiteral("product_name"), QStringLiteral("Water")}});
        // Tied to POST on the members path, so uploads of other tables pass, and a download of
        // members, which is a GET, would not use the fault up.
        m_backend->addFault({{"method", "POST"},
                             {"path", "/rest/v1/members"},
                             {"action", action},
                             {"status", action == QLatin1String("status-after") ? 503 : 500},
                             {"times", times}});

        LogLines log;
        const QString error = a.runError();
        QVERIFY(!error.isEmpty());
        // One error text appears in three places: the line naming the table, the last line of the
        // run and the exception that run() throws.
        QVERIFY2(log.contains(QStringLiteral("Error uploading members: ") + error),
                 qPrintable(log.lines().join('\n')));
        QCOMPARE(log.lines().last(), QStringLiteral("Sync failed: ") + error);
        // A failed request ends the run before the download phase. Rows that the server refuses do
        // not, as refusedRowsAreReportedAndSkipped shows.
        QVERIFY(!log.contains(QStringLiteral("Starting download of changes...")));
        QCOMPARE(a.row(QStringLiteral("plans"), planId)->value(u"dirty").toLongLong(), 0);
        for (const auto &[table, id] : {std::pair{QStringLiteral("members"), memberId},
                                        std::pair{QStringLiteral("memberships"), membershipId},
                                        std::pair{QStringLiteral("inventory"), productId}})
            QCOMPARE(a.row(table, id)->value(u"dirty").toLongLong(), 1);
        QCOMPARE(await(a.sync().preferences().lastSyncAt()), cursorBefore);
        // Had the run gone on after the failure, the membership would be on the backend by now,
        // whatever its local dirty mark says.
        QVERIFY(!backendRow(*m_backend, token(user), QStringLiteral("memberships"), membershipId));

        // The dropped-connection row may leave some of its five faults unspent, and they would hit
        // the run that has to succeed.
        m_backend->clearFaults();
        a.run();
        QCOMPARE(a.count(QStringLiteral("members"), QStringLiteral("dirty = 1")), 0);
        QCOMPARE(a.count(QStringLiteral("inventory"), QStringLiteral("dirty = 1")), 0);
        QVERIFY(backendRow(*m_backend, token(user), QStringLiteral("memberships"), membershipId));
    }

    // A failure while downloading members: tables before it stay merged,
    // nothing of members is written, later tables are not asked for and the
    // cursor does not move. The next run completes the download.
    void failureDownloadingMembers_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addRow("HTTP 500") << "status";
        // Part of the answer has arrived when the connection breaks; none of the 40 members may be
        // written from it.
        QTest::addRow("answer cut in the middle") << "drop-after";
    }
    void failureDownloadingMembers()
    {
        QFETCH(QString, action);
        Gym gym(*m_backend, QStringLiteral("sync"));
        TestPc &a = gym.pc(0), &b = gym.pc(1);
        const auto &user = gym.user();
        const QString planId = a.insert(QStringLiteral("plans"), simple(QStringLiteral("Gold")));
        QList<Row> members;
        for (int i = 0; i < 40; ++i)
            members.append(member(QStringLiteral("Member %1").arg(i)));
        for (const Row &row : members)
            a.insert(QStringLiteral("members"), row);
        const QString productId =
            a.insert(QStringLiteral("inventory"), {{QStringLiteral("product_name"), QStringLiteral("Bar")}});
        a.run();

        // Added only after a's run, because that run downloads members too and would have used up
        // the single fault.
        m_backend->addFault(
            {{"method", "GET"}, {"path", "/rest/v1/members"}, {"action", action}, {"times", 1}});
        LogLines log;
        const QString error = b.runError();
        QVERIFY(!error.isEmpty());
        QVERIFY2(log.contains(QStringLiteral("Error downloading changes: ") + error),
                 qPrintable(log.lines().join('\n')));
        // Plans comes before members in the download order and inventory after it, so the three
        // checks show the tables before, at and after the failure.
        QVERIFY(b.row(QStringLiteral("plans"), planId));
        QCOMPARE(b.count(QStringLiteral("members")), 0);
        QVERIFY(!b.row(QStringLiteral("inventory"), productId));
        // b has never finished a run, so for it a cursor that did not move is one that is still
        // empty.
        QVERIFY(await(b.sync().preferences().lastSyncAt()).isEmpty());

        b.run();
        QCOMPARE(b.count(QStringLiteral("members")), 40);
        QVERIFY(b.row(QStringLiteral("inventory"), productId));
    }

    // More dirty rows than one request takes go in batches of 500, each
    // cleared once accepted; more rows than one answer holds come in pages.
    void batchesAndPages()
    {
        Gym gym(*m_backend, QStringLiteral("sync"));
        TestPc &a = gym.pc(0), &b = gym.pc(1);
        const auto &user = gym.user();
        // 2300 rows fill four upload batches of 500 and leave 300 for a fifth; on the way down
        // they fill two pages of 1000 and leave 300.
        const QList<Row> rows = checkIns(2300);
        TrackedWrites writes(a.db());
        QCOMPARE(await(writes.insertAll(QStringLiteral("attendance"), rows)), 2300);

        // The first two batches pass, the third fails.
        m_backend->addFault({{"method", "POST"},
                             {"path", "/rest/v1/attendance"},
                             {"action", "delay"},
                             {"delayMs", 0},
                             {"times", 2}});
        // Faults for the same request are spent in the order they were added: the two delays of 0
        // ms let two batches through unharmed, and the third meets this one.
        m_backend->addFault(
            {{"method", "POST"}, {"path", "/rest/v1/attendance"}, {"action", "status"}, {"times", 1}});
        QVERIFY(!a.runError().isEmpty());
        // Two accepted batches cleared 2 x 500 = 1000 of the 2300 rows. The failed batch clears
        // none of its own, and the two behind it were not sent.
        QCOMPARE(a.count(QStringLiteral("attendance"), QStringLiteral("dirty = 1")), 1300);

        LogLines log;
        a.run();
        // The count is for the whole table and not for one request: the 1300 rows left go up as
        // 500, 500 and 300.
        QVERIFY(log.contains(QStringLiteral("Uploading 1300 changes for table attendance")));
        QCOMPARE(a.count(QStringLiteral("attendance"), QStringLiteral("dirty = 1")), 0);
        QCOMPARE(backendRows(*m_backend, token(user), QStringLiteral("attendance")).size(), 2300);

        log.clear();
        b.run();
        // The download logs one line for each page, unlike the upload, which logs one for the
        // table.
        QCOMPARE(log.count(QStringLiteral("Downloading 1000 changes for table attendance")), 2);
        QCOMPARE(log.count(QStringLiteral("Downloading 300 changes for table attendance")), 1);
        QCOMPARE(b.count(QStringLiteral("attendance")), 2300);

        // The cursor now stands after them: with no overlap, nothing comes again.
        b.sync().setSafetyOverlap(std::chrono::milliseconds(0));
        log.clear();
        b.run();
        QVERIFY(log.contains(QStringLiteral("No new changes from server for table attendance")));
    }

    // Rows whose values the backend refuses (an updated_at that is not a
    // timestamp, among 700 others) are reported with table, id and reason
    // and kept, dirty; everything else goes up and down as usual. Later runs
    // do not send them again but still report them, until they are edited.
    void refusedRowsAreReportedAndSkipped()
    {
        Gym gym(*m_backend, QStringLiteral("refused"), 1);
        TestPc &a = gym.pc(0);
        const auto &user = gym.user();
        QList<Row> rows;
        for (int i = 0; i < 700; ++i)
            rows.append({{QStringLiteral("id"), newId()},
                         {QStringLiteral("name"), QStringLiteral("Bike %1").arg(i)}});
        TrackedWrites writes(a.db());
        await(writes.insertAll(QStringLiteral("equipment"), rows));
        // Positions 3 and 650 do not decide which batch a row falls into. The upload goes by id
        // and the ids are new, so either of the two may be sent first.
        const QString first = rows.at(3).value(u"id").toString();
        const QString second = rows.at(650).value(u"id").toString();
        // As a restored backup of an old version could hold them.
        a.execute(QStringLiteral("UPDATE equipment SET updated_at = 'not a date' WHERE id = ?"), {first});
        a.execute(QStringLiteral("UPDATE equipment SET updated_at = 'yesterday' WHERE id = ?"), {second});
        const QString memberId = a.insert(QStringLiteral("members"), member(QStringLiteral("Gul")));

        // Made before the run so that it learns of the outcome. Declared after the gym, it is also
        // destroyed before the service it watches.
        SyncHealth health(a.sync(), DataChanges::instance());
        LogLines log;
        // run() throws at its end, after everything that could be moved has been, so an error here
        // does not mean that nothing was synced.
        const QString error = a.runError();
        // Rows go up in id order, so the report lists them that way.
        const QString firstReason =
            QStringLiteral("equipment %1: updated_at is not a timestamp: \"not a date\"").arg(first);
        const QString secondReason =
            QStringLiteral("equipment %1: updated_at is not a timestamp: \"yesterday\"").arg(second);
        const QString expected = QStringLiteral("The server refused 2 rows: ") +
                                 (first < second ? firstReason + QStringLiteral("; ") + secondReason
                                                 : secondReason + QStringLiteral("; ") + firstReason);
        QCOMPARE(error, expected);
        QVERIFY2(log.contains(
                     QStringLiteral("Row refused by the server: table equipment, id %1: updated_at is not a "
                                    "timestamp: \"not a date\"")
                         .arg(first)),
                 qPrintable(log.lines().join('\n')));
        QCOMPARE(log.lines().last(), QStringLiteral("Sync failed: ") + expected);
        // The settings screen's Sync Status shows it.
        QTRY_COMPARE(health.lastError(), expected);
        QCOMPARE(health.state(), QStringLiteral("failing"));
        // The rest went up and the download ran; the refused rows are kept, dirty.
        const QString accessToken = token(user);
        // 700 less the two refused rows: a bad row does not take the others of its batch down with
        // it.
        QCOMPARE(backendRows(*m_backend, accessToken, QStringLiteral("equipment")).size(), 698);
        QVERIFY(backendRow(*m_backend, accessToken, QStringLiteral("members"), memberId));
        // Unlike a failed request, a refusal lets the run store its cursor even though the run
        // ends with an error.
        QVERIFY(!await(a.sync().preferences().lastSyncAt()).isEmpty());
        QCOMPARE(a.count(QStringLiteral("equipment"), QStringLiteral("dirty = 1")), 2);
        // The refused value is left as it was, not replaced by a readable time.
        QCOMPARE(a.row(QStringLiteral("equipment"), first)->value(u"updated_at").toString(),
                 QStringLiteral("not a date"));
        QCOMPARE(a.count(QStringLiteral("members"), QStringLiteral("dirty = 1")), 0);

        // Not sent again, still reported.
        log.clear();
        // The text is the same as before although the rows were not sent, so the reasons are
        // remembered from the earlier run.
        QCOMPARE(a.runError(), expected);
        QVERIFY(log.contains(
            QStringLiteral("Not sending 2 changes for table equipment: refused by the server before")));
        QVERIFY(!log.contains(QStringLiteral("Uploading 2 changes for table equipment")));

        // Edited, a row is sent again and taken.
        a.update(QStringLiteral("equipment"), first, simple(QStringLiteral("Bike 3 mended")));
        // The edit gives only name and created_at, so the readable updated_at that gets the row
        // accepted comes from the tracked write itself. With one refusal left the text turns to
        // the singular, "1 row".
        QCOMPARE(a.runError(),
                 QStringLiteral("The server refused 1 row: equipment %1: updated_at is not a timestamp: "
                                "\"yesterday\"")
                     .arg(second));
        QVERIFY(backendRow(*m_backend, accessToken, QStringLiteral("equipment"), first));
        a.update(QStringLiteral("equipment"), second, simple(QStringLiteral("Bike 650 mended")));
        QCOMPARE(a.runError(), QString());
        QCOMPARE(a.count(QStringLiteral("equipment"), QStringLiteral("dirty = 1")), 0);
        // The list empties once the last refused row has been taken; until then each run ends with
        // the error.
        QVERIFY(a.sync().refusals().isEmpty());
        QCOMPARE(backendRows(*m_backend, accessToken, QStringLiteral("equipment")).size(), 700);
        // The status has taken in the last run before it goes (its recount
        // would otherwise outlive it).
        QTRY_COMPARE(health.state(), QStringLiteral("synced"));
        QTRY_COMPARE(health.pendingChanges(), 0);
        // Keeps the event loop turning for a moment, so that a recount already started can end
        // while health and the service still exist.
        QTest::qWait(200);
    }

    // A download stopped half-way goes on from the last committed page: the
    // resumed run fetches only what the stopped one had not merged (and what
    // changed meanwhile); nothing is lost or merged twice, and once the run
    // has stored its cursor the resume point is gone.
    void stoppedDownloadResumesExactly_data()
    {
        QTest::addColumn<QString>("action");
        // batchRows is how many downloaded rows are gathered before a commit. The fault hits the
        // third page of 1000, when 2000 rows have come: a setting of 1 has committed both pages,
        // 2000 has just committed them together, and 3000 has committed nothing.
        QTest::addColumn<int>("batchRows");
        QTest::addColumn<int>("mergedAtStop");
        QTest::addRow("HTTP 500 on page 3, a commit per page") << "status" << 1 << 2000;
        QTest::addRow("page 3 cut, two pages per commit") << "drop-after" << 2000 << 2000;
        QTest::addRow("HTTP 500 on page 3, nothing committed yet") << "status" << 3000 << 0;
    }
    void stoppedDownloadResumesExactly()
    {
        QFETCH(QString, action);
        QFETCH(int, batchRows);
        QFETCH(int, mergedAtStop);
        Gym gym(*m_backend, QStringLiteral("sync"));
        TestPc &a = gym.pc(0), &b = gym.pc(1);
        const auto &user = gym.user();
        // Four pages, 1000, 1000, 1000 and 400, so a page is still to come after the one that
        // fails.
        const QList<Row> rows = checkIns(3400);
        TrackedWrites writes(a.db());
        QCOMPARE(await(writes.insertAll(QStringLiteral("attendance"), rows)), 3400);
        a.run();

        b.sync().setMergeBatchRows(batchRows);
        // Two GETs of attendance pass and the third fails. a's run must be over before this is
        // added, since its own download would be counted as well.
        m_backend->addFault({{"method", "GET"},
                             {"path", "/rest/v1/attendance"},
                             {"action", action},
                             {"skip", 2},
                             {"times", 1}});
        QVERIFY(!b.runError().isEmpty());
        QCOMPARE(b.count(QStringLiteral("attendance")), mergedAtStop);
        // Committed pages do not move the cursor. Where to go on is kept apart from it, in the
        // sync_resume table checked further down.
        QVERIFY(await(b.sync().preferences().lastSyncAt()).isEmpty());

        // Meanwhile a row of the first page is edited and one is added.
        const QString edited = b.rows(QStringLiteral("attendance")).value(0).value(u"id").toString();
        // With nothing committed b holds no rows, value(0) is an empty row and the id is empty, so
        // a row known from a is edited instead. Otherwise the edited row is one b has merged
        // already, which the resumed run must still fetch again.
        const QString editedId = edited.isEmpty() ? rows.first().value(u"id").toString() : edited;
        a.update(QStringLiteral("attendance"), editedId,
                 {{QStringLiteral("check_out"), QStringLiteral("2025-03-10T18:00:00")}});
        const QString added = a.insert(QStringLiteral("attendance"),
                                       {{QStringLiteral("member_id"), QStringLiteral("m1")},
                                        {QStringLiteral("check_in"), Timestamp::now().toString()}});
        a.run();

        LogLines log;
        b.run();
        QCOMPARE(log.contains(QStringLiteral("Resuming the download of a run that stopped half-way")),
                 mergedAtStop > 0);
        // Summed over the pages of the second run. After a stop at 2000 it brings the 1400 rows
        // not yet merged, the edited one and the added one, 1402 in all; started over, it brings
        // 3400 and the added one, 3401.
        qint64 downloaded = 0;
        const QRegularExpression line(QStringLiteral("^Downloading (\\d+) changes for table attendance$"));
        for (const QString &text : log.lines()) {
            if (const auto match = line.match(text); match.hasMatch())
                downloaded += match.captured(1).toLongLong();
        }
        // Without a commit before the stop the run starts over: the edited
        // row comes once, in its new form.
        QCOMPARE(downloaded, mergedAtStop > 0 ? 3400 - mergedAtStop + 2 : 3401);
        QCOMPARE(b.count(QStringLiteral("attendance")), 3401);
        QCOMPARE(b.row(QStringLiteral("attendance"), editedId)->value(u"check_out").toString(),
                 QStringLiteral("2025-03-10T18:00:00"));
        QVERIFY(b.row(QStringLiteral("attendance"), added));
        // Comparing the sets of ids catches what equal counts would hide, such as one row lost and
        // another in its place.
        QSet<QString> remote;
        for (const QJsonValue &row : backendRows(*m_backend, token(user), QStringLiteral("attendance")))
            remote.insert(row.toObject().value("id").toString());
        QSet<QString> local;
        for (const Row &row : b.rows(QStringLiteral("attendance")))
            local.insert(row.value(u"id").toString());
        QCOMPARE(local, remote);
        QCOMPARE(b.count(QStringLiteral("sync_resume")), 0);
        // The counter covers this run and not the stopped one before it. Attendance is the only
        // table with rows to bring, so it equals the sum taken from the log.
        QCOMPARE(b.sync().rowsDone(), downloaded);
        QCOMPARE(b.sync().tablesDone(), b.sync().tablesTotal());

        // The cursor stands after them all: with no overlap nothing comes again.
        b.sync().setSafetyOverlap(std::chrono::milliseconds(0));
        log.clear();
        b.run();
        QVERIFY(log.contains(QStringLiteral("No new changes from server for table attendance")));
    }

    // A downloaded row with a column the local table lacks fails that
    // table's merge with an error naming the column; nothing of it is
    // written, tables before it stay merged and the cursor does not move.
    void unknownColumnFailsTheTable()
    {
        Gym gym(*m_backend, QStringLiteral("sync"));
        TestPc &a = gym.pc(0), &b = gym.pc(1);
        const auto &user = gym.user();
        const QString planId = a.insert(QStringLiteral("plans"), simple(QStringLiteral("Gold")));
        const QString memberId = a.insert(QStringLiteral("members"), member(QStringLiteral("Fay")));
        a.run();
        // Done after a has uploaded and before b downloads. The member was written without a
        // shift, yet the backend's answer names the column, and that is enough to fail the merge.
        b.execute(QStringLiteral("ALTER TABLE members DROP COLUMN shift"));

        LogLines log;
        const QString error = b.runError();
        QCOMPARE(
            error,
            QStringLiteral(
                "The server sent column \"shift\" for table members, which the local table does not have"));
        QVERIFY(log.contains(QStringLiteral("Error downloading changes: ") + error));
        QVERIFY(b.row(QStringLiteral("plans"), planId));
        QVERIFY(!b.row(QStringLiteral("members"), memberId));
        QVERIFY(await(b.sync().preferences().lastSyncAt()).isEmpty());
    }

    // Every committed local write starts an incremental run; with sync off it
    // only logs that it skipped.
    void writeTriggersARun()
    {
        Gym gym(*m_backend, QStringLiteral("sync"), 1);
        TestPc &pc = gym.pc(0);
        const auto &user = gym.user();
        // TestPc does not connect this itself, so in cases without this call a local write starts
        // no run.
        pc.sync().followLocalWrites(DataChanges::instance());
        LogLines log;
        const QString id = pc.insert(QStringLiteral("equipment"), simple(QStringLiteral("Bench")));
        // The write starts the run by itself and hands back no task to await, so the case polls
        // the log while the event loop turns.
        QTRY_VERIFY_WITH_TIMEOUT(log.contains(QStringLiteral("Sync completed successfully.")), 60000);
        // One insert makes one run. Clearing the dirty mark and merging rows write to the database
        // as well, and must not start a run of their own.
        QCOMPARE(log.count(QStringLiteral("Starting sync... (Full sync: false)")), 1);
        QCOMPARE(pc.row(QStringLiteral("equipment"), id)->value(u"dirty").toLongLong(), 0);

        await(pc.sync().preferences().setValue(QStringLiteral("isSyncEnabled"), false));
        log.clear();
        const QString second = pc.insert(QStringLiteral("equipment"), simple(QStringLiteral("Rack")));
        QTRY_VERIFY_WITH_TIMEOUT(log.contains(QStringLiteral("Sync is disabled. Skipping auto-sync.")),
                                 60000);
        // The exact list is compared only once nothing is running, so that a late line cannot slip
        // in after the check.
        await(pc.sync().waitForIdle());
        QCOMPARE(log.lines(), QStringList{QStringLiteral("Sync is disabled. Skipping auto-sync.")});
        QCOMPARE(pc.row(QStringLiteral("equipment"), second)->value(u"dirty").toLongLong(), 1);
    }

    // Only the step from offline to online starts a run.
    void onlineTrigger_data()
    {
        QTest::addColumn<QString>("initial");
        QTest::addColumn<QStringList>("reports");
        QTest::addColumn<int>("runs");
        // Being online when the watching starts is a state and not a step, so it causes no run.
        QTest::addRow("online at start") << "ethernet" << QStringList{} << 0;
        QTest::addRow("cable out and back") << "ethernet" << QStringList{"none", "ethernet"} << 1;
        // The PC is never offline in between, so neither the change of kind nor the second
        // connection counts as a step.
        QTest::addRow("wifi replaced by ethernet") << "wifi" << QStringList{"ethernet", "wifi,ethernet"} << 0;
        QTest::addRow("offline at start, then online") << "none" << QStringList{"wifi"} << 1;
        // The repeated "none" changes nothing; the runs come with "wifi" and with "ethernet".
        QTest::addRow("twice back") << "none" << QStringList{"wifi", "none", "none", "ethernet"} << 2;
    }
    void onlineTrigger()
    {
        QFETCH(QString, initial);
        QFETCH(QStringList, reports);
        QFETCH(int, runs);
        Gym gym(*m_backend, QStringLiteral("sync"), 1);
        TestPc &pc = gym.pc(0);
        // signIn() has set the service online, so it is put offline to show that startWatching()
        // takes the state from the monitor's first report.
        pc.sync().setOnline(false);
        FakeConnectivity monitor(reportFrom(initial));
        LogLines log;
        // The service goes from offline to online here when the first report says so, yet the
        // first data row expects no run: only later reports can trigger one.
        await(pc.sync().startWatching(monitor));
        QCOMPARE(pc.sync().isOnline(), initial != QLatin1String("none"));
        for (const QString &report : reports) {
            monitor.report(reportFrom(report));
            // The state must already be right when the signal returns, before the event loop
            // turns.
            QCOMPARE(pc.sync().isOnline(), report != QLatin1String("none"));
            // Each run ends before the next report. A step that came during a run could be lost,
            // since a run asked for while another is under way is dropped, and the count would
            // then depend on timing.
            await(pc.sync().waitForIdle());
        }
        QCOMPARE(log.count(QStringLiteral("Device is online. Triggering sync...")), runs);
        QCOMPARE(log.count(QStringLiteral("Sync completed successfully.")), runs);
    }

    void savedOfflineIsUploadedWhenOnline()
    {
        Gym gym(*m_backend, QStringLiteral("sync"), 1);
        TestPc &pc = gym.pc(0);
        const auto &user = gym.user();
        FakeConnectivity monitor(reportFrom(QStringLiteral("none")));
        await(pc.sync().startWatching(monitor));
        pc.sync().followLocalWrites(DataChanges::instance());
        const QString id = pc.insert(QStringLiteral("plans"), simple(QStringLiteral("Offline plan")));
        // Turns the event loop once, so that a run the write may have asked for has the chance to
        // begin before waitForIdle() looks.
        QTest::qWait(0);
        await(pc.sync().waitForIdle());
        QCOMPARE(pc.row(QStringLiteral("plans"), id)->value(u"dirty").toLongLong(), 1);

        // Uploads are POSTs, so this GET fault leaves them alone and first strikes in the download
        // phase, when the plan has already been sent.
        m_backend->addFault(
            {{"method", "GET"}, {"path", "/rest/v1/users"}, {"action", "status"}, {"times", 1}});
        LogLines log;
        monitor.report(reportFrom(QStringLiteral("wifi")));
        await(pc.sync().waitForIdle());
        // A run started by the monitor has no caller to throw to, so its failure ends as this log
        // line with the backend's message.
        QCOMPARE(log.lines().last(), QStringLiteral("Auto-sync failed: Injected fault"));
        QCOMPARE(pc.row(QStringLiteral("plans"), id)->value(u"dirty").toLongLong(),
                 0); // uploaded before the failure

        // The PC still counts as online after the failed run, so it has to go offline first for
        // the next report to be a step. Going offline starts no run, hence no wait between the
        // two.
        monitor.report(reportFrom(QStringLiteral("none")));
        monitor.report(reportFrom(QStringLiteral("ethernet")));
        await(pc.sync().waitForIdle());
        QCOMPARE(log.lines().last(), QStringLiteral("Sync completed successfully."));
        QVERIFY(backendRow(*m_backend, token(user), QStringLiteral("plans"), id));
    }

    // A fresh PC (empty database, no cursor) pulls the gym's rows as soon as
    // the sign-in has stored the user id, without waiting for a write.
    void signInPullsTheGymsData()
    {
        const auto user = newUser();
        TestPc other(*m_backend, user);
        other.signIn();
        const QString id = other.insert(QStringLiteral("members"), member(QStringLiteral("Farid")));
        other.run();
        // other.signIn() stored the user id in the shared store too, and its insert needed it
        // there. Left in place, it would make this PC look signed in before the login being
        // tested.
        QSettings().remove(QStringLiteral("userId"));

        // This PC: the process's own database and preference store, as the
        // program runs them.
        CloudClient cloud(m_backend->url(), m_backend->anonKey());
        QTemporaryDir documents; // the photo folder
        // database and preferencesFile stay unset, and that is what selects the process's own
        // ones.
        SyncSetup setup;
        setup.cloud = &cloud;
        setup.photoFolder = documents.path();
        SyncService sync(setup);
        sync.setOnline(true);
        AuthState auth(cloud, nullptr);
        // Connected before the login, since a signal sent earlier would be missed. It stands for
        // the only thing that starts a run here: nothing follows local writes or connectivity.
        connect(&auth, &AuthState::signedIn, &sync, &SyncService::runAfterSignIn);
        // The test's folder may hold the database of an earlier run.
        await(LocalDatabase::instance().execute(QStringLiteral("DELETE FROM members")));
        QCOMPARE(await(LocalDatabase::instance().rawQuery(QStringLiteral("SELECT COUNT(*) FROM members")))
                     .first()
                     .values()
                     .first()
                     .toLongLong(),
                 0);

        LogLines log;
        // login() reports a refused sign-in in its result map, so success is checked there and the
        // error text is printed if it is false.
        const QVariantMap result = await(auth.login(user.email, user.password), 120000);
        QVERIFY2(result.value(QStringLiteral("success")).toBool(),
                 qPrintable(result.value(QStringLiteral("error")).toString()));
        QTRY_VERIFY_WITH_TIMEOUT(log.contains(QStringLiteral("Sync completed successfully.")), 120000);
        // The log line may be written shortly before the run is wholly over, and the client, the
        // folder and the service are locals that have to outlive it.
        await(sync.waitForIdle());
        QueryOptions options;
        options.where = QStringLiteral("id = ?");
        options.args = {id};
        const QList<Row> rows = await(LocalDatabase::instance().query(QStringLiteral("members"), options));
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first().value(u"name").toString(), QStringLiteral("Farid"));
        QCOMPARE(rows.first().value(u"dirty").toLongLong(), 0);
    }

    // The run a sign-in asks for is not swallowed by one already under way
    // (which may have read the preferences before the user id was stored).
    void signInDuringARunIsFollowedByAnotherRun()
    {
        Gym gym(*m_backend, QStringLiteral("sync"), 1);
        TestPc &pc = gym.pc(0);
        LogLines log;
        // Returns without waiting for the run, and the event loop does not turn before the next
        // call, so the sign-in's request meets a run that is still under way.
        pc.sync().requestRun();
        pc.sync().runAfterSignIn();
        // Two completions set this apart from runAskedForDuringARunIsDropped, where a plain run()
        // in the same position is lost.
        QTRY_COMPARE_WITH_TIMEOUT(log.count(QStringLiteral("Sync completed successfully.")), 2, 120000);
        await(pc.sync().waitForIdle());
        // Counted only once the service is idle, which also rules out a third run.
        QCOMPARE(log.count(QStringLiteral("Starting sync... (Full sync: false)")), 2);
    }
};

// Creates an application object without a GUI: await() and the QTRY checks need its event loop,
// but no case needs a display.
QTEST_GUILESS_MAIN(SyncEngineTest)
#include "tst_sync_engine.moc"

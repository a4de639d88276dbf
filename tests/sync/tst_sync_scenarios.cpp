// Several PCs of one gym (each with its own database and preferences) sharing
// one account on the real local backend.

#include "data/Timestamp.h"
#include "membership/members/MemberRepository.h"
#include "membership/plans/PlanRepository.h"
#include "settings/backup/BackupService.h"
#include "settings/backup/RestoreService.h"
#include "synctest.h"

#include <QSignalSpy>
#include <QTest>

using namespace trelvo;
using namespace trelvo::test;

namespace {

Row named(const QString &name)
{
    return {{QStringLiteral("name"), name}, {QStringLiteral("created_at"), Timestamp::now().toString()}};
}

Row subscription(const QString &memberId, const QString &planId, const QString &status)
{
    const Timestamp now = Timestamp::now();
    return {{QStringLiteral("member_id"), memberId},
            {QStringLiteral("plan_id"), planId},
            {QStringLiteral("status"), status},
            {QStringLiteral("start_date"), now.toString()},
            {QStringLiteral("end_date"), now.addDays(30).toString()},
            {QStringLiteral("created_at"), now.toString()}};
}

Row checkIn(const QString &memberId)
{
    const QString now = Timestamp::now().toString();
    return {{QStringLiteral("member_id"), memberId},
            {QStringLiteral("check_in"), now},
            {QStringLiteral("created_at"), now}};
}

} // namespace

class SyncScenariosTest : public QObject
{
    Q_OBJECT

    std::optional<DevBackendTestClient> m_backend;

    QString token(const DevBackendTestClient::User &user) { return m_backend->signIn(user).accessToken; }

    // Waits until the backend has taken every injected rule (the request it
    // acts on has arrived).
    void waitForFaultsTaken()
    {
        QTRY_VERIFY_WITH_TIMEOUT(m_backend->send("GET", "/admin/v1/faults").json().toArray().isEmpty(),
                                 30000);
    }

private slots:
    void initTestCase() { m_backend = DevBackendTestClient::fromEnvironment(); }
    void cleanup() { m_backend->clearFaults(); }

    // A PC works offline for a while (one of its rows written with its clock
    // an hour behind) while the others go on syncing. When it comes back, its
    // older edits reach the others through the server's change stamps. A
    // cursor on the PCs' clocks and `updated_at` would never find them.
    void offlinePcsOlderEditsArrive()
    {
        Gym gym(*m_backend, QStringLiteral("offline"), 3);
        TestPc &a = gym.pc(0), &b = gym.pc(1), &c = gym.pc(2);
        const auto &user = gym.user();
        c.sync().setSafetyOverlap(std::chrono::milliseconds(0)); // the stamps alone must do it
        const QString planId = b.insert(QStringLiteral("plans"), named(QStringLiteral("Silver")));
        b.run();
        a.run();
        c.run();

        a.sync().setOnline(false);
        const QString hourAgo = Timestamp::now().addMicros(-3'600'000'000LL).toString();
        const QString memberId = a.insert(QStringLiteral("members"), named(QStringLiteral("Offline member")));
        a.update(QStringLiteral("plans"), planId, named(QStringLiteral("Silver, renamed offline")));
        a.execute(QStringLiteral("UPDATE members SET updated_at = ? WHERE id = ?"), {hourAgo, memberId});
        a.run(); // offline: nothing happens
        QCOMPARE(a.count(QStringLiteral("members"), QStringLiteral("dirty = 1")), 1);

        b.insert(QStringLiteral("lockers"), named(QStringLiteral("B1")));
        b.run();
        c.run();
        const QString lastSyncByClock = Timestamp::now().toString();

        a.sync().setOnline(true);
        a.run();
        c.run();
        b.run();

        // The way a PC-clock cursor asks: nothing of A's work is later.
        for (const QString &table : {QStringLiteral("members"), QStringLiteral("plans")})
            QVERIFY(backendRows(*m_backend, token(user), table,
                                QStringLiteral("updated_at=gt.") + lastSyncByClock)
                        .isEmpty());

        for (TestPc *pc : {&b, &c}) {
            const auto row = pc->row(QStringLiteral("members"), memberId);
            QVERIFY(row);
            QCOMPARE(row->value(u"updated_at").toString(), hourAgo);
            // The plan edit is the latest of its row, so it stands too.
            QCOMPARE(pc->row(QStringLiteral("plans"), planId)->value(u"name").toString(),
                     QStringLiteral("Silver, renamed offline"));
        }
    }

    // A run that writes downloaded rows names their tables once it ends, so
    // the lists read before it are read again; runs that bring nothing new
    // (a PC's own rows coming back included) say nothing.
    void downloadedTablesAreAnnounced()
    {
        Gym gym(*m_backend, QStringLiteral("announce"), 2);
        TestPc &a = gym.pc(0), &b = gym.pc(1);
        QSignalSpy fromA(&a.sync(), &SyncService::rowsDownloaded);
        QSignalSpy fromB(&b.sync(), &SyncService::rowsDownloaded);
        a.insert(QStringLiteral("plans"), named(QStringLiteral("Gold")));
        a.insert(QStringLiteral("members"), named(QStringLiteral("New member")));
        a.run();
        b.run();
        QCOMPARE(fromB.count(), 1);
        QStringList tables = fromB.first().first().toStringList();
        tables.sort();
        QCOMPARE(tables, (QStringList{QStringLiteral("members"), QStringLiteral("plans")}));
        a.run();
        b.run();
        QCOMPARE(fromA.count(), 0);
        QCOMPARE(fromB.count(), 1);
    }

    // The same row edited on two PCs: the later updated_at wins on the
    // backend and on every PC, whichever PC uploads first. The backend does
    // not let the earlier edit overwrite the later one.
    void sameRowEditedOnTwoPcs_data()
    {
        QTest::addColumn<bool>("laterUploadsFirst");
        QTest::addRow("later edit uploaded first") << true;
        QTest::addRow("later edit uploaded last") << false;
    }
    void sameRowEditedOnTwoPcs()
    {
        QFETCH(bool, laterUploadsFirst);
        Gym gym(*m_backend, QStringLiteral("twice"), 3);
        TestPc &a = gym.pc(0), &b = gym.pc(1), &c = gym.pc(2);
        const auto &user = gym.user();
        const QString id = a.insert(QStringLiteral("staff"), named(QStringLiteral("Original")));
        a.run();
        b.run();

        a.update(QStringLiteral("staff"), id, named(QStringLiteral("Earlier edit on A")));
        b.update(QStringLiteral("staff"), id, named(QStringLiteral("Later edit on B")));
        const QString later = b.row(QStringLiteral("staff"), id)->value(u"updated_at").toString();
        if (laterUploadsFirst) {
            b.run();
            a.run();
        } else {
            a.run();
            b.run();
        }
        a.run();
        c.run();

        const QJsonObject remote = *backendRow(*m_backend, token(user), QStringLiteral("staff"), id);
        QCOMPARE(remote.value("name").toString(), QStringLiteral("Later edit on B"));
        QCOMPARE(remote.value("updated_at").toString(), later);
        for (TestPc *pc : {&a, &b, &c}) {
            const Row row = *pc->row(QStringLiteral("staff"), id);
            QCOMPARE(row.value(u"name").toString(), QStringLiteral("Later edit on B"));
            QCOMPARE(row.value(u"updated_at").toString(), later);
            QCOMPARE(row.value(u"dirty").toLongLong(), 0);
        }
    }

    // An edit made while the run uploads its row keeps its dirty mark, and
    // the next run takes it to the other PCs.
    void editDuringARunArrivesNextRun()
    {
        Gym gym(*m_backend, QStringLiteral("during"));
        TestPc &a = gym.pc(0), &b = gym.pc(1);
        const auto &user = gym.user();
        const QString id = a.insert(QStringLiteral("members"), named(QStringLiteral("Before")));
        m_backend->addFault({{"method", "POST"},
                             {"path", "/rest/v1/members"},
                             {"action", "delay"},
                             {"delayMs", 1500},
                             {"times", 1}});

        LogLines log;
        auto running = a.sync().run(false);
        QTRY_VERIFY_WITH_TIMEOUT(log.contains(QStringLiteral("Uploading 1 changes for table members")),
                                 30000);
        a.update(QStringLiteral("members"), id, named(QStringLiteral("Edited during the run")));
        await(std::move(running));

        const Row afterFirst = *a.row(QStringLiteral("members"), id);
        QCOMPARE(afterFirst.value(u"dirty").toLongLong(), 1);
        QCOMPARE(afterFirst.value(u"name").toString(), QStringLiteral("Edited during the run"));
        QCOMPARE(backendRow(*m_backend, token(user), QStringLiteral("members"), id)->value("name").toString(),
                 QStringLiteral("Before"));

        a.run();
        QCOMPARE(a.row(QStringLiteral("members"), id)->value(u"dirty").toLongLong(), 0);
        b.run();
        QCOMPARE(b.row(QStringLiteral("members"), id)->value(u"name").toString(),
                 QStringLiteral("Edited during the run"));
    }

    // A write stamped by the server before it committed (a slow transaction)
    // can commit after another PC has read past its stamp. The overlap of the
    // cursor finds it at the next run; without the overlap it would be missed.
    void lateCommitIsFoundThroughTheOverlap()
    {
        Gym gym(*m_backend, QStringLiteral("late"));
        TestPc &a = gym.pc(0), &b = gym.pc(1);
        const auto &user = gym.user();
        a.run();
        b.run();
        const QString slowId = a.insert(QStringLiteral("plans"), named(QStringLiteral("Committed late")));
        m_backend->addFault({{"method", "POST"},
                             {"path", "/rest/v1/plans"},
                             {"action", "hold-commit"},
                             {"delayMs", 5000},
                             {"times", 1}});
        auto slow = a.sync().run(false);
        waitForFaultsTaken();
        QTest::qWait(300); // the held insert gets its stamp

        const QString quickId = b.insert(QStringLiteral("plans"), named(QStringLiteral("Committed at once")));
        b.run(); // reads its own plan, stamped after the held one
        QVERIFY(!b.row(QStringLiteral("plans"), slowId));
        await(std::move(slow));
        QVERIFY(b.row(QStringLiteral("plans"), quickId));

        b.sync().setSafetyOverlap(std::chrono::milliseconds(0));
        b.run();
        QVERIFY(!b.row(QStringLiteral("plans"), slowId)); // past the cursor
        b.sync().setSafetyOverlap(DownloadCursor::kSafetyOverlap);
        b.run();
        QVERIFY(b.row(QStringLiteral("plans"), slowId));
    }

    // A member deleted on one PC takes its subscriptions and check-ins with
    // it, and a plan its subscriptions, on every PC: the cascade travels as
    // soft deletes, and a full download on any PC brings none of them back.
    void deleteCascadesReachEveryPc()
    {
        Gym gym(*m_backend, QStringLiteral("cascade"));
        TestPc &a = gym.pc(0), &b = gym.pc(1);
        const QString memberships = QStringLiteral("memberships"), attendance = QStringLiteral("attendance");
        const QString gold = a.insert(QStringLiteral("plans"), named(QStringLiteral("Gold")));
        const QString yoga = a.insert(QStringLiteral("plans"), named(QStringLiteral("Yoga")));
        const QString ari = a.insert(QStringLiteral("members"), named(QStringLiteral("Ari")));
        const QString bo = a.insert(QStringLiteral("members"), named(QStringLiteral("Bo")));
        a.insert(memberships, subscription(ari, gold, QStringLiteral("canceled")));
        a.insert(memberships, subscription(ari, yoga, QStringLiteral("expired")));
        a.insert(memberships, subscription(bo, gold, QStringLiteral("expired")));
        const QString kept = a.insert(memberships, subscription(bo, yoga, QStringLiteral("active")));
        a.insert(attendance, checkIn(ari));
        a.insert(attendance, checkIn(ari));
        const QString boVisit = b.insert(attendance, checkIn(bo));
        QCOMPARE(a.runError(), QString());
        QCOMPARE(b.runError(), QString());
        QCOMPARE(a.runError(), QString());
        QCOMPARE(b.count(memberships, QStringLiteral("is_deleted = 0")), 4);
        QCOMPARE(a.count(attendance, QStringLiteral("is_deleted = 0")), 3);

        MemberRepository members(a.db());
        await(members.remove(ari));
        PlanRepository plans(a.db());
        await(plans.remove(gold));
        QCOMPARE(a.runError(), QString());
        QCOMPARE(b.runError(), QString());

        // A third PC of the gym starts empty and downloads everything; the
        // first PC downloads everything again.
        TestPc c(*m_backend, gym.user());
        c.signIn();
        QCOMPARE(c.runError(true), QString());
        QCOMPARE(a.runError(true), QString());
        QCOMPARE(b.runError(true), QString());

        const QString live = QStringLiteral("is_deleted = 0");
        for (TestPc *pc : {&a, &b, &c}) {
            QCOMPARE(pc->count(memberships, QStringLiteral("is_deleted = 0 AND member_id = ?"), {ari}), 0);
            QCOMPARE(pc->count(attendance, QStringLiteral("is_deleted = 0 AND member_id = ?"), {ari}), 0);
            QCOMPARE(pc->count(memberships, QStringLiteral("is_deleted = 0 AND plan_id = ?"), {gold}), 0);
            // The same live figures everywhere: Bo's running subscription and visit.
            const QList<Row> liveSubscriptions = pc->rows(memberships, live);
            QCOMPARE(liveSubscriptions.size(), 1);
            QCOMPARE(liveSubscriptions.first().value(u"id").toString(), kept);
            const QList<Row> liveVisits = pc->rows(attendance, live);
            QCOMPARE(liveVisits.size(), 1);
            QCOMPARE(liveVisits.first().value(u"id").toString(), boVisit);
            // Nothing waits for upload.
            QCOMPARE(pc->count(memberships, QStringLiteral("dirty = 1")) +
                         pc->count(attendance, QStringLiteral("dirty = 1")),
                     0);
        }
        // The PCs that had the rows keep them, marked deleted; the new PC never made them.
        for (TestPc *pc : {&a, &b}) {
            QCOMPARE(pc->count(memberships, QStringLiteral("is_deleted = 1")), 3);
            QCOMPARE(pc->count(attendance, QStringLiteral("is_deleted = 1")), 2);
        }
        QCOMPARE(c.count(memberships) + c.count(attendance), 2);
        const QString accessToken = token(gym.user());
        int liveOnBackend = 0;
        for (const QJsonValue &row : backendRows(*m_backend, accessToken, memberships))
            liveOnBackend += row.toObject().value("is_deleted").toInt() == 0 ? 1 : 0;
        QCOMPARE(liveOnBackend, 1);
    }

    // Two PCs add a locker of the same name while offline. The backend keeps
    // both; each PC keeps its own and leaves the other's out, while the rest
    // of the page and the cursor go on, so later locker changes still arrive.
    void lockerNameClashDoesNotStallSync()
    {
        Gym gym(*m_backend, QStringLiteral("lockers"));
        TestPc &a = gym.pc(0), &b = gym.pc(1);
        const QString lockers = QStringLiteral("lockers");
        a.sync().setOnline(false);
        b.sync().setOnline(false);
        const QString a1 = a.insert(lockers, named(QStringLiteral("A-1")));
        const QString a2 = a.insert(lockers, named(QStringLiteral("A-2")));
        const QString b1 = b.insert(lockers, named(QStringLiteral("A-1")));
        const QString b2 = b.insert(lockers, named(QStringLiteral("B-2")));
        a.sync().setOnline(true);
        b.sync().setOnline(true);

        LogLines log;
        QCOMPARE(a.runError(), QString());
        QCOMPARE(b.runError(), QString());
        QCOMPARE(a.runError(), QString());
        for (const QString &id : {a1, b1})
            QVERIFY2(log.contains(
                         QStringLiteral("Skipped locker %1: name already used by another locker").arg(id)),
                     qPrintable(log.lines().join(QLatin1Char('\n'))));
        const QString live = QStringLiteral("is_deleted = 0");
        QCOMPARE(a.rows(lockers, live).size(), 3);
        QCOMPARE(b.rows(lockers, live).size(), 3);
        QVERIFY(a.row(lockers, a1) && a.row(lockers, b2) && !a.row(lockers, b1));
        QVERIFY(b.row(lockers, b1) && b.row(lockers, a2) && !b.row(lockers, a1));

        // A later change on PC 1 still reaches PC 2.
        a.update(lockers, a2, named(QStringLiteral("A-2 renamed")));
        a.run();
        QCOMPARE(b.runError(), QString());
        QCOMPARE(b.row(lockers, a2)->value(u"name").toString(), QStringLiteral("A-2 renamed"));

        // PC 1 deletes its "A-1": PC 2 takes the deleted row without trouble
        // and keeps its own.
        a.softDelete(lockers, a1);
        a.run();
        QCOMPARE(b.runError(), QString());
        QVERIFY(!b.row(lockers, a1) || b.row(lockers, a1)->value(u"is_deleted").toLongLong() == 1);
        QCOMPARE(b.row(lockers, b1)->value(u"is_deleted").toLongLong(), 0);
        QCOMPARE(b.count(lockers, QStringLiteral("dirty = 1")), 0);
    }

    // The cursor belongs to the account it was taken for: after another
    // account signs in on the PC, its first run downloads all its rows.
    void anotherAccountStartsWithoutCursor()
    {
        const auto first = m_backend->createUser(QStringLiteral("first"));
        const auto second = m_backend->createUser(QStringLiteral("second"));
        TestPc other(*m_backend, second);
        other.signIn();
        const QString id = other.insert(QStringLiteral("equipment"), named(QStringLiteral("Bike")));
        other.run();

        TestPc pc(*m_backend, first);
        pc.signIn();
        pc.sync().setSafetyOverlap(std::chrono::milliseconds(0));
        pc.insert(QStringLiteral("equipment"), named(QStringLiteral("Later row of the first account")));
        pc.run();
        // Same PC, now signed in with the second account.
        await(pc.cloud().signInWithPassword(second.email, second.password));
        await(pc.sync().preferences().setValue(QStringLiteral("userId"), second.id));
        pc.run();
        QVERIFY(pc.row(QStringLiteral("equipment"), id));
    }

    // A PC breaks with changes not yet uploaded. Its backup, restored on a
    // new PC of the same account, brings them; the new PC's first run
    // uploads them and downloads what the other PCs wrote since the backup.
    void backupRestoredOnANewPcSyncs()
    {
        Gym gym(*m_backend, QStringLiteral("restore"), 1);
        TestPc &broken = gym.pc(0);
        const QString members = QStringLiteral("members");
        const QString synced = broken.insert(members, named(QStringLiteral("Synced before")));
        broken.run();
        const QString waiting = broken.insert(members, named(QStringLiteral("Never uploaded")));
        BackupService backup(broken.db(), broken.folder());
        const QString archive = await(backup.createBackupArchive());

        TestPc other(*m_backend, gym.user());
        other.signIn();
        const QString later = other.insert(members, named(QStringLiteral("Written after the backup")));
        other.run();

        TestPc fresh(*m_backend, gym.user());
        fresh.signIn();
        RestoreService restore(fresh.db(), fresh.sync(), fresh.photos());
        await(restore.check(archive));
        await(restore.apply());
        // The restore starts a full run of its own; one more finds nothing new.
        await(fresh.sync().waitForIdle(), 120000);
        fresh.run();
        for (const QString &id : {synced, waiting, later})
            QVERIFY2(fresh.row(members, id), qPrintable(id));
        QCOMPARE(fresh.count(members, QStringLiteral("dirty = 1")), 0);
        other.run();
        QVERIFY(other.row(members, waiting));
        QCOMPARE(other.count(members, QStringLiteral("is_deleted = 0")), 3);
    }
};

QTEST_GUILESS_MAIN(SyncScenariosTest)
#include "tst_sync_scenarios.moc"

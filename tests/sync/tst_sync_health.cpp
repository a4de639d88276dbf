// The sync status the header and the settings screen show, driven by a real
// local backend: changes waiting per table after local writes, none after a
// run, the run's time kept across a restart, a failing run with its error,
// and the offline and syncing states.

#include "data/DataChanges.h"
#include "sync/SyncHealth.h"
#include "synctest.h"

#include <QSignalSpy>
#include <QTest>

using namespace trelvo;
using namespace trelvo::test;

namespace {

QMap<QString, qint64> pendingOf(const SyncHealth &health)
{
    QMap<QString, qint64> out;
    for (const QVariant &entry : health.pendingByTable()) {
        const QVariantMap map = entry.toMap();
        out.insert(map.value("table").toString(), map.value("count").toLongLong());
    }
    return out;
}

} // namespace

class SyncHealthTest : public QObject
{
    Q_OBJECT

    std::optional<DevBackendTestClient> m_backend;

private slots:
    void initTestCase() { m_backend = DevBackendTestClient::fromEnvironment(); }
    void cleanup() { m_backend->clearFaults(); }

    void followsWritesRunsAndConnectivity()
    {
        Gym gym(*m_backend, QStringLiteral("health"));
        TestPc &pc = gym.pc(0);
        SyncHealth health(pc.sync(), DataChanges::instance());
        await(health.refresh());
        QCOMPARE(health.pendingChanges(), 0);
        QCOMPARE(health.state(), QStringLiteral("synced"));
        QVERIFY(!health.lastSuccessAt().isValid());

        const QString member =
            pc.insert("members", {{"name", "Omid"}, {"created_at", Timestamp::now().toString()}});
        pc.insert("members", {{"name", "Sara"}, {"created_at", Timestamp::now().toString()}});
        pc.insert("attendance", {{"member_id", member}, {"created_at", Timestamp::now().toString()}});
        QTRY_COMPARE(health.pendingChanges(), 3);
        QCOMPARE(pendingOf(health), (QMap<QString, qint64>{{"members", 2}, {"attendance", 1}}));

        QSignalSpy syncing(&pc.sync(), &SyncService::isSyncingChanged);
        pc.run();
        QVERIFY(syncing.count() >= 2); // went through "syncing" and back
        QTRY_COMPARE(health.pendingChanges(), 0);
        QVERIFY(health.lastSuccessAt().isValid());
        QCOMPARE(health.state(), QStringLiteral("synced"));

        // The time of that run is stored with the PC's preferences.
        SyncHealth reopened(pc.sync(), DataChanges::instance());
        await(reopened.refresh());
        QCOMPARE(reopened.lastSuccessAt().toSecsSinceEpoch(), health.lastSuccessAt().toSecsSinceEpoch());

        pc.sync().setOnline(false);
        QCOMPARE(health.state(), QStringLiteral("offline"));
        pc.sync().setOnline(true);
        QCOMPARE(health.state(), QStringLiteral("synced"));
    }

    void failingRunIsShownUntilOneSucceeds()
    {
        Gym gym(*m_backend, QStringLiteral("health-fail"));
        TestPc &pc = gym.pc(0);
        SyncHealth health(pc.sync(), DataChanges::instance());
        await(health.refresh());
        pc.insert("members", {{"name", "Nadia"}, {"created_at", Timestamp::now().toString()}});
        m_backend->addFault(
            {{"method", "POST"}, {"path", "/rest/v1/members"}, {"action", "status"}, {"times", 1}});
        QVERIFY(!pc.runError().isEmpty());
        QCOMPARE(health.state(), QStringLiteral("failing"));
        QCOMPARE(health.lastError(), QStringLiteral("Injected fault"));
        QVERIFY(health.lastErrorAt().isValid());
        QTRY_COMPARE(health.pendingChanges(), 1);

        pc.run();
        QCOMPARE(health.state(), QStringLiteral("synced"));
        QTRY_COMPARE(health.pendingChanges(), 0);
        // The last failure stays readable after the recovery.
        QCOMPARE(health.lastError(), QStringLiteral("Injected fault"));
    }

    void skippedManualRunsSayWhy()
    {
        Gym gym(*m_backend, QStringLiteral("health-skip"));
        TestPc &pc = gym.pc(0);
        pc.sync().setOnline(false);
        QCOMPARE(await(pc.sync().runWithResult(true)), SyncService::RunResult::Offline);
        pc.sync().setOnline(true);
        QCOMPARE(await(pc.sync().runWithResult(true)), SyncService::RunResult::Ran);

        // Two runs asked for at once: one runs, the other is told so.
        auto first = pc.sync().runWithResult(false);
        auto second = pc.sync().runWithResult(false);
        QList<int> results{int(await(std::move(second))), int(await(std::move(first)))};
        std::sort(results.begin(), results.end());
        QCOMPARE(results,
                 (QList<int>{int(SyncService::RunResult::Ran), int(SyncService::RunResult::AlreadyRunning)}));

        await(pc.sync().preferences().remove(QStringLiteral("userId")));
        QCOMPARE(await(pc.sync().runWithResult(false)), SyncService::RunResult::SignedOut);
    }
};

QTEST_MAIN(SyncHealthTest)
#include "tst_sync_health.moc"

// The fault hooks of the local backend's admin API, which the sync tests use
// to imitate a failing server: each action either runs the request or not,
// and the client sees an error or a normal answer.

#include "backendtest.h"

#include <QTest>

using namespace trelvo::test;

class TestDevBackendFaults : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void actions_data();
    void actions();
    void ruleMatchesOnlyItsRequests();
    void badRuleIsRefused();

private:
    bool rowExists(const QString &id);

    std::optional<DevBackendTestClient> m_backend;
    DevBackendTestClient::User m_user;
    QString m_token;
};

void TestDevBackendFaults::initTestCase()
{
    m_backend.emplace(DevBackendTestClient::fromEnvironment());
    m_user = m_backend->createUser(QStringLiteral("faults"));
    m_token = m_backend->signIn(m_user).accessToken;
}

void TestDevBackendFaults::cleanup()
{
    m_backend->clearFaults();
}

bool TestDevBackendFaults::rowExists(const QString &id)
{
    const auto r =
        m_backend->send("GET", "/rest/v1/notifications?select=id&id=eq." + enc(id), {}, bearer(m_token));
    return r.json().toArray().size() == 1;
}

void TestDevBackendFaults::actions_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("status");   // what the client sees; 0: the transport failed
    QTest::addColumn<bool>("written"); // whether the upsert took effect

    QTest::addRow("status") << "status" << 500 << false;
    QTest::addRow("status after running") << "status-after" << 503 << true;
    QTest::addRow("drop before running") << "drop" << 0 << false;
    QTest::addRow("drop mid-answer") << "drop-after" << 0 << true;
    QTest::addRow("delay") << "delay" << 201 << true;
    QTest::addRow("late commit") << "hold-commit" << 201 << true;
}

void TestDevBackendFaults::actions()
{
    QFETCH(QString, action);
    QFETCH(int, status);
    QFETCH(bool, written);

    // Until cleared: QNetworkAccessManager quietly sends a request again when
    // its connection closes before any answer, so a one-off drop would not
    // be seen.
    m_backend->addFault({{"method", "POST"},
                         {"path", "/rest/v1/notifications"},
                         {"action", action},
                         {"status", status == 0 ? 500 : status},
                         {"delayMs", 200},
                         {"times", -1}});
    const QString id = newId();
    // Large enough that half an answer is cut inside the body.
    const QJsonArray rows{
        QJsonObject{{"id", id}, {"user_id", m_user.id}, {"message", QString(200, QLatin1Char('x'))}}};
    const auto r = m_backend->send(
        "POST", "/rest/v1/notifications?" + columnsParam({"id", "user_id", "message"}), compact(rows),
        jsonHeaders(m_token, "resolution=merge-duplicates,return=representation"));
    if (status == 0) {
        QVERIFY(!r.networkError.isEmpty());
    } else {
        QCOMPARE(r.status, status);
        QVERIFY(r.networkError.isEmpty());
    }
    m_backend->clearFaults();
    QCOMPARE(rowExists(id), written);
}

void TestDevBackendFaults::ruleMatchesOnlyItsRequests()
{
    m_backend->addFault({{"method", "GET"}, {"path", "/rest/v1/plans"}, {"action", "status"}, {"times", 2}});
    auto get = [this](const QByteArray &table) {
        return m_backend->send("GET", "/rest/v1/" + table + "?select=id", {}, bearer(m_token)).status;
    };
    QCOMPARE(get("members"), 200);
    QCOMPARE(get("plans"), 500);
    QCOMPARE(get("plans"), 500);
    QCOMPARE(get("plans"), 200); // used up
}

void TestDevBackendFaults::badRuleIsRefused()
{
    const auto r = m_backend->send("POST", "/admin/v1/faults", R"({"path":"/rest/v1/x","action":"explode"})",
                                   {{"Content-Type", "application/json"}});
    QCOMPARE(r.status, 400);
}

QTEST_GUILESS_MAIN(TestDevBackendFaults)
#include "tst_devbackend_faults.moc"

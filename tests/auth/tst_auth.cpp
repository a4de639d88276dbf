// Sign-in and sign-out against the real local backend: the result map, the
// `users` row and the two preference keys after each outcome; no password
// verifier kept anywhere; too many failed attempts.
#include "auth/AuthState.h"
#include "auth/SessionStore.h"
#include "cloud/CloudClient.h"
#include "data/LocalDatabase.h"
#include "data/Timestamp.h"
#include "data/TrackedWrites.h"
#include "data/Uuid.h"
#include "sync/SyncService.h"
#include "testsupport.h"

#include <DevBackendTestClient.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>

using namespace trelvo;
using trelvo::test::await;

class AuthTest : public QObject
{
    Q_OBJECT

    std::optional<test::DevBackendTestClient> m_backend;

    std::unique_ptr<CloudClient> client() const
    {
        return std::make_unique<CloudClient>(m_backend->url(), m_backend->anonKey());
    }
    static QList<Row> userRows(const QString &id)
    {
        QueryOptions options;
        options.where = QStringLiteral("id = ?");
        options.args = {id};
        return await(LocalDatabase::instance().query(QStringLiteral("users"), options));
    }
    static bool keysStored()
    {
        QSettings settings;
        return settings.contains(QStringLiteral("isLoggedIn")) || settings.contains(QStringLiteral("userId"));
    }

private slots:
    void initTestCase() { m_backend = test::DevBackendTestClient::fromEnvironment(); }
    void init() { QSettings().clear(); }

    void signInSucceeds()
    {
        const auto user = m_backend->createUser(QStringLiteral("desk"));
        auto cloud = client();
        AuthState state(*cloud, nullptr);
        const QVariantMap result = await(state.login(user.email, user.password));
        QCOMPARE(result.value("success").toBool(), true);
        // Nothing of the session goes to the screen: the client holds it.
        QCOMPARE(result.keys(), QStringList{"success"});
        QVERIFY(state.value());

        QCOMPARE(await(SessionStore::isLoggedIn()), true);
        QCOMPARE(await(SessionStore::userId()).value_or(QString()), user.id);

        const auto rows = userRows(user.id);
        QCOMPARE(rows.size(), 1);
        const Row &row = rows.first();
        QCOMPARE(row.value(u"email").toString(), user.email);
        QCOMPARE(row.value(u"name").toString(), user.email.section('@', 0, 0));
        QCOMPARE(row.value(u"role").toString(), QStringLiteral("user"));
        QVERIFY(row.isNull(u"photo"));
        QCOMPARE(row.value(u"dirty").toLongLong(), 1);
        QCOMPARE(row.value(u"change_type").toString(), QStringLiteral("insert"));
        // No password verifier: `users` syncs to the server, every desk and every backup.
        QVERIFY(row.isNull(u"password"));
    }

    // Neither this version's sign-in and sync nor the upload of an older
    // desk, which wrote a hash at sign-in, leaves one on the server or here.
    void noPasswordHashReachesTheServer_data()
    {
        QTest::addColumn<bool>("olderDesk");
        QTest::addRow("sign-in and sync") << false;
        QTest::addRow("an older desk's upload") << true;
    }
    void noPasswordHashReachesTheServer()
    {
        QFETCH(bool, olderDesk);
        const auto user = m_backend->createUser(QStringLiteral("nohash"));
        auto cloud = client();
        AuthState state(*cloud, nullptr);
        SyncSetup setup;
        setup.cloud = cloud.get();
        SyncService sync(setup);
        sync.setOnline(true);
        QVERIFY(await(state.login(user.email, user.password)).value("success").toBool());
        if (olderDesk) {
            QTest::qWait(5); // a later updated_at than the row of this sign-in
            const QJsonObject row{{"id", user.id},
                                  {"email", user.email},
                                  {"password", "pbkdf2-sha256$600000$c2FsdA==$aGFzaA=="},
                                  {"updated_at", Timestamp::now().toString()}};
            await(cloud->upsert(QStringLiteral("users"), QJsonArray{row}, row.keys()));
        }
        QCOMPARE(await(sync.runWithResult()), SyncService::RunResult::Ran);

        const QJsonArray rows = await(cloud->select(
            QStringLiteral("users"), {{QStringLiteral("select"), QStringLiteral("*")},
                                      {QStringLiteral("id"), QStringLiteral("eq.") + user.id}}));
        QCOMPARE(rows.size(), 1);
        QVERIFY(rows.first().toObject().contains("password"));
        QVERIFY(rows.first().toObject().value("password").isNull());
        QCOMPARE(rows.first().toObject().value("email").toString(), user.email);
        const auto local = userRows(user.id);
        QCOMPARE(local.size(), 1);
        QVERIFY(local.first().isNull(u"password"));
    }

    // The backend refuses further attempts for a while after repeated
    // failures (429): a sentence the screen shows in the user's language,
    // whatever the service's own words, and even the right password waits.
    void tooManyFailedAttemptsAreRefused()
    {
        const auto user = m_backend->createUser(QStringLiteral("hammer"));
        auto cloud = client();
        AuthState state(*cloud, nullptr);
        // The test backend's limit: three failures of an account from one address.
        for (int i = 0; i < 3; ++i) {
            const QVariantMap result = await(state.login(user.email, QStringLiteral("guess %1").arg(i)));
            QCOMPARE(result.value("error").toString(), QStringLiteral("Invalid login credentials"));
        }
        const QVariantMap result = await(state.login(user.email, user.password));
        QCOMPARE(result.value("success").toBool(), false);
        QCOMPARE(result.value("error").toString(),
                 QStringLiteral("Too many sign-in attempts. Please wait a few minutes and try again."));
        QVERIFY(!state.value());
        QVERIFY(!keysStored());
        QVERIFY(userRows(user.id).isEmpty());
        QVERIFY(!cloud->session());
    }

    void signInTwiceKeepsOneRow()
    {
        const auto user = m_backend->createUser(QStringLiteral("twice"));
        auto cloud = client();
        AuthState state(*cloud, nullptr);
        QVERIFY(await(state.login(user.email, user.password)).value("success").toBool());
        const QString firstCreated = userRows(user.id).first().value(u"created_at").toString();
        QTest::qWait(5);
        QVERIFY(await(state.login(user.email, user.password)).value("success").toBool());
        const auto rows = userRows(user.id);
        QCOMPARE(rows.size(), 1);
        QVERIFY(rows.first().value(u"created_at").toString() > firstCreated);
    }

    void refusedSignIn_data()
    {
        QTest::addColumn<bool>("knownUser");
        QTest::addRow("wrong password") << true;
        QTest::addRow("unknown user") << false;
    }
    void refusedSignIn()
    {
        QFETCH(bool, knownUser);
        const auto user = m_backend->createUser(QStringLiteral("refused"));
        const QString email = knownUser ? user.email : QStringLiteral("nobody-%1@example.com").arg(user.id);
        auto cloud = client();
        AuthState state(*cloud, nullptr);
        const QVariantMap result = await(state.login(email, QStringLiteral("not the password")));
        QCOMPARE(result.value("success").toBool(), false);
        // The backend's own message, in English whatever the UI language.
        QCOMPARE(result.value("error").toString(), QStringLiteral("Invalid login credentials"));
        QVERIFY(!state.value());
        QVERIFY(!keysStored());
        QVERIFY(userRows(user.id).isEmpty());
        QVERIFY(!cloud->session());
    }

    void networkDown()
    {
        // Nothing listens on port 1 of the loopback address.
        CloudClient cloud(QUrl(QStringLiteral("http://127.0.0.1:1")), m_backend->anonKey());
        AuthState state(cloud, nullptr);
        const QVariantMap result = await(state.login(QStringLiteral("a@b.c"), QStringLiteral("x")));
        QCOMPARE(result.value("success").toBool(), false);
        QVERIFY2(result.value("error").toString().startsWith(QStringLiteral("An error occurred: ")),
                 qPrintable(result.value("error").toString()));
        QVERIFY(!keysStored());
    }

    void plainHttpToARemoteHostIsRefused()
    {
        CloudClient cloud(QUrl(QStringLiteral("http://backend.example.com")), m_backend->anonKey());
        QVERIFY(!cloud.isUrlAllowed());
        AuthState state(cloud, nullptr);
        const QVariantMap result = await(state.login(QStringLiteral("a@b.c"), QStringLiteral("x")));
        QCOMPARE(result.value("success").toBool(), false);
        QCOMPARE(result.value("error").toString(),
                 QStringLiteral("An error occurred: The backend address must use https."));
    }

    void expiringTokenIsRefreshedBeforeUse()
    {
        // Tokens of this user live 60 s, inside the 90 s refresh margin.
        const auto user = m_backend->createUser(QStringLiteral("refresh"), 60);
        auto cloud = client();
        const auto session = await(cloud->signInWithPassword(user.email, user.password));
        QVERIFY(session);
        const QJsonArray rows = await(cloud->select(
            QStringLiteral("users"), {{QStringLiteral("select"), QStringLiteral("*")},
                                      {QStringLiteral("id"), QStringLiteral("eq.") + user.id}}));
        QVERIFY(rows.isEmpty());
        QVERIFY(cloud->session());
        // Refresh tokens rotate, so a new one proves the session was renewed
        // (the access token may match when issued within the same second).
        QVERIFY(cloud->session()->refreshToken != session->refreshToken);
        QCOMPARE(cloud->currentUser()->id, user.id);
    }

    // Someone else spends this PC's refresh token and, once the reuse
    // interval has passed, the backend ends the session. The PC's next refresh
    // is refused: it is signed out, sync stops, and nothing local is lost.
    void refusedRefreshSignsOutAndKeepsLocalData()
    {
        // Tokens of this user live 60 s, inside the 90 s refresh margin: every request refreshes first.
        const auto user = m_backend->createUser(QStringLiteral("ended"), 60);
        auto cloud = client();
        AuthState state(*cloud, nullptr);
        SyncSetup setup;
        setup.cloud = cloud.get();
        SyncService sync(setup);
        sync.setOnline(true);
        QVERIFY(await(state.login(user.email, user.password)).value("success").toBool());
        QCOMPARE(await(sync.runWithResult()), SyncService::RunResult::Ran);
        const QString bike = newId();
        await(TrackedWrites().insert(
            QStringLiteral("equipment"),
            Row{{QStringLiteral("id"), bike}, {QStringLiteral("name"), QStringLiteral("Bike")}}));

        auto refresh = [this](const QString &token) {
            const QByteArray body =
                QJsonDocument(QJsonObject{{"refresh_token", token}}).toJson(QJsonDocument::Compact);
            const auto answer = m_backend->send("POST", "/auth/v1/token?grant_type=refresh_token", body,
                                                {{"Content-Type", "application/json"}});
            return answer.json().toObject().value("refresh_token").toString();
        };
        const QString stolen = refresh(cloud->session()->refreshToken);
        QVERIFY(!refresh(stolen).isEmpty());
        m_backend->ageRefreshTokens(user.id, 11);

        QSignalSpy ended(cloud.get(), &CloudClient::sessionEnded);
        QString error;
        try {
            await(sync.run());
        } catch (const std::exception &e) {
            error = errorText(e);
        }
        QCOMPARE(error, QStringLiteral("Invalid Refresh Token: Already Used"));
        QCOMPARE(ended.size(), 1);
        QTRY_VERIFY(!state.value());
        QVERIFY(!cloud->session());
        QTRY_VERIFY(!keysStored());
        // Sync has stopped: a run moves nothing while signed out.
        QCOMPARE(await(sync.runWithResult()), SyncService::RunResult::SignedOut);
        // The change made before is still here and still waits for upload.
        QueryOptions options;
        options.where = QStringLiteral("id = ? AND dirty = 1 AND is_deleted = 0");
        options.args = {bike};
        QCOMPARE(await(LocalDatabase::instance().query(QStringLiteral("equipment"), options)).size(), 1);
        QCOMPARE(userRows(user.id).size(), 1);
    }

    void signOutWithoutNetworkCompletesLocally()
    {
        const auto user = m_backend->createUser(QStringLiteral("leave"));
        auto cloud = client();
        AuthState state(*cloud, nullptr);
        QVERIFY(await(state.login(user.email, user.password)).value("success").toBool());
        m_backend->addFault(QJsonObject{{"path", "/auth/v1/logout"}, {"action", "drop"}, {"times", 1}});
        await(state.logout());
        m_backend->clearFaults();
        QVERIFY(!state.value());
        QVERIFY(!keysStored());
        QVERIFY(!cloud->session());
        // Local data stays: the user row is still there.
        QCOMPARE(userRows(user.id).size(), 1);
    }
};

QTEST_GUILESS_MAIN(AuthTest)
#include "tst_auth.moc"

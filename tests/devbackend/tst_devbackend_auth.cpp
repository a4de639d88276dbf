// Auth endpoints of the local backend: password and refresh grants, logout,
// current user, repeated failures slowed, and the project key check in front
// of every service.

#include "backendtest.h"

#include <QDateTime>
#include <QTest>

using namespace trelvo::test;

// Drives a running backend over HTTP and checks status, JSON body and headers of its answers. Qt
// Test calls initTestCase first, which fills the client and the user that the later slots share.
// Slots with a _data partner run once per row of that table. Tests that use up failures or refresh
// tokens create users of their own, so the shared account stays able to sign in. Token requests go
// through one helper, which also chooses between the two error shapes.
class TestDevBackendAuth : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void passwordSignIn_data();
    void passwordSignIn();
    void refreshTokensRotate();
    void repeatedFailuresAreSlowed_data();
    void repeatedFailuresAreSlowed();
    void currentUser_data();
    void currentUser();
    void projectKey_data();
    void projectKey();

private:
    // Builds the request for both grants; currentErrors asks for the newer error shape and has no
    // bearing on what a successful answer must contain here.
    DevBackendTestClient::Response token(const QByteArray &grant, const QJsonObject &body,
                                         bool currentErrors = false);

    // Empty until initTestCase builds the client from the environment. The other slots dereference
    // it without a check, so nothing may use it earlier.
    std::optional<DevBackendTestClient> m_backend;
    // Shared by the sign-in and current-user tests. Its wrong passwords count towards the sign-in
    // limit, so keep them below three in a row.
    DevBackendTestClient::User m_user;
};

DevBackendTestClient::Response TestDevBackendAuth::token(const QByteArray &grant, const QJsonObject &body,
                                                         bool currentErrors)
{
    Headers headers{{"Content-Type", "application/json"}};
    // The error shape is negotiated by this header alone: without it the server answers in the
    // legacy shape.
    if (currentErrors)
        headers.push_back({"X-Supabase-Api-Version", "2024-01-01"});
    return m_backend->send("POST", "/auth/v1/token?grant_type=" + grant, compact(body), headers);
}

void TestDevBackendAuth::initTestCase()
{
    m_backend.emplace(DevBackendTestClient::fromEnvironment());
    m_user = m_backend->createUser(QStringLiteral("auth"));
}

void TestDevBackendAuth::passwordSignIn_data()
{
    // The first two columns choose which half of the credentials is right, the third the error
    // shape.
    QTest::addColumn<bool>("knownUser");
    QTest::addColumn<bool>("rightPassword");
    QTest::addColumn<bool>("currentErrors");
    QTest::addColumn<int>("status");

    QTest::addRow("success") << true << true << false << 200;
    // Together with the next row this makes two failures for the shared user, one short of the
    // limit of three. A third such row would leave the account refused when currentUser signs in.
    QTest::addRow("wrong password, legacy error shape") << true << false << false << 400;
    QTest::addRow("wrong password, 2024-01-01 error shape") << true << false << true << 400;
    // An unknown address must give exactly the body of a wrong password, so the answer does not
    // reveal which of the two was wrong.
    QTest::addRow("unknown user, legacy error shape") << false << true << false << 400;
    QTest::addRow("unknown user, 2024-01-01 error shape") << false << true << true << 400;
}

void TestDevBackendAuth::passwordSignIn()
{
    QFETCH(bool, knownUser);
    QFETCH(bool, rightPassword);
    QFETCH(bool, currentErrors);
    QFETCH(int, status);

    // The unknown-user rows still send the shared user's real password, so the address is the one
    // thing wrong with them.
    const QString email = knownUser ? m_user.email : QStringLiteral("nobody@test.trelvo.local");
    const QString password = rightPassword ? m_user.password : QStringLiteral("not-the-password");
    const auto r =
        token("password", {{QStringLiteral("email"), email}, {QStringLiteral("password"), password}},
              currentErrors);
    QCOMPARE(r.status, status);
    const QJsonObject body = r.json().toObject();

    // Success returns from inside this block; what follows checks refusals.
    if (status == 200) {
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        QCOMPARE(body.value("token_type").toString(), QStringLiteral("bearer"));
        QCOMPARE(body.value("expires_in").toInt(), 3600);
        // The clock is read after the answer arrived, hence the margin. With now = 1000, an
        // expires_at from 4595 to 4605 passes.
        QVERIFY(qAbs(qint64(body.value("expires_at").toDouble()) - (now + 3600)) <= 5);
        QVERIFY(!body.value("refresh_token").toString().isEmpty());
        const QJsonObject user = body.value("user").toObject();
        QCOMPARE(user.value("id").toString(), m_user.id);
        QCOMPARE(user.value("aud").toString(), QStringLiteral("authenticated"));
        QCOMPARE(user.value("role").toString(), QStringLiteral("authenticated"));
        QCOMPARE(user.value("email").toString(), m_user.email);
        // Decodes the middle part of the token without checking its signature. That the server
        // accepts its own tokens is tested in currentUser.
        const QJsonObject claims = payloadOf(body.value("access_token").toString());
        QCOMPARE(claims.value("sub").toString(), m_user.id);
        QCOMPARE(claims.value("role").toString(), QStringLiteral("authenticated"));
        QCOMPARE(claims.value("aud").toString(), QStringLiteral("authenticated"));
        QCOMPARE(claims.value("email").toString(), m_user.email);
        // No margin here: both numbers come from the same answer and must describe the same
        // moment.
        QCOMPARE(qint64(claims.value("exp").toDouble()), qint64(body.value("expires_at").toDouble()));
        return;
    }
    if (currentErrors) {
        // The server repeats the version it answered in, and "code" is then a string. Whole
        // objects are compared, so an additional field fails the test too.
        QCOMPARE(r.header("X-Supabase-Api-Version"), QByteArray("2024-01-01"));
        QCOMPARE(body,
                 (QJsonObject{{"code", "invalid_credentials"}, {"message", "Invalid login credentials"}}));
    } else {
        // In the legacy shape "code" is the HTTP status as a number, the name of the error moves
        // to "error_code", and no version header comes back.
        QVERIFY(r.header("X-Supabase-Api-Version").isEmpty());
        QCOMPARE(body, (QJsonObject{{"code", 400},
                                    {"error_code", "invalid_credentials"},
                                    {"msg", "Invalid login credentials"}}));
    }
}

// The test backend refuses a fourth attempt after three failures of one
// account from one address within 300 s (--sign-in-failures 3 --sign-in-window 300).
void TestDevBackendAuth::repeatedFailuresAreSlowed_data()
{
    QTest::addColumn<bool>("knownUser");
    QTest::addRow("an account") << true;
    // Counted alike, so the answer never tells whether an address has an account.
    QTest::addRow("an unknown address") << false;
}

void TestDevBackendAuth::repeatedFailuresAreSlowed()
{
    QFETCH(bool, knownUser);
    // Created for both rows, because the unknown-address row needs a password to send as well.
    const auto user = m_backend->createUser(QStringLiteral("slowed"));
    // A fresh address for each run of the row keeps failures counted earlier from shifting the
    // numbers below.
    const QString email = knownUser ? user.email : QStringLiteral("nobody-%1@test.trelvo.local").arg(newId());
    auto attempt = [&](bool right, bool currentErrors = false) {
        return token("password",
                     {{QStringLiteral("email"), email},
                      {QStringLiteral("password"), right ? user.password : QStringLiteral("a guess")}},
                     currentErrors);
    };
    // For the unknown address even the "right" password is a credential failure. A 400 instead of
    // 429 at the end still shows that the block has lifted.
    const int expectedRight = knownUser ? 200 : 400;

    // Without the clearing, the two failures here and the first one below would reach three, and
    // the second attempt of the next loop would get 429 instead of 400.
    if (knownUser) {
        // A success clears the count.
        for (int i = 0; i < 2; ++i)
            QCOMPARE(attempt(false).status, 400);
        QCOMPARE(attempt(true).status, 200);
    }
    // The third failure is itself still answered with 400; the refusal starts with the attempt
    // after it.
    for (int i = 0; i < 3; ++i)
        QCOMPARE(attempt(false).status, 400);

    // Now even the right password waits, in both error shapes.
    const auto legacy = attempt(true);
    QCOMPARE(legacy.status, 429);
    QCOMPARE(legacy.json().toObject(), (QJsonObject{{"code", 429},
                                                    {"error_code", "over_request_rate_limit"},
                                                    {"msg", "Request rate limit reached"}}));
    // The error name is also sent as a header, so it can be read without parsing the body.
    QCOMPARE(legacy.header("x-sb-error-code"), QByteArray("over_request_rate_limit"));
    const auto current = attempt(true, true);
    QCOMPARE(current.status, 429);
    QCOMPARE(current.json().toObject(),
             (QJsonObject{{"code", "over_request_rate_limit"}, {"message", "Request rate limit reached"}}));

    // Other accounts from the same address are not held up.
    const auto other = m_backend->createUser(QStringLiteral("bystander"));
    QVERIFY(!m_backend->signIn(other).accessToken.isEmpty());

    // Refused attempts are not counted: once the failures have left the
    // window, the next attempt is judged on its password again.
    QCOMPARE(m_backend->ageSignInFailures(email, 240), 3);
    // The call above reports three failures although five attempts followed the last success, as
    // the two refused ones do not count. Aged by 240 s they are still inside the 300 s window.
    QCOMPARE(attempt(true).status, 429);
    // 240 + 61 = 301 s, just past the window.
    m_backend->ageSignInFailures(email, 61);
    QCOMPARE(attempt(true).status, expectedRight);
}

// Follows one session along the chain session token, r1, r2, r3, r4, where each token is obtained
// by spending the one before it. The order of the refreshes matters, since what a spent token gets
// depends on its distance from the live one and on its age.
void TestDevBackendAuth::refreshTokensRotate()
{
    const auto user = m_backend->createUser(QStringLiteral("rotate"));
    const auto session = m_backend->signIn(user);
    auto refresh = [this](const QString &refreshToken) {
        return token("refresh_token", {{QStringLiteral("refresh_token"), refreshToken}}, true);
    };
    auto refreshTokenOf = [](const DevBackendTestClient::Response &r) {
        return r.json().toObject().value("refresh_token").toString();
    };
    // Checks the code as well as the status, because an unknown token is also answered with 400.
    auto refusedAsUsed = [](const DevBackendTestClient::Response &r) {
        return r.status == 400 &&
               r.json().toObject().value("code").toString() == "refresh_token_already_used";
    };

    const auto first = refresh(session.refreshToken);
    QCOMPARE(first.status, 200);
    const QString r1 = refreshTokenOf(first);
    QVERIFY(!r1.isEmpty() && r1 != session.refreshToken);
    const QString access1 = first.json().toObject().value("access_token").toString();
    // The access token of a refresh has to work, not merely be present.
    QCOMPARE(m_backend->send("GET", "/auth/v1/user", {}, bearer(access1)).status, 200);

    const auto second = refresh(r1);
    QCOMPARE(second.status, 200);
    const QString r2 = refreshTokenOf(second);
    QVERIFY(r2 != r1);

    // r1 is the parent of the live token r2: a client that lost the answer of
    // its last refresh gets that answer again, as often as it asks and long
    // after the reuse interval, and nothing new is minted.
    m_backend->ageRefreshTokens(user.id, 60);
    for (int i = 0; i < 3; ++i) {
        const auto retried = refresh(r1);
        QCOMPARE(retried.status, 200);
        QCOMPARE(refreshTokenOf(retried), r2);
        const QString access = retried.json().toObject().value("access_token").toString();
        // The same session_id shows that a retry continues the session instead of opening another
        // one.
        QCOMPARE(payloadOf(access).value("session_id"), payloadOf(access1).value("session_id"));
        QCOMPARE(m_backend->send("GET", "/auth/v1/user", {}, bearer(access)).status, 200);
    }
    // r2 stayed live: it rotates as usual.
    const auto third = refresh(r2);
    QCOMPARE(third.status, 200);
    const QString r3 = refreshTokenOf(third);
    QVERIFY(r3 != r2 && r3 != r1);

    // Spending r3 makes it the parent of the live r4. That moves r2 one step further back, out of
    // reach of the retry rule tested above.
    const auto fourth = refresh(r3);
    QCOMPARE(fourth.status, 200);
    const QString r4 = refreshTokenOf(fourth);

    // Any other spent token is taken within the reuse interval only: r2,
    // spent a moment ago and no longer the live token's parent, gets a new one.
    const auto racing = refresh(r2);
    QCOMPARE(racing.status, 200);
    // Neither the live token nor its parent is handed out: the late request gets a token of its
    // own.
    QVERIFY(refreshTokenOf(racing) != r4 && refreshTokenOf(racing) != r3);

    // After the interval it is refused, and the whole session ends.
    m_backend->ageRefreshTokens(user.id, 11);
    // The session's first token is now 71 s older through the two ageing calls, and it is not the
    // parent of a live token, so using it ends the session.
    QVERIFY(refusedAsUsed(refresh(session.refreshToken)));
    // r4 and the token from racing were not spent before this loop. They are refused because their
    // session has ended, which is what this loop is for.
    for (const QString &ended : {refreshTokenOf(racing), r2, r4, r3, r1})
        QVERIFY(refusedAsUsed(refresh(ended)));

    const auto unknown = refresh(QStringLiteral("no-such-token"));
    QCOMPARE(unknown.status, 400);
    QCOMPARE(unknown.json().toObject().value("code").toString(), QStringLiteral("refresh_token_not_found"));
}

void TestDevBackendAuth::currentUser_data()
{
    QTest::addColumn<QString>("tokenKind");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("code");

    QTest::addRow("valid token") << "valid" << 200 << "";
    // A missing token gives 401, a token that is present but not accepted gives 403. "none" has no
    // branch in currentUser, so no Authorization header is added.
    QTest::addRow("no bearer") << "none" << 401 << "no_authorization";
    QTest::addRow("garbage") << "garbage" << 403 << "bad_jwt";
    QTest::addRow("wrong signature") << "tampered" << 403 << "bad_jwt";
    QTest::addRow("expired") << "expired" << 403 << "bad_jwt";
    QTest::addRow("after local logout") << "loggedOut" << 403 << "session_not_found";
}

void TestDevBackendAuth::currentUser()
{
    QFETCH(QString, tokenKind);
    QFETCH(int, status);
    QFETCH(QString, code);

    // Asks for the newer shape so that "code" holds the string compared below; the legacy shape
    // would have a number there.
    Headers headers{{"X-Supabase-Api-Version", "2024-01-01"}};
    QString expectedId = m_user.id;
    if (tokenKind == QLatin1String("valid")) {
        headers += bearer(m_backend->signIn(m_user).accessToken);
    } else if (tokenKind == QLatin1String("garbage")) {
        headers += bearer(QStringLiteral("not-a-jwt"));
    } else if (tokenKind == QLatin1String("tampered")) {
        // One character near the end of the signature changes, so header and claims stay readable
        // and the signature check has to catch it.
        headers += bearer(tampered(m_backend->signIn(m_user).accessToken));
    } else if (tokenKind == QLatin1String("expired")) {
        // With 0 as the second argument the user's tokens are expected to be expired as soon as
        // they are issued.
        const auto shortLived = m_backend->createUser(QStringLiteral("expired"), 0);
        headers += bearer(m_backend->signIn(shortLived).accessToken);
    } else if (tokenKind == QLatin1String("loggedOut")) {
        // A session of its own, so that the logout does not depend on tokens from other rows.
        const auto session = m_backend->signIn(m_user);
        QCOMPARE(
            m_backend->send("POST", "/auth/v1/logout?scope=local", {}, bearer(session.accessToken)).status,
            204);
        headers += bearer(session.accessToken);
        // The session's refresh token went with it.
        const auto refreshed =
            token("refresh_token", {{QStringLiteral("refresh_token"), session.refreshToken}}, true);
        // Logout leaves the refresh token unknown, unlike the reuse case in refreshTokensRotate,
        // where ended tokens answer "refresh_token_already_used".
        QCOMPARE(refreshed.json().toObject().value("code").toString(),
                 QStringLiteral("refresh_token_not_found"));
    }

    const auto r = m_backend->send("GET", "/auth/v1/user", {}, headers);
    QCOMPARE(r.status, status);
    if (status == 200)
        QCOMPARE(r.json().toObject().value("id").toString(), expectedId);
    else
        QCOMPARE(r.json().toObject().value("code").toString(), code);
}

void TestDevBackendAuth::projectKey_data()
{
    QTest::addColumn<QByteArray>("pathAndQuery");
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<int>("status");
    // An empty message marks a row whose request passes the key check and is refused by the
    // service behind it.
    QTest::addColumn<QString>("message");

    QTest::addRow("auth without key")
        << QByteArray("/auth/v1/user") << QByteArray() << 401 << "No API key found in request";
    QTest::addRow("rest without key")
        << QByteArray("/rest/v1/members?select=*") << QByteArray() << 401 << "No API key found in request";
    QTest::addRow("storage without key")
        << QByteArray("/storage/v1/object/b/x.png") << QByteArray() << 401 << "No API key found in request";
    QTest::addRow("wrong key") << QByteArray("/rest/v1/members?select=*") << QByteArray("wrong-key") << 401
                               << "Invalid API key";
    // Past the gateway: the auth service itself asks for a bearer token.
    QTest::addRow("key as url parameter")
        << QByteArray("/auth/v1/user?apikey=trelvo-local-anon-key") << QByteArray() << 401 << "";
}

void TestDevBackendAuth::projectKey()
{
    QFETCH(QByteArray, pathAndQuery);
    QFETCH(QByteArray, key);
    QFETCH(int, status);
    QFETCH(QString, message);

    Headers headers;
    if (!key.isEmpty())
        headers.push_back({"apikey", key});
    // The rows without a key rely on the final false: the request must carry no project key except
    // the one a row supplies.
    const auto r = m_backend->send("GET", pathAndQuery, {}, headers, false);
    QCOMPARE(r.status, status);
    const QJsonObject body = r.json().toObject();
    // The key check reports in "message", the auth service in "error_code", so the field that is
    // filled also tells who refused the request.
    if (message.isEmpty())
        QCOMPARE(body.value("error_code").toString(), QStringLiteral("no_authorization"));
    else
        QCOMPARE(body.value("message").toString(), message);
}

// Runs the slots under a QCoreApplication, which gives the network code an event loop without
// needing a display.
QTEST_GUILESS_MAIN(TestDevBackendAuth)
#include "tst_devbackend_auth.moc"

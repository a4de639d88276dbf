#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QNetworkAccessManager>
#include <QPair>
#include <QString>
#include <QUrl>

#include <memory>

namespace trelvo::test {

// Blocking access to the test backend of the "devbackend" CTest fixture, for
// tests: where it is, fresh users, public buckets and injected faults.
// Requires a running event loop owner (a QCoreApplication).
class DevBackendTestClient
{
public:
    struct Response
    {
        int status = 0; // 0: no HTTP answer (connection refused, dropped...)
        QByteArray body;
        QList<QPair<QByteArray, QByteArray>> headers;
        QString networkError; // set when the transport failed, even after a status line

        QByteArray header(const QByteArray &name) const;
        QJsonValue json() const;
    };

    struct User
    {
        QString id;
        QString email;
        QString password;
    };

    struct Session
    {
        QString accessToken;
        QString refreshToken;
        QString userId;
    };

    // Reads the ready file named by TRELVO_TEST_BACKEND_READY; throws
    // std::runtime_error when there is none.
    static DevBackendTestClient fromEnvironment();

    QUrl url() const { return m_url; }
    QString anonKey() const { return m_anonKey; }

    // A new user with a unique e-mail address. jwtExpirySeconds >= 0 gives
    // this user's access tokens that lifetime (0: expired when issued).
    User createUser(const QString &prefix = QStringLiteral("user"), int jwtExpirySeconds = -1);
    Session signIn(const User &user);
    void setBucketPublic(const QString &bucket, bool isPublic);
    // Makes every refresh token of the user `seconds` older (reuse-interval tests).
    void ageRefreshTokens(const QString &userId, int seconds);
    // Makes the account's failed sign-ins `seconds` older (rate-limit window
    // tests); returns how many there were.
    int ageSignInFailures(const QString &email, int seconds);
    // One rule as described in devbackend/FaultInjector.h; returns its id.
    int addFault(const QJsonObject &rule);
    void clearFaults();

    // Any request. pathAndQuery is already percent-encoded ("/rest/v1/x?a=eq.1").
    // The project key goes along as "apikey" unless withApiKey is false.
    Response send(const QByteArray &method, const QByteArray &pathAndQuery, const QByteArray &body = {},
                  const QList<QPair<QByteArray, QByteArray>> &headers = {}, bool withApiKey = true);

private:
    DevBackendTestClient(QUrl url, QString anonKey);

    QUrl m_url;
    QString m_anonKey;
    std::shared_ptr<QNetworkAccessManager> m_network;
};

} // namespace trelvo::test

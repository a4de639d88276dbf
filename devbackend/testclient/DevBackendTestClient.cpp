/*
 * Turns the test backend's HTTP interface into blocking calls. A client starts from a ready file
 * that holds the backend's URL and key, and every later call builds a request and passes it to
 * send(), which waits in a local event loop. send() itself reports trouble in the Response,
 * whereas the helpers built on it throw std::runtime_error with the answer's body when the status
 * is not the one they expect. Copies of a client share one network manager.
 */
#include "DevBackendTestClient.h"

#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUuid>

#include <stdexcept>

namespace trelvo::test {

QByteArray DevBackendTestClient::Response::header(const QByteArray &name) const
{
    // HTTP header names ignore case, so "content-length" finds "Content-Length". The first match
    // wins, and a missing header gives an empty array, the same as a header with an empty value.
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

QJsonValue DevBackendTestClient::Response::json() const
{
    // A body that is neither an array nor an object, including an empty or malformed one, ends as
    // a null value. Calling toObject() on that is harmless and gives an empty object.
    const QJsonDocument doc = QJsonDocument::fromJson(body);
    if (doc.isArray())
        return doc.array();
    if (doc.isObject())
        return doc.object();
    return QJsonValue();
}

DevBackendTestClient::DevBackendTestClient(QUrl url, QString anonKey)
    : m_url(std::move(url)), m_anonKey(std::move(anonKey)),
      m_network(std::make_shared<QNetworkAccessManager>())
{
}

DevBackendTestClient DevBackendTestClient::fromEnvironment()
{
    const QString path = qEnvironmentVariable("TRELVO_TEST_BACKEND_READY");
    if (path.isEmpty())
        throw std::runtime_error("TRELVO_TEST_BACKEND_READY is not set: add FIXTURES devbackend and "
                                 "ENV ${TRELVO_TEST_BACKEND_ENV} to the test");
    // The ready file's presence is what tells that the backend is up, so a file that cannot be
    // opened is reported as a backend that is not running.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("The test backend is not running (no " + path.toStdString() + ")");
    const QJsonObject ready = QJsonDocument::fromJson(file.readAll()).object();
    return DevBackendTestClient(QUrl(ready.value(QLatin1String("url")).toString()),
                                ready.value(QLatin1String("anonKey")).toString());
}

DevBackendTestClient::Response
DevBackendTestClient::send(const QByteArray &method, const QByteArray &pathAndQuery, const QByteArray &body,
                           const QList<QPair<QByteArray, QByteArray>> &headers, bool withApiKey)
{
    // The two parts are simply joined, so pathAndQuery has to begin with "/". Working on encoded
    // bytes keeps escapes such as %2F as the caller wrote them.
    const QUrl url = QUrl::fromEncoded(m_url.toEncoded() + pathAndQuery, QUrl::StrictMode);
    QNetworkRequest request(url);
    // The limit is 60 seconds without any bytes moving, not 60 seconds for the whole exchange, so
    // a slow but steady download is not aborted.
    request.setTransferTimeout(60000);
    if (withApiKey)
        request.setRawHeader("apikey", m_anonKey.toUtf8());
    // Set after the key on purpose of order: setRawHeader replaces an earlier value, so a caller's
    // own "apikey" entry wins over the project key.
    for (const auto &[name, value] : headers)
        request.setRawHeader(name, value);
    QNetworkReply *reply = m_network->sendCustomRequest(request, method, body);
    // Other events of this thread, such as timers and queued slots, still run while the loop
    // waits. The isFinished() check matters because a reply that has already finished would not
    // emit the signal again and the loop would never quit.
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    if (!reply->isFinished())
        loop.exec();
    // Without a status line the attribute is invalid and toInt() gives 0. A 404 or 500 also sets
    // the reply's error, but with a code from ContentAccessDenied upwards, so networkError stays
    // empty and the caller judges by the status.
    Response response;
    response.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    response.body = reply->readAll();
    for (const auto &pair : reply->rawHeaderPairs())
        response.headers.append({pair.first, pair.second});
    // Transport failures (refused, closed, cut short, timed out) are codes
    // below 100; a status may still be set when the answer broke off midway.
    if (reply->error() != QNetworkReply::NoError && reply->error() < QNetworkReply::ContentAccessDenied)
        response.networkError = reply->errorString();
    // QNetworkAccessManager sometimes hands over an answer cut short by a
    // closed connection as if it were complete: compare with Content-Length.
    bool hasLength = false;
    // A missing or unreadable length leaves hasLength false and skips the check, as with a chunked
    // answer. With a length of 100 and 60 bytes received, the answer counts as a transport failure
    // although its status may be 200.
    const qint64 length = response.header("Content-Length").toLongLong(&hasLength);
    if (response.networkError.isEmpty() && hasLength && length != response.body.size())
        response.networkError =
            QStringLiteral("The answer was cut short (%1 of %2 bytes)").arg(response.body.size()).arg(length);
    // The manager would otherwise keep the reply as its child for as long as it lives.
    reply->deleteLater();
    return response;
}

DevBackendTestClient::User DevBackendTestClient::createUser(const QString &prefix, int jwtExpirySeconds)
{
    User user;
    // The first 12 characters of the UUID are 8 hex digits, a hyphen and 3 more digits, enough to
    // keep users of parallel tests apart.
    user.email = QStringLiteral("%1-%2@test.trelvo.local")
                     .arg(prefix, QUuid::createUuid().toString(QUuid::WithoutBraces).left(12));
    user.password = QUuid::createUuid().toString(QUuid::WithoutBraces);
    QJsonObject body{{QStringLiteral("email"), user.email}, {QStringLiteral("password"), user.password}};
    // A negative value leaves the field out and the choice to the backend. 0 is a real value and
    // is sent.
    if (jwtExpirySeconds >= 0)
        body.insert(QStringLiteral("jwtExpirySeconds"), jwtExpirySeconds);
    const Response r = send("POST", "/admin/v1/users", QJsonDocument(body).toJson(QJsonDocument::Compact),
                            {{"Content-Type", "application/json"}});
    if (r.status != 200)
        throw std::runtime_error("Could not create a test user: " + r.body.toStdString());
    // The id exists only in the answer, while e-mail and password are the ones made here, which
    // signIn() needs in clear.
    user.id = r.json().toObject().value(QLatin1String("id")).toString();
    return user;
}

DevBackendTestClient::Session DevBackendTestClient::signIn(const User &user)
{
    const QJsonObject body{{QStringLiteral("email"), user.email},
                           {QStringLiteral("password"), user.password}};
    const Response r =
        send("POST", "/auth/v1/token?grant_type=password", QJsonDocument(body).toJson(QJsonDocument::Compact),
             {{"Content-Type", "application/json"}});
    if (r.status != 200)
        throw std::runtime_error("Test sign-in failed: " + r.body.toStdString());
    // The values must follow the member order of Session. All three are strings, so a swapped pair
    // would still compile.
    const QJsonObject session = r.json().toObject();
    return {session.value(QLatin1String("access_token")).toString(),
            session.value(QLatin1String("refresh_token")).toString(),
            session.value(QLatin1String("user")).toObject().value(QLatin1String("id")).toString()};
}

void DevBackendTestClient::setBucketPublic(const QString &bucket, bool isPublic)
{
    const QJsonObject body{{QStringLiteral("public"), isPublic}};
    // Encoding the name also turns "/" into %2F, which keeps it a single path segment.
    const Response r =
        send("PUT", "/admin/v1/buckets/" + QUrl::toPercentEncoding(bucket),
             QJsonDocument(body).toJson(QJsonDocument::Compact), {{"Content-Type", "application/json"}});
    if (r.status != 200)
        throw std::runtime_error("Could not change the bucket: " + r.body.toStdString());
}

void DevBackendTestClient::ageRefreshTokens(const QString &userId, int seconds)
{
    const QJsonObject body{{QStringLiteral("userId"), userId}, {QStringLiteral("seconds"), seconds}};
    const Response r =
        send("POST", "/admin/v1/refresh-tokens/age", QJsonDocument(body).toJson(QJsonDocument::Compact),
             {{"Content-Type", "application/json"}});
    if (r.status != 200)
        throw std::runtime_error("Could not age the refresh tokens: " + r.body.toStdString());
}

int DevBackendTestClient::ageSignInFailures(const QString &email, int seconds)
{
    const QJsonObject body{{QStringLiteral("email"), email}, {QStringLiteral("seconds"), seconds}};
    const Response r =
        send("POST", "/admin/v1/sign-in-failures/age", QJsonDocument(body).toJson(QJsonDocument::Compact),
             {{"Content-Type", "application/json"}});
    if (r.status != 200)
        throw std::runtime_error("Could not age the failed sign-ins: " + r.body.toStdString());
    return r.json().toObject().value(QStringLiteral("failures")).toInt();
}

int DevBackendTestClient::addFault(const QJsonObject &rule)
{
    const Response r = send("POST", "/admin/v1/faults", QJsonDocument(rule).toJson(QJsonDocument::Compact),
                            {{"Content-Type", "application/json"}});
    // Adding a rule is answered with 201 and clearing them with 204, unlike the 200 of the other
    // calls.
    if (r.status != 201)
        throw std::runtime_error("Could not add the fault: " + r.body.toStdString());
    return r.json().toObject().value(QLatin1String("id")).toInt();
}

void DevBackendTestClient::clearFaults()
{
    const Response r = send("DELETE", "/admin/v1/faults");
    if (r.status != 204)
        throw std::runtime_error("Could not clear the faults: " + r.body.toStdString());
}

} // namespace trelvo::test

#include "cloud/CloudClient.h"

#include "cloud/BackendConfig.h"

#include <QCoroNetworkReply>
#include <QCoroSignal>
#include <QDateTime>
#include <QHttpMultiPart>
#include <QJsonDocument>
#include <QNetworkReply>
#include <QSettings>

#include <cstdio>

namespace trelvo {

namespace {

// Refresh this long before the access token expires.
constexpr qint64 kRefreshMarginSeconds = 90;

void log(const QString &line)
{
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

QString percent(const QString &value)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

// An object name travels as one encoded path segment: a "/" or ".." in it
// can never step into another folder or bucket.
QString encodeObjectPath(const QString &name)
{
    return percent(name);
}

// The message of an error body of any of the backend's services: the current
// auth shape {code, message}, the legacy one {code, error_code, msg}, the
// OAuth one {error, error_description}, PostgREST {code, details, hint,
// message} and storage {statusCode, error, message}.
std::pair<QString, QString> parseError(const QByteArray &body)
{
    const QJsonObject json = QJsonDocument::fromJson(body).object();
    QString message;
    for (const char *key : {"message", "msg", "error_description", "error"}) {
        const auto value = json.value(QLatin1String(key));
        if (value.isString() && !value.toString().isEmpty()) {
            message = value.toString();
            break;
        }
    }
    QString code;
    if (json.value(QLatin1String("error_code")).isString())
        code = json.value(QLatin1String("error_code")).toString();
    else if (json.value(QLatin1String("code")).isString())
        code = json.value(QLatin1String("code")).toString();
    else if (json.value(QLatin1String("error")).isString())
        code = json.value(QLatin1String("error")).toString();
    return {message, code};
}

// A connection closed mid-answer can reach us as a "successful" short body;
// taking it for the whole answer would merge half a page or save half a photo.
void checkComplete(const QNetworkReply &reply, const QByteArray &body)
{
    if (reply.error() != QNetworkReply::NoError && reply.error() < QNetworkReply::ContentAccessDenied)
        throw CloudError(reply.errorString(), 0, QStringLiteral("network"));
    // With a content encoding the length counts compressed bytes, which Qt has
    // already unpacked; only an identity body can be measured.
    if (reply.hasRawHeader("Content-Encoding"))
        return;
    const QVariant length = reply.header(QNetworkRequest::ContentLengthHeader);
    if (length.isValid() && length.toLongLong() != body.size())
        throw CloudError(QStringLiteral("The connection closed before the whole answer arrived"), 0,
                         QStringLiteral("network"));
}

// An access token that expired on its way: PostgREST says 401 PGRST303,
// storage says 400/403 "jwt expired".
bool isExpiredToken(int status, const QByteArray &body)
{
    if (status != 400 && status != 401 && status != 403)
        return false;
    const auto [message, code] = parseError(body);
    return code == QLatin1String("PGRST303") ||
           message.contains(QLatin1String("expired"), Qt::CaseInsensitive);
}

// A refusal of the refresh token itself; a timeout or too many requests
// (408, 429) is worth another try later.
bool isRefusedRefresh(int status)
{
    return status >= 400 && status < 500 && status != 408 && status != 429;
}

} // namespace

CloudClient &CloudClient::instance()
{
    static CloudClient *client =
        new CloudClient(QUrl(BackendConfig::projectUrl()), BackendConfig::anonKey(), nullptr);
    return *client;
}

CloudClient::CloudClient(QUrl projectUrl, QString anonKey, QObject *parent)
    : QObject(parent), m_url(std::move(projectUrl)), m_anonKey(std::move(anonKey)),
      m_sessionKey(BackendConfig::sessionKey(m_url)), m_secrets(QStringLiteral("Trelvo"))
{
    m_urlAllowed = BackendConfig::isAllowedUrl(m_url);
    if (!m_urlAllowed)
        log(QStringLiteral("Refusing backend URL %1: only https, or http to a loopback address, is allowed")
                .arg(m_url.toString()));
    m_refreshTimer.setSingleShot(true);
    connect(&m_refreshTimer, &QTimer::timeout, this, [this] {
        [](CloudClient *self) -> QCoro::Task<void> {
            try {
                co_await self->refreshSession();
            } catch (const std::exception &e) {
                log(QStringLiteral("Session refresh failed: %1").arg(errorText(e)));
            }
        }(this);
    });
}

CloudClient::~CloudClient() = default;

void CloudClient::ensureUrlAllowed() const
{
    if (!m_urlAllowed)
        throw CloudError(QStringLiteral("The backend address must use https."), 0, QString());
}

QCoro::Task<void> CloudClient::initialize()
{
    if (m_initialized)
        co_return;
    m_initialized = true;
    if (!m_urlAllowed)
        co_return;
    const QByteArray stored = QSettings().value(m_sessionKey).toByteArray();
    if (stored.isEmpty())
        co_return;
    bool failed = false;
    try {
        const auto secret = co_await m_secrets.read(m_sessionKey);
        auto session = CloudSession::fromStored(stored, secret.value_or(QByteArray()));
        if (!session) {
            QSettings().remove(m_sessionKey);
            co_return;
        }
        m_session = *session;
        if (m_session->expiresWithin(kRefreshMarginSeconds))
            co_await refreshSession();
        else
            scheduleRefresh();
        emit sessionChanged();
    } catch (const std::exception &e) {
        log(QStringLiteral("Could not restore the backend session: %1").arg(errorText(e)));
        failed = true;
    }
    if (failed)
        co_await forgetSession();
}

QUrl CloudClient::endpoint(const QString &path, const QList<QueryParam> &params) const
{
    QUrl url = m_url;
    QString base = url.path();
    if (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    url.setPath(base + path, QUrl::TolerantMode);
    if (!params.isEmpty()) {
        // Built by hand: QUrlQuery leaves "+" alone, which servers read as a
        // blank, and timestamps with an offset carry one.
        QStringList pairs;
        for (const auto &[key, value] : params)
            pairs << percent(key) + QLatin1Char('=') + percent(value);
        url.setQuery(pairs.join(QLatin1Char('&')), QUrl::StrictMode);
    }
    return url;
}

QNetworkRequest CloudClient::request(const QUrl &url, bool withSession) const
{
    QNetworkRequest req(url);
    req.setTransferTimeout(m_transferTimeoutMs);
    req.setRawHeader("apikey", m_anonKey.toUtf8());
    const QString bearer = withSession && m_session ? m_session->accessToken : m_anonKey;
    req.setRawHeader("Authorization", "Bearer " + bearer.toUtf8());
    req.setRawHeader("X-Client-Info", "trelvo-desktop/1.0");
    return req;
}

QCoro::Task<CloudClient::Answer> CloudClient::send(QByteArray verb, QNetworkRequest req, QByteArray body)
{
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply *)> reply(
        m_network.sendCustomRequest(req, verb, body), [](QNetworkReply *r) { r->deleteLater(); });
    co_await reply.get();
    Answer answer;
    answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // An aborted reply (timeout) is closed; reading it only warns.
    if (reply->isOpen())
        answer.body = reply->readAll();
    if (answer.status == 0)
        throw CloudError(reply->errorString(), 0, QStringLiteral("network"));
    checkComplete(*reply, answer.body);
    co_return answer;
}

void CloudClient::throwFor(Kind kind, const Answer &answer) const
{
    auto [message, code] = parseError(answer.body);
    if (message.isEmpty())
        message = QStringLiteral("The server answered with HTTP status %1").arg(answer.status);
    if (kind == Kind::Auth)
        throw AuthError(message, answer.status, code);
    throw CloudError(message, answer.status, code);
}

QCoro::Task<CloudClient::Answer> CloudClient::sendAuthorized(Kind kind, QByteArray verb, QUrl url,
                                                             QByteArray body,
                                                             QList<std::pair<QByteArray, QByteArray>> headers)
{
    ensureUrlAllowed();
    co_await ensureFreshSession();
    for (int attempt = 0;; ++attempt) {
        QNetworkRequest req = request(url, true);
        for (const auto &[name, value] : headers)
            req.setRawHeader(name, value);
        const Answer answer = co_await send(verb, req, body);
        if (answer.status >= 200 && answer.status < 300)
            co_return answer;
        // An access token that expired in flight: refresh once and repeat.
        if (isExpiredToken(answer.status, answer.body) && attempt == 0 && m_session &&
            !m_session->refreshToken.isEmpty()) {
            co_await refreshSession();
            continue;
        }
        throwFor(kind, answer);
    }
}

// ---------------------------------------------------------------- auth

QCoro::Task<std::optional<CloudSession>> CloudClient::signInWithPassword(QString email, QString password)
{
    ensureUrlAllowed();
    QNetworkRequest req = request(endpoint(QStringLiteral("/auth/v1/token"),
                                           {{QStringLiteral("grant_type"), QStringLiteral("password")}}),
                                  false);
    req.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json;charset=UTF-8"));
    req.setRawHeader("X-Supabase-Api-Version", "2024-01-01");
    const QByteArray body =
        QJsonDocument(QJsonObject{{QStringLiteral("email"), email}, {QStringLiteral("password"), password}})
            .toJson(QJsonDocument::Compact);
    const QByteArray post("POST");
    const Answer answer = co_await send(post, req, body);
    if (answer.status < 200 || answer.status >= 300)
        throwFor(Kind::Auth, answer);
    auto session = CloudSession::fromTokenResponse(QJsonDocument::fromJson(answer.body).object());
    if (!session)
        co_return std::nullopt;
    co_await adoptSession(*session);
    co_return session;
}

QCoro::Task<void> CloudClient::refreshSession()
{
    if (m_refreshInFlight) {
        co_await qCoro(this, &CloudClient::refreshFinished);
        co_return;
    }
    if (!m_session || m_session->refreshToken.isEmpty())
        throw AuthError(QStringLiteral("Not signed in"), 401, QStringLiteral("no_session"));
    m_refreshInFlight = true;
    try {
        QNetworkRequest req =
            request(endpoint(QStringLiteral("/auth/v1/token"),
                             {{QStringLiteral("grant_type"), QStringLiteral("refresh_token")}}),
                    false);
        req.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json;charset=UTF-8"));
        req.setRawHeader("X-Supabase-Api-Version", "2024-01-01");
        const QByteArray body =
            QJsonDocument(QJsonObject{{QStringLiteral("refresh_token"), m_session->refreshToken}})
                .toJson(QJsonDocument::Compact);
        const QByteArray post("POST");
        const Answer answer = co_await send(post, req, body);
        if (isRefusedRefresh(answer.status)) {
            // The refresh token is spent or revoked: this sign-in is over.
            co_await forgetSession();
            emit sessionEnded(parseError(answer.body).first);
            throwFor(Kind::Auth, answer);
        }
        if (answer.status < 200 || answer.status >= 300)
            throwFor(Kind::Auth, answer);
        auto session = CloudSession::fromTokenResponse(QJsonDocument::fromJson(answer.body).object());
        if (!session)
            throw AuthError(QStringLiteral("The server did not return a session"), answer.status, QString());
        co_await adoptSession(*session);
    } catch (...) {
        m_refreshInFlight = false;
        emit refreshFinished();
        throw;
    }
    m_refreshInFlight = false;
    emit refreshFinished();
}

QCoro::Task<void> CloudClient::ensureFreshSession()
{
    if (m_session && m_session->expiresWithin(kRefreshMarginSeconds) && !m_session->refreshToken.isEmpty())
        co_await refreshSession();
}

QCoro::Task<void> CloudClient::signOut()
{
    if (!m_session)
        co_return;
    const QString token = m_session->accessToken;
    // Local scope: this PC forgets its session whatever the server says.
    co_await forgetSession();
    if (!m_urlAllowed)
        co_return;
    QNetworkRequest req = request(
        endpoint(QStringLiteral("/auth/v1/logout"), {{QStringLiteral("scope"), QStringLiteral("local")}}),
        false);
    req.setRawHeader("Authorization", "Bearer " + token.toUtf8());
    const QByteArray post("POST");
    const Answer answer = co_await send(post, req, QByteArray());
    if (answer.status >= 300 && answer.status != 401 && answer.status != 403 && answer.status != 404)
        throwFor(Kind::Auth, answer);
}

std::optional<CloudUser> CloudClient::currentUser() const
{
    if (!m_session)
        return std::nullopt;
    return m_session->user;
}

QCoro::Task<void> CloudClient::adoptSession(CloudSession session)
{
    m_session = std::move(session);
    scheduleRefresh();
    QSettings().setValue(m_sessionKey, m_session->publicJson());
    const QByteArray secret = m_session->secretJson();
    co_await m_secrets.write(m_sessionKey, secret);
    emit sessionChanged();
}

QCoro::Task<void> CloudClient::forgetSession()
{
    m_refreshTimer.stop();
    const bool had = m_session.has_value();
    m_session.reset();
    QSettings().remove(m_sessionKey);
    co_await m_secrets.remove(m_sessionKey);
    if (had)
        emit sessionChanged();
}

void CloudClient::scheduleRefresh()
{
    if (!m_session)
        return;
    const qint64 dueIn = m_session->expiresAt - kRefreshMarginSeconds - QDateTime::currentSecsSinceEpoch();
    m_refreshTimer.start(int(std::clamp<qint64>(dueIn, 1, 24 * 3600) * 1000));
}

// ---------------------------------------------------------------- REST

QCoro::Task<QJsonArray> CloudClient::select(QString table, QList<QueryParam> params)
{
    // Headers are built outside the co_await: GCC 12 mis-compiles braced
    // lists of string literals inside an await expression.
    QList<std::pair<QByteArray, QByteArray>> headers;
    headers.append({QByteArray("Accept"), QByteArray("application/json")});
    const QUrl url = endpoint(QStringLiteral("/rest/v1/") + percent(table), params);
    const QByteArray get("GET");
    const Answer answer = co_await sendAuthorized(Kind::Rest, get, url, QByteArray(), headers);
    const QJsonDocument doc = QJsonDocument::fromJson(answer.body);
    if (!doc.isArray())
        throw CloudError(QStringLiteral("Unexpected answer from the server for table %1").arg(table),
                         answer.status, QString());
    QJsonArray rows = doc.array();
    co_return rows;
}

QCoro::Task<void> CloudClient::upsert(QString table, QJsonArray rows, QStringList columns)
{
    QStringList quoted;
    for (const auto &column : columns)
        quoted << QLatin1Char('"') + column + QLatin1Char('"');
    const QUrl url = endpoint(QStringLiteral("/rest/v1/") + percent(table),
                              {{QStringLiteral("columns"), quoted.join(QLatin1Char(','))}});
    QList<std::pair<QByteArray, QByteArray>> headers;
    headers.append({QByteArray("Content-Type"), QByteArray("application/json")});
    headers.append({QByteArray("Prefer"), QByteArray("resolution=merge-duplicates,return=minimal")});
    const QByteArray post("POST");
    const QByteArray body = QJsonDocument(rows).toJson(QJsonDocument::Compact);
    co_await sendAuthorized(Kind::Rest, post, url, body, headers);
}

// ---------------------------------------------------------------- storage

QCoro::Task<void> CloudClient::uploadObject(QString bucket, QString name, QByteArray data,
                                            QString contentType, bool upsert)
{
    ensureUrlAllowed();
    co_await ensureFreshSession();
    const QUrl url = endpoint(QStringLiteral("/storage/v1/object/") + percent(bucket) + QLatin1Char('/') +
                              encodeObjectPath(name));
    for (int attempt = 0;; ++attempt) {
        // A multipart body cannot be re-sent, so it is built for each attempt.
        auto *multipart = new QHttpMultiPart(QHttpMultiPart::FormDataType);
        QHttpPart cache;
        cache.setHeader(QNetworkRequest::ContentDispositionHeader,
                        QStringLiteral("form-data; name=\"cacheControl\""));
        cache.setBody("3600");
        multipart->append(cache);
        QHttpPart file;
        file.setHeader(
            QNetworkRequest::ContentDispositionHeader,
            QStringLiteral("form-data; name=\"\"; filename=\"%1\"")
                .arg(name.section(QLatin1Char('/'), -1).replace(QLatin1Char('"'), QLatin1Char('_'))));
        file.setHeader(QNetworkRequest::ContentTypeHeader, contentType);
        file.setBody(data);
        multipart->append(file);
        QNetworkRequest req = request(url, true);
        req.setRawHeader("x-upsert", upsert ? "true" : "false");
        std::unique_ptr<QNetworkReply, void (*)(QNetworkReply *)> reply(
            m_network.post(req, multipart), [](QNetworkReply *r) { r->deleteLater(); });
        multipart->setParent(reply.get());
        co_await reply.get();
        Answer answer{reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
                      reply->isOpen() ? reply->readAll() : QByteArray()};
        if (answer.status == 0)
            throw CloudError(reply->errorString(), 0, QStringLiteral("network"));
        if (answer.status >= 200 && answer.status < 300)
            co_return;
        if (isExpiredToken(answer.status, answer.body) && attempt == 0 && m_session) {
            co_await refreshSession();
            continue;
        }
        throwFor(Kind::Storage, answer);
    }
}

QCoro::Task<QByteArray> CloudClient::downloadObject(QString bucket, QString name)
{
    const QUrl url = endpoint(QStringLiteral("/storage/v1/object/") + percent(bucket) + QLatin1Char('/') +
                              encodeObjectPath(name));
    const QList<std::pair<QByteArray, QByteArray>> noHeaders;
    const QByteArray get("GET");
    const Answer answer = co_await sendAuthorized(Kind::Storage, get, url, QByteArray(), noHeaders);
    co_return answer.body;
}

QString CloudClient::publicObjectUrl(const QString &bucket, const QString &name) const
{
    return endpoint(QStringLiteral("/storage/v1/object/public/") + percent(bucket) + QLatin1Char('/') +
                    encodeObjectPath(name))
        .toString(QUrl::FullyEncoded);
}

} // namespace trelvo

/*
 * Sends data requests to the backend and turns failed or incomplete answers into exceptions.
 * select() and upsert() build a URL with endpoint() and pass it to sendAuthorized(), which checks
 * the address, freshens the session and lets send() do one network exchange. Statuses outside 2xx
 * end in throwFor(), except an expired token, which gets one refresh and one repeat. The shared
 * m_session supplies the bearer token, and m_refreshTimer renews it in the background.
 */
#include "cloud/CloudClient.h"

#include "cloud/BackendConfig.h"
#include "cloud/CloudHttp.h"

#include <QCoroNetworkReply>
#include <QJsonDocument>
#include <QNetworkReply>

namespace trelvo {

namespace {

// A connection closed mid-answer can reach us as a "successful" short body;
// taking it for the whole answer would merge half a page or save half a photo.
void checkComplete(const QNetworkReply &reply, const QByteArray &body)
{
    // Qt numbers connection and proxy errors below ContentAccessDenied and HTTP status errors from
    // there up. A 404 therefore passes here and keeps its body for throwFor().
    if (reply.error() != QNetworkReply::NoError && reply.error() < QNetworkReply::ContentAccessDenied)
        throw CloudError(reply.errorString(), 0, QStringLiteral("network"));
    // With a content encoding the length counts compressed bytes, which Qt has
    // already unpacked; only an identity body can be measured.
    if (reply.hasRawHeader("Content-Encoding"))
        return;
    // An announced length of 1000 with 600 bytes received throws; without a length header there is
    // nothing to compare and the body is accepted.
    const QVariant length = reply.header(QNetworkRequest::ContentLengthHeader);
    if (length.isValid() && length.toLongLong() != body.size())
        throw CloudError(QStringLiteral("The connection closed before the whole answer arrived"), 0,
                         QStringLiteral("network"));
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
    // A refused address does not stop construction; ensureUrlAllowed() throws later, before a
    // request is sent.
    m_urlAllowed = BackendConfig::isAllowedUrl(m_url);
    if (!m_urlAllowed)
        cloudhttp::log(
            QStringLiteral("Refusing backend URL %1: only https, or http to a loopback address, is allowed")
                .arg(m_url.toString()));
    m_refreshTimer.setSingleShot(true);
    connect(&m_refreshTimer, &QTimer::timeout, this, [this] {
        // The client is passed as a parameter because parameters are copied into the coroutine
        // frame, while captures would die with the temporary lambda.
        [](CloudClient *self) -> QCoro::Task<void> {
            try {
                // Nobody awaits this task, so a failure has to be caught and logged here.
                co_await self->refreshSession();
            } catch (const std::exception &e) {
                cloudhttp::log(QStringLiteral("Session refresh failed: %1").arg(errorText(e)));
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

QUrl CloudClient::endpoint(const QString &path, const QList<QueryParam> &params) const
{
    QUrl url = m_url;
    QString base = url.path();
    // Without this a base path of "/" would give "//rest/v1/...".
    if (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    // TolerantMode accepts the percent-encoded table name as it is; DecodedMode would encode its
    // "%" a second time.
    url.setPath(base + path, QUrl::TolerantMode);
    if (!params.isEmpty()) {
        // Built by hand: QUrlQuery leaves "+" alone, which servers read as a
        // blank, and timestamps with an offset carry one.
        QStringList pairs;
        for (const auto &[key, value] : params)
            pairs << cloudhttp::percent(key) + QLatin1Char('=') + cloudhttp::percent(value);
        url.setQuery(pairs.join(QLatin1Char('&')), QUrl::StrictMode);
    }
    return url;
}

QNetworkRequest CloudClient::request(const QUrl &url, bool withSession) const
{
    QNetworkRequest req(url);
    req.setTransferTimeout(m_transferTimeoutMs);
    req.setRawHeader("apikey", m_anonKey.toUtf8());
    // Without a session the anon key also serves as the bearer token.
    const QString bearer = withSession && m_session ? m_session->accessToken : m_anonKey;
    req.setRawHeader("Authorization", "Bearer " + bearer.toUtf8());
    req.setRawHeader("X-Client-Info", "trelvo-desktop/1.0");
    return req;
}

QCoro::Task<CloudClient::Answer> CloudClient::send(QByteArray verb, QNetworkRequest req, QByteArray body,
                                                   qint64 maxBytes)
{
    // This coroutine can resume from inside one of the reply's own signals, so the reply is
    // released with deleteLater() rather than destroyed while it is still emitting. The deleter
    // also runs when an exception leaves the function.
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply *)> reply(
        m_network.sendCustomRequest(req, verb, body), [](QNetworkReply *r) { r->deleteLater(); });
    // Stopped as it arrives, before it fills the memory; the reply outlives
    // this frame a little (deleteLater), hence the shared flag.
    const auto tooLarge = std::make_shared<bool>(false);
    if (maxBytes >= 0) {
        QNetworkReply *watched = reply.get();
        const auto watch = [watched, tooLarge, maxBytes](qint64 received, qint64 total) {
            // The total is -1 while the length is unknown, and then only the received bytes count.
            // With a limit of 1000 and an announced total of 5000, the first progress report
            // already stops the transfer.
            if (!*tooLarge && (received > maxBytes || total > maxBytes)) {
                *tooLarge = true;
                // The flag is set before this call because abort() emits finished, which can
                // resume the waiting coroutine at once.
                watched->abort();
            }
        };
        connect(watched, &QNetworkReply::downloadProgress, watched, watch);
    }
    co_await reply.get();
    // Tested before anything else: an aborted reply also carries an error of its own, and the
    // caller would see that instead of kAnswerTooLarge.
    if (*tooLarge)
        throw CloudError(QStringLiteral("The server's answer is larger than %1 bytes").arg(maxBytes), 0,
                         QString(kAnswerTooLarge));
    Answer answer;
    answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // An aborted reply (timeout) is closed; reading it only warns.
    if (reply->isOpen())
        answer.body = reply->readAll();
    // The status attribute is missing when no HTTP answer came, and toInt() then gives 0.
    if (answer.status == 0)
        throw CloudError(reply->errorString(), 0, QStringLiteral("network"));
    checkComplete(*reply, answer.body);
    // Unpacked from a content encoding, the body may be larger than what came.
    if (maxBytes >= 0 && answer.body.size() > maxBytes)
        throw CloudError(QStringLiteral("The server's answer is larger than %1 bytes").arg(maxBytes), 0,
                         QString(kAnswerTooLarge));
    co_return answer;
}

// Uses the service's own message and code when the body holds them. AuthError derives from
// CloudError, so a handler for CloudError catches both kinds.
void CloudClient::throwFor(Kind kind, const Answer &answer) const
{
    auto [message, code] = cloudhttp::parseError(answer.body);
    if (message.isEmpty())
        message = QStringLiteral("The server answered with HTTP status %1").arg(answer.status);
    if (kind == Kind::Auth)
        throw AuthError(message, answer.status, code);
    throw CloudError(message, answer.status, code);
}

QCoro::Task<CloudClient::Answer> CloudClient::sendAuthorized(Kind kind, QByteArray verb, QUrl url,
                                                             QByteArray body,
                                                             QList<std::pair<QByteArray, QByteArray>> headers,
                                                             qint64 maxBytes)
{
    ensureUrlAllowed();
    co_await ensureFreshSession();
    for (int attempt = 0;; ++attempt) {
        // Built anew on each pass, so the repeat carries the access token that the refresh
        // brought.
        QNetworkRequest req = request(url, true);
        for (const auto &[name, value] : headers)
            req.setRawHeader(name, value);
        const Answer answer = co_await send(verb, req, body, maxBytes);
        if (answer.status >= 200 && answer.status < 300)
            co_return answer;
        // An access token that expired in flight: refresh once and repeat.
        if (cloudhttp::isExpiredToken(answer.status, answer.body) && attempt == 0 && m_session &&
            !m_session->refreshToken.isEmpty()) {
            // Only attempt 0 gets here, so a second expired-token answer goes to throwFor() and
            // the loop ends. If the refresh itself throws, the caller gets that error and nothing
            // is repeated.
            co_await refreshSession();
            continue;
        }
        throwFor(kind, answer);
    }
}

QCoro::Task<QJsonArray> CloudClient::select(QString table, QList<QueryParam> params, qint64 maxBytes)
{
    // Headers are built outside the co_await: GCC 12 mis-compiles braced
    // lists of string literals inside an await expression.
    QList<std::pair<QByteArray, QByteArray>> headers;
    headers.append({QByteArray("Accept"), QByteArray("application/json")});
    const QUrl url = endpoint(QStringLiteral("/rest/v1/") + cloudhttp::percent(table), params);
    const QByteArray get("GET");
    const Answer answer = co_await sendAuthorized(Kind::Rest, get, url, QByteArray(), headers, maxBytes);
    // A body that is not valid JSON gives a null document, so the array test below rejects it
    // along with objects. An empty array is a normal result with no rows.
    const QJsonDocument doc = QJsonDocument::fromJson(answer.body);
    if (!doc.isArray())
        throw CloudError(QStringLiteral("Unexpected answer from the server for table %1").arg(table),
                         answer.status, QString());
    QJsonArray rows = doc.array();
    co_return rows;
}

QCoro::Task<void> CloudClient::upsert(QString table, QJsonArray rows, QStringList columns)
{
    // Quoting keeps a comma inside a name from splitting the list: columns a and b become "a","b".
    QStringList quoted;
    for (const auto &column : columns)
        quoted << QLatin1Char('"') + column + QLatin1Char('"');
    const QUrl url = endpoint(QStringLiteral("/rest/v1/") + cloudhttp::percent(table),
                              {{QStringLiteral("columns"), quoted.join(QLatin1Char(','))}});
    QList<std::pair<QByteArray, QByteArray>> headers;
    headers.append({QByteArray("Content-Type"), QByteArray("application/json")});
    headers.append({QByteArray("Prefer"), QByteArray("resolution=merge-duplicates,return=minimal")});
    const QByteArray post("POST");
    // Serialized once, so a repeat after a token refresh sends the same rows, which merge onto the
    // same primary keys.
    const QByteArray body = QJsonDocument(rows).toJson(QJsonDocument::Compact);
    // The answer is not used; a failure reaches the caller as an exception.
    co_await sendAuthorized(Kind::Rest, post, url, body, headers);
}

} // namespace trelvo

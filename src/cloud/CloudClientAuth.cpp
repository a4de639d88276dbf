/*
 * Signs a user in and out at the backend's auth endpoints and carries the session over from one
 * run to the next. New sessions from a password or a refresh go through adoptSession, which sets
 * m_session, arms the refresh timer and stores two halves under m_sessionKey: the public one in
 * QSettings, the tokens in m_secrets. forgetSession undoes all of that. At startup initialize
 * joins the halves again, and refreshSession trades the refresh token for a new session, with
 * m_refreshInFlight holding it to one request at a time.
 */
#include "cloud/CloudClient.h"

#include "cloud/CloudHttp.h"

#include <QCoroSignal>
#include <QDateTime>
#include <QJsonDocument>
#include <QSettings>

namespace trelvo {

namespace {

// Refresh this long before the access token expires.
constexpr qint64 kRefreshMarginSeconds = 90;

// A refusal of the refresh token itself; a timeout or too many requests
// (408, 429) is worth another try later.
bool isRefusedRefresh(int status)
{
    // A 401 counts as a refusal and ends the sign-in; a 503 or a 0 does not.
    return status >= 400 && status < 500 && status != 408 && status != 429;
}

} // namespace

QCoro::Task<void> CloudClient::initialize()
{
    if (m_initialized)
        co_return;
    // Set before the first co_await, so a second call returns at once even while the first is
    // still reading the tokens.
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
        // A missing secret arrives here as an empty array and yields no session; the public half
        // is then dropped, being useless without tokens.
        if (!session) {
            QSettings().remove(m_sessionKey);
            co_return;
        }
        m_session = *session;
        // m_session must be set by now, as refreshSession reads the refresh token from it. That
        // path arms the timer through adoptSession, so only the other branch does it here.
        if (m_session->expiresWithin(kRefreshMarginSeconds))
            co_await refreshSession();
        else
            scheduleRefresh();
        emit sessionChanged();
    } catch (const std::exception &e) {
        cloudhttp::log(QStringLiteral("Could not restore the backend session: %1").arg(errorText(e)));
        // C++ forbids co_await inside a catch handler, so this flag moves the cleanup behind it.
        failed = true;
    }
    if (failed)
        co_await forgetSession();
}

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
    // A 2xx answer lacking an access token or user id ends in nullopt, not an exception, and
    // leaves m_session as it was.
    if (!session)
        co_return std::nullopt;
    co_await adoptSession(*session);
    co_return session;
}

QCoro::Task<void> CloudClient::refreshSession()
{
    // Later callers send nothing and wait for the running refresh. The signal follows success and
    // failure alike, so they resume either way.
    if (m_refreshInFlight) {
        co_await qCoro(this, &CloudClient::refreshFinished);
        co_return;
    }
    if (!m_session || m_session->refreshToken.isEmpty())
        throw AuthError(QStringLiteral("Not signed in"), 401, QStringLiteral("no_session"));
    // Raised before the first co_await, so calls arriving during the request take the waiting
    // branch above.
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
            emit sessionEnded(cloudhttp::parseError(answer.body).first);
            throwFor(Kind::Auth, answer);
        }
        if (answer.status < 200 || answer.status >= 300)
            throwFor(Kind::Auth, answer);
        auto session = CloudSession::fromTokenResponse(QJsonDocument::fromJson(answer.body).object());
        if (!session)
            throw AuthError(QStringLiteral("The server did not return a session"), answer.status, QString());
        co_await adoptSession(*session);
    } catch (...) {
        // Lowered before the signal, so code that reacts to it can start a new refresh instead of
        // waiting for one that is over.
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
    // Copied first because forgetSession empties m_session; the Authorization header below is
    // built from this copy.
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
    // 401, 403 and 404 are accepted too: the server no longer honours this session, which is what
    // signing out wants.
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
    // Must come first: scheduleRefresh and both JSON halves read m_session. Listeners hear of the
    // change only after the secret write has finished.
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
    // Noted before the reset, so sessionChanged is emitted only if there was a session to lose.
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
    // With 3600 seconds left the timer gets 3600 - 90 = 3510 s, or 3,510,000 ms. An overdue
    // session waits 1 s, and the cap of 24 hours (86,400,000 ms) keeps the value within int.
    const qint64 dueIn = m_session->expiresAt - kRefreshMarginSeconds - QDateTime::currentSecsSinceEpoch();
    m_refreshTimer.start(int(std::clamp<qint64>(dueIn, 1, 24 * 3600) * 1000));
}

} // namespace trelvo

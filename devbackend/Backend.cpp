/*
 * Holds the state that requests share, gives each thread its own database connections and works
 * out who a request comes from. resolveCaller turns the Authorization header into a Caller, and
 * actAs puts that caller's role and claims on a connection, so that PostgreSQL applies that role's
 * permissions to the queries that follow in the transaction.
 */
#include "Backend.h"

#include "HttpMessage.h"
#include "PgConnection.h"

namespace trelvo::devbackend {

namespace {

struct ThreadConnections
{
    const Backend *owner = nullptr;
    std::unique_ptr<PgConnection> data;
    std::unique_ptr<PgConnection> admin;
};

thread_local ThreadConnections t_connections;

// A thread keeps connections for one Backend at a time. When it meets another, both old ones are
// dropped before the new owner is recorded, so a query can't go to the former one's database.
ThreadConnections &connectionsFor(const Backend *backend)
{
    if (t_connections.owner != backend) {
        t_connections.data.reset();
        t_connections.admin.reset();
        t_connections.owner = backend;
    }
    return t_connections;
}

} // namespace

// Members initialise in declaration order, so m_settings must be declared ahead of
// m_signInLimiter, which reads its limits from it.
Backend::Backend(BackendSettings settings, QByteArray jwtSecret, QByteArray dataConninfo,
                 QByteArray adminConninfo)
    : m_settings(std::move(settings)), m_jwt(std::move(jwtSecret)),
      m_signInLimiter(m_settings.signInMaxFailures, std::chrono::seconds(m_settings.signInWindowSeconds)),
      m_dataConninfo(std::move(dataConninfo)), m_adminConninfo(std::move(adminConninfo))
{
}

PgConnection &Backend::dataConnection()
{
    ThreadConnections &c = connectionsFor(this);
    // Opened on the thread's first use. If the constructor throws, the pointer stays null and the
    // next call tries again.
    if (!c.data)
        c.data = std::make_unique<PgConnection>(m_dataConninfo);
    return *c.data;
}

PgConnection &Backend::adminConnection()
{
    ThreadConnections &c = connectionsFor(this);
    if (!c.admin)
        c.admin = std::make_unique<PgConnection>(m_adminConninfo);
    return *c.admin;
}

Caller resolveCaller(const HttpRequest &request, const Backend &backend)
{
    Caller caller;
    const QByteArray authorization = request.header("Authorization");
    if (authorization.isNull())
        return caller;
    caller.hasBearer = true;
    QByteArray token;
    if (authorization.size() > 7 && authorization.left(7).compare("bearer ", Qt::CaseInsensitive) == 0)
        token = authorization.mid(7).trimmed();
    // The project key itself may stand in as the bearer (what client libraries
    // send before anyone signs in): that is an anonymous call.
    if (!token.isEmpty() && token == backend.settings().anonKey)
        return caller;
    caller.token = backend.jwt().verify(token);
    // A bad token returns before role, ids and claims are filled in, so callers need to look at
    // the kind before they use those.
    if (caller.token.status != Jwt::Status::Valid) {
        caller.kind = Caller::Kind::BadToken;
        return caller;
    }
    const QJsonObject &claims = caller.token.claims;
    caller.role = claims.value(QLatin1String("role")).toString(QStringLiteral("anon"));
    caller.userId = claims.value(QLatin1String("sub")).toString();
    caller.sessionId = claims.value(QLatin1String("session_id")).toString();
    caller.claimsJson = caller.token.payloadJson;
    caller.kind = caller.role == QLatin1String("anon") ? Caller::Kind::Anonymous : Caller::Kind::User;
    return caller;
}

// The true arguments make both settings last only until the current transaction ends, so this has
// to run inside the same transaction as the queries it is meant for.
void actAs(PgConnection &connection, const Caller &caller)
{
    // Both values are bound parameters; PostgreSQL itself refuses a role the
    // authenticator may not switch to.
    connection.exec("SELECT set_config('role', $1, true), set_config('request.jwt.claims', $2, true)",
                    {caller.role, caller.claimsJson});
}

} // namespace trelvo::devbackend

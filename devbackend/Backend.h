#pragma once

#include "FaultInjector.h"
#include "Jwt.h"
#include "SchemaCache.h"
#include "SignInLimiter.h"

#include <QByteArray>
#include <QString>

#include <memory>

namespace trelvo::devbackend {

class PgConnection;
struct HttpRequest;

struct BackendSettings
{
    QString publicUrl; // http://127.0.0.1:<port>, known once listening
    QByteArray anonKey;
    int jwtExpirySeconds = 3600;
    int maxRows = 1000; // a hosted project's default response cap
    int pbkdf2Iterations = 600000;
    // How long a spent refresh token is still taken, as the hosted auth
    // service's default reuse interval.
    int refreshTokenReuseSeconds = 10;
    // Failed password sign-ins one account may have from one address within
    // the window before further attempts are refused (429); 0: no limit.
    int signInMaxFailures = 5;
    int signInWindowSeconds = 300;
    bool adminEnabled = false;
    qint64 maxObjectBytes = 50LL * 1024 * 1024;
};

// State shared by every request: settings, token signer, schema cache,
// injected faults, and the way to this thread's database connections.
class Backend
{
public:
    Backend(BackendSettings settings, QByteArray jwtSecret, QByteArray dataConninfo,
            QByteArray adminConninfo);

    const BackendSettings &settings() const { return m_settings; }
    void setPublicUrl(const QString &url) { m_settings.publicUrl = url; }
    const Jwt &jwt() const { return m_jwt; }
    const SchemaCache &schema() const { return *m_schema; }
    void setSchema(std::shared_ptr<const SchemaCache> schema) { m_schema = std::move(schema); }
    FaultInjector &faults() { return m_faults; }
    SignInLimiter &signInLimiter() { return m_signInLimiter; }

    // Connections of the calling thread, opened on first use. "data" logs in
    // as the authenticator role and runs requests as anon or authenticated;
    // "admin" is the owner, for auth and bucket bookkeeping only.
    PgConnection &dataConnection();
    PgConnection &adminConnection();

private:
    BackendSettings m_settings;
    Jwt m_jwt;
    std::shared_ptr<const SchemaCache> m_schema;
    FaultInjector m_faults;
    SignInLimiter m_signInLimiter;
    QByteArray m_dataConninfo;
    QByteArray m_adminConninfo;
};

// Who is calling, from the Authorization header.
struct Caller
{
    enum class Kind
    {
        Anonymous,
        User,
        BadToken
    };
    Kind kind = Kind::Anonymous;
    Jwt::Verified token;
    QString role = QStringLiteral("anon");
    QString userId;
    QString sessionId;
    QByteArray claimsJson = "{\"role\":\"anon\"}";
    bool hasBearer = false;

    bool isAuthenticated() const { return kind == Kind::User; }
};

Caller resolveCaller(const HttpRequest &request, const Backend &backend);

// Runs the rest of the current transaction as the caller: PostgreSQL's
// role and row-level security decide what it may see and change.
void actAs(PgConnection &connection, const Caller &caller);

} // namespace trelvo::devbackend

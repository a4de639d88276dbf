/*
 * Answers the sign-in endpoints from the auth tables. A password grant creates a session with its
 * first refresh token; a refresh grant revokes the presented token and issues a child, or derives
 * again the child it already has. Both end in sessionResponse, which signs the access token. The
 * session id in that token ties later calls to the session row, which logout deletes and the user
 * endpoint looks up. Handlers return their own client errors, while handle turns database and
 * application exceptions into 500 answers.
 */
#include "AuthApi.h"

#include "Backend.h"
#include "PasswordHash.h"
#include "PgConnection.h"
#include "common/AppError.h"

#include <QCryptographicHash>
#include <QDate>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QUuid>

#include <optional>

namespace trelvo::devbackend {

namespace {

// The API version a request asks for; any date from 2024-01-01 on selects
// the current error shape, which the answer then names.
bool wantsCurrentErrors(const HttpRequest &request)
{
    // A missing or unparsable header gives an invalid date and so the older shape; 2023-12-31
    // selects that one too, 2024-01-01 the current one.
    const QDate date =
        QDate::fromString(QString::fromLatin1(request.header("X-Supabase-Api-Version")), Qt::ISODate);
    return date.isValid() && date >= QDate(2024, 1, 1);
}

// The two shapes differ in what code holds: the error string in the current one, the HTTP status
// in the older one, which has the string in error_code. The x-sb-error-code header carries the
// string in both cases.
HttpResponse authError(const HttpRequest &request, int status, const QString &code, const QString &message)
{
    QJsonObject body;
    HttpResponse response;
    if (wantsCurrentErrors(request)) {
        body = {{QStringLiteral("code"), code}, {QStringLiteral("message"), message}};
        response = HttpResponse::json(status, QJsonDocument(body).toJson(QJsonDocument::Compact));
        response.setHeader("X-Supabase-Api-Version", "2024-01-01");
    } else {
        body = {{QStringLiteral("code"), status},
                {QStringLiteral("error_code"), code},
                {QStringLiteral("msg"), message}};
        response = HttpResponse::json(status, QJsonDocument(body).toJson(QJsonDocument::Compact));
    }
    response.setHeader("x-sb-error-code", code.toUtf8());
    return response;
}

// OAuth-style error, which the auth service uses for malformed grants.
HttpResponse oauthError(const QString &error, const QString &description)
{
    const QJsonObject body{{QStringLiteral("error"), error},
                           {QStringLiteral("error_description"), description}};
    return HttpResponse::json(400, QJsonDocument(body).toJson(QJsonDocument::Compact));
}

QString isoTime(const QString &pgTimestamp)
{
    // PostgreSQL's text form ("2024-01-02 03:04:05.123456+00") as ISO-8601.
    QString t = pgTimestamp;
    // The example above comes out as 2024-01-02T03:04:05.123456Z. Only an offset of +00 becomes Z;
    // another offset stays as it stands.
    t.replace(QLatin1Char(' '), QLatin1Char('T'));
    if (t.endsWith(QLatin1String("+00")))
        t = t.left(t.size() - 3) + QLatin1Char('Z');
    return t;
}

// A refresh token is the secret's MAC of a random seed. Only the seed and the
// token's digest are stored, yet the live token can be handed out again.
struct RefreshToken
{
    QByteArray seed;
    QByteArray token;
};

// The same secret and seed give the same token each time, which lets refreshGrant repeat a lost
// answer from the stored seed. Changing the prefix, the length or the secret would make derived
// tokens differ from those already handed out, whose digests are in the table. The 24 bytes kept
// from the MAC encode to 32 characters.
QByteArray tokenFromSeed(const Jwt &jwt, const QByteArray &seed)
{
    return jwt.mac("refresh-token:" + seed)
        .left(24)
        .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

RefreshToken newRefreshToken(const Jwt &jwt)
{
    // Four 32-bit words fill the 16 bytes exactly, so the two numbers must change together. In hex
    // the seed is 32 characters of plain text.
    QByteArray raw(16, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(raw.data()), 4);
    const QByteArray seed = raw.toHex();
    return {seed, tokenFromSeed(jwt, seed)};
}

QByteArray tokenHash(const QByteArray &token)
{
    return QCryptographicHash::hash(token, QCryptographicHash::Sha256).toHex();
}

struct UserRow
{
    QString id;
    QString email;
    QString passwordHash;
    // -1 stands for a user without a lifetime of their own; 0 is a real value.
    int jwtExpiry = -1;
    QString createdAt;
    QString updatedAt;
    QString confirmedAt;
    QString lastSignInAt;
};

// The order is a contract with readUser, which reads by position into the fields of UserRow, and
// with passwordGrant, which takes the hash from column 2. The coalesce calls turn NULL into -1 or
// an empty string, which userJson and sessionResponse test for.
constexpr const char *kUserColumns =
    "id::text, email, encrypted_password, coalesce(jwt_expiry, -1), created_at::text, updated_at::text, "
    "coalesce(email_confirmed_at::text, ''), coalesce(last_sign_in_at::text, '')";

UserRow readUser(const PgResult &r, int row = 0)
{
    return {r.text(row, 0), r.text(row, 1), r.text(row, 2), r.text(row, 3).toInt(),
            r.text(row, 4), r.text(row, 5), r.text(row, 6), r.text(row, 7)};
}

QJsonObject userJson(const UserRow &user)
{
    auto timeOrNull = [](const QString &t) {
        return t.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(isoTime(t));
    };
    return {{QStringLiteral("id"), user.id},
            {QStringLiteral("aud"), QStringLiteral("authenticated")},
            {QStringLiteral("role"), QStringLiteral("authenticated")},
            {QStringLiteral("email"), user.email},
            {QStringLiteral("email_confirmed_at"), timeOrNull(user.confirmedAt)},
            {QStringLiteral("phone"), QString()},
            {QStringLiteral("confirmed_at"), timeOrNull(user.confirmedAt)},
            {QStringLiteral("last_sign_in_at"), timeOrNull(user.lastSignInAt)},
            {QStringLiteral("app_metadata"),
             QJsonObject{{QStringLiteral("provider"), QStringLiteral("email")},
                         {QStringLiteral("providers"), QJsonArray{QStringLiteral("email")}}}},
            {QStringLiteral("user_metadata"), QJsonObject()},
            {QStringLiteral("identities"), QJsonArray()},
            {QStringLiteral("created_at"), isoTime(user.createdAt)},
            {QStringLiteral("updated_at"), isoTime(user.updatedAt)},
            {QStringLiteral("is_anonymous"), false}};
}

} // namespace

AuthApi::AuthApi(Backend &backend) : m_backend(backend) {}

// Inserts or updates in one statement, so two calls for the same address can't create it twice. On
// a conflict the stored id and the spelling of the email stay, but the lifetime is overwritten:
// adding a user again with a negative expiry clears one set earlier. RETURNING gives the id in
// both cases.
QString AuthApi::addUser(PgConnection &admin, const QString &email, const QString &password, int iterations,
                         int jwtExpirySeconds)
{
    if (email.trimmed().isEmpty() || password.isEmpty())
        throw AppError(QStringLiteral("A user needs an e-mail address and a password."));
    const QString hash = PasswordHash::make(password, iterations);
    const PgParam expiry =
        jwtExpirySeconds < 0 ? PgParam::null() : PgParam(QByteArray::number(jwtExpirySeconds));
    const PgResult r = admin.exec(
        "INSERT INTO auth.users (email, encrypted_password, jwt_expiry) VALUES ($1, $2, $3::integer) "
        "ON CONFLICT (lower(email)) DO UPDATE SET encrypted_password = EXCLUDED.encrypted_password, "
        "jwt_expiry = EXCLUDED.jwt_expiry, updated_at = now() RETURNING id::text",
        {email, hash, expiry});
    return r.text(0, 0);
}

HttpResponse AuthApi::handle(const HttpRequest &request, const QByteArray &path)
{
    try {
        if (path == "token" && request.method == "POST")
            return token(request);
        if (path == "logout" && request.method == "POST")
            return logout(request);
        if (path == "user" && request.method == "GET")
            return user(request);
        return authError(request, 404, QStringLiteral("not_found"), QStringLiteral("404 page not found"));
    } catch (const PgException &e) {
        return authError(request, 500, QStringLiteral("unexpected_failure"), e.error().message);
    } catch (const AppError &e) {
        return authError(request, 500, QStringLiteral("unexpected_failure"), e.message());
    }
}

// The body is parsed first, so a broken one is reported even when the grant type is unknown. The
// grant type comes from the query string.
HttpResponse AuthApi::token(const HttpRequest &request)
{
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(request.body, &parseError);
    if (parseError.error != QJsonParseError::NoError || !doc.isObject())
        return authError(
            request, 400, QStringLiteral("bad_json"),
            QStringLiteral("Could not parse request body as JSON: %1").arg(parseError.errorString()));
    const QString grant = request.queryValue(QStringLiteral("grant_type"));
    if (grant == QLatin1String("password"))
        return passwordGrant(request, doc.object());
    if (grant == QLatin1String("refresh_token"))
        return refreshGrant(request, doc.object());
    return oauthError(QStringLiteral("unsupported_grant_type"), QString());
}

namespace {

// Issues an access token for the session and the answer of a token grant.
HttpResponse sessionResponse(Backend &backend, const UserRow &user, const QString &sessionId,
                             const QByteArray &refreshToken)
{
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    // A user's own lifetime wins, even 0, which expires at once; -1 falls back to the setting.
    // With a lifetime of 60 at second 1000, exp and expires_at are 1060 and expires_in is 60.
    const int lifetime = user.jwtExpiry >= 0 ? user.jwtExpiry : backend.settings().jwtExpirySeconds;
    const qint64 expiresAt = now + lifetime;
    // resolveCaller reads sub, role and session_id back from these claims, so a change to their
    // names or meaning has to be made there too.
    const QJsonObject claims{
        {QStringLiteral("iss"), backend.settings().publicUrl + QStringLiteral("/auth/v1")},
        {QStringLiteral("sub"), user.id},
        {QStringLiteral("aud"), QStringLiteral("authenticated")},
        {QStringLiteral("exp"), double(expiresAt)},
        {QStringLiteral("iat"), double(now)},
        {QStringLiteral("email"), user.email},
        {QStringLiteral("phone"), QString()},
        {QStringLiteral("app_metadata"),
         QJsonObject{{QStringLiteral("provider"), QStringLiteral("email")},
                     {QStringLiteral("providers"), QJsonArray{QStringLiteral("email")}}}},
        {QStringLiteral("user_metadata"), QJsonObject()},
        {QStringLiteral("role"), QStringLiteral("authenticated")},
        {QStringLiteral("aal"), QStringLiteral("aal1")},
        {QStringLiteral("amr"), QJsonArray{QJsonObject{{QStringLiteral("method"), QStringLiteral("password")},
                                                       {QStringLiteral("timestamp"), double(now)}}}},
        {QStringLiteral("session_id"), sessionId},
        {QStringLiteral("is_anonymous"), false}};
    const QJsonObject body{{QStringLiteral("access_token"), QString::fromLatin1(backend.jwt().sign(claims))},
                           {QStringLiteral("token_type"), QStringLiteral("bearer")},
                           {QStringLiteral("expires_in"), lifetime},
                           {QStringLiteral("expires_at"), double(expiresAt)},
                           {QStringLiteral("refresh_token"), QString::fromLatin1(refreshToken)},
                           {QStringLiteral("user"), userJson(user)}};
    return HttpResponse::json(200, QJsonDocument(body).toJson(QJsonDocument::Compact));
}

} // namespace

// Checks the limiter, verifies the password, then writes the session and its first refresh token.
// An unknown address and a wrong password give the same answer and both count as a failure, so the
// reply doesn't tell which addresses exist.
HttpResponse AuthApi::passwordGrant(const HttpRequest &request, const QJsonObject &body)
{
    const QString email = body.value(QLatin1String("email")).toString();
    const QString password = body.value(QLatin1String("password")).toString();
    if (email.isEmpty() && body.value(QLatin1String("phone")).toString().isEmpty())
        return authError(request, 400, QStringLiteral("validation_failed"),
                         QStringLiteral("missing email or phone"));
    SignInLimiter &limiter = m_backend.signInLimiter();
    // Asked before the query and the hashing, so a refused attempt costs neither and isn't
    // recorded here as another failure.
    if (!limiter.allows(email, request.peerAddress))
        return authError(request, 429, QStringLiteral("over_request_rate_limit"),
                         QStringLiteral("Request rate limit reached"));
    PgConnection &db = m_backend.adminConnection();
    const PgResult found = db.exec(
        QByteArray("SELECT ") + kUserColumns + " FROM auth.users WHERE lower(email) = lower($1)", {email});
    // An unknown address costs the same hashing work as a wrong password.
    static const QString decoy =
        PasswordHash::make(QStringLiteral("decoy"), m_backend.settings().pbkdf2Iterations);
    const bool known = found.rows() == 1;
    const bool matches = PasswordHash::verify(password, known ? found.text(0, 2) : decoy);
    // A match alone isn't enough: for an unknown address it is also true when the password equals
    // the one behind the decoy.
    if (!known || !matches) {
        limiter.failed(email, request.peerAddress);
        return authError(request, 400, QStringLiteral("invalid_credentials"),
                         QStringLiteral("Invalid login credentials"));
    }
    limiter.succeeded(email, request.peerAddress);

    const QString sessionId = QUuid::createUuid().toString(QUuid::WithoutBraces);
    const RefreshToken refresh = newRefreshToken(m_backend.jwt());
    // The three writes commit together, so a failure between them leaves no session without a
    // refresh token and no new sign-in time without a session.
    PgTransaction transaction(db);
    const PgResult updated =
        db.exec(QByteArray("UPDATE auth.users SET last_sign_in_at = now() WHERE id = $1::uuid "
                           "RETURNING ") +
                    kUserColumns,
                {found.text(0, 0)});
    db.exec("INSERT INTO auth.sessions (id, user_id, refreshed_at) VALUES ($1::uuid, $2::uuid, now())",
            {sessionId, found.text(0, 0)});
    db.exec("INSERT INTO auth.refresh_tokens (token_hash, session_id, seed) VALUES ($1, $2::uuid, $3)",
            {tokenHash(refresh.token), sessionId, refresh.seed});
    transaction.commit();
    // Built after the commit, so the client isn't given tokens that the database didn't keep.
    return sessionResponse(m_backend, readUser(updated), sessionId, refresh.token);
}

// Rotates a refresh token. When A is presented for the first time, it is revoked and its child B
// is issued. A again, while B is the live token, returns B once more. Once B has been traded for
// C, A is no longer the live token's parent: within the reuse interval it gets another child, and
// after it the whole session ends.
HttpResponse AuthApi::refreshGrant(const HttpRequest &request, const QJsonObject &body)
{
    const QByteArray presented = body.value(QLatin1String("refresh_token")).toString().toUtf8();
    if (presented.isEmpty())
        return oauthError(QStringLiteral("invalid_request"), QStringLiteral("refresh_token required"));
    PgConnection &db = m_backend.adminConnection();
    // Opened before the read because a FOR UPDATE lock lasts only until its transaction ends.
    PgTransaction transaction(db);
    // The row lock serialises concurrent refreshes of one token.
    const PgResult token = db.exec(
        "SELECT t.id, t.session_id::text, t.revoked, t.updated_at + make_interval(secs => $2::int) >= now(), "
        "s.not_after IS NOT NULL FROM auth.refresh_tokens t JOIN auth.sessions s ON s.id = t.session_id "
        "WHERE t.token_hash = $1 FOR UPDATE OF t",
        {tokenHash(presented), QByteArray::number(m_backend.settings().refreshTokenReuseSeconds)});
    // No row can also mean that the session is gone, since the query joins it: tokens of a session
    // deleted by logout end here.
    if (token.rows() == 0)
        return authError(request, 400, QStringLiteral("refresh_token_not_found"),
                         QStringLiteral("Invalid Refresh Token: Refresh Token Not Found"));
    const QString tokenId = token.text(0, 0);
    const QString sessionId = token.text(0, 1);
    // Column 4 says whether not_after is set at all, whatever its time. It is tested before the
    // revoked flag so that an ended session can't be continued through the reuse interval.
    if (token.text(0, 4) == QLatin1String("t"))
        return authError(request, 400, QStringLiteral("refresh_token_already_used"),
                         QStringLiteral("Invalid Refresh Token: Already Used"));
    std::optional<QByteArray> issued;
    if (token.text(0, 2) == QLatin1String("t")) {
        const PgResult live =
            db.exec("SELECT parent_id::text, seed FROM auth.refresh_tokens WHERE session_id = $1::uuid "
                    "AND NOT revoked ORDER BY id DESC LIMIT 1 FOR UPDATE",
                    {sessionId});
        // A live token without a stored seed can't be derived again, so that case goes on to the
        // interval test.
        if (live.rows() == 1 && live.text(0, 0) == tokenId && !live.isNull(0, 1)) {
            // The parent of the live token: the client lost the answer of its
            // last refresh and gets that answer again. Nothing new is minted,
            // so a stolen parent never grows a chain of its own.
            issued = tokenFromSeed(m_backend.jwt(), live.bytes(0, 1));
        } else if (token.text(0, 3) != QLatin1String("t")) {
            // Reuse after the interval: someone else may hold the chain, so
            // the whole session ends.
            db.exec("UPDATE auth.refresh_tokens SET revoked = true, updated_at = now() WHERE session_id = "
                    "$1::uuid",
                    {sessionId});
            // From now on the not_after test above refuses the tokens of this session, including
            // those revoked a moment ago.
            db.exec("UPDATE auth.sessions SET not_after = now() WHERE id = $1::uuid", {sessionId});
            // This error path commits, unlike the others, because ending the session has to
            // outlast the refusal.
            transaction.commit();
            return authError(request, 400, QStringLiteral("refresh_token_already_used"),
                             QStringLiteral("Invalid Refresh Token: Already Used"));
        }
        // Otherwise a spent token within the reuse interval (two requests of
        // one client crossing): it gets a child of its own below.
    } else {
        // First use. updated_at becomes the time of revocation, from which the reuse interval
        // runs: with an interval of 10 seconds, a token spent at 12:00:00 counts as recent up to
        // 12:00:10.
        db.exec("UPDATE auth.refresh_tokens SET revoked = true, updated_at = now() WHERE id = $1", {tokenId});
    }
    // A first use and a recent reuse both arrive here with nothing issued. The parent id stored
    // with the child is what lets a repeated request find it.
    if (!issued) {
        const RefreshToken fresh = newRefreshToken(m_backend.jwt());
        db.exec("INSERT INTO auth.refresh_tokens (token_hash, session_id, parent_id, seed) VALUES ($1, "
                "$2::uuid, $3, $4)",
                {tokenHash(fresh.token), sessionId, tokenId, fresh.seed});
        issued = fresh.token;
    }
    db.exec("UPDATE auth.sessions SET refreshed_at = now() WHERE id = $1::uuid", {sessionId});
    const PgResult user =
        db.exec(QByteArray("SELECT ") + kUserColumns +
                    " FROM auth.users WHERE id = (SELECT user_id FROM auth.sessions WHERE id = $1::uuid)",
                {sessionId});
    // Returning here skips the commit, so the presented token isn't spent on a refresh that gave
    // the client nothing.
    if (user.rows() == 0)
        return authError(request, 400, QStringLiteral("refresh_token_not_found"),
                         QStringLiteral("Invalid Refresh Token: Refresh Token Not Found"));
    transaction.commit();
    return sessionResponse(m_backend, readUser(user), sessionId, *issued);
}

namespace {

// The signed-in caller of an endpoint that needs one, or the error to send.
struct Authenticated
{
    std::optional<HttpResponse> failure;
    QString userId;
    QString sessionId;
};

// Tells a missing bearer, 401, from one that doesn't make the caller a user, 403. Handlers must
// test failure before they use the ids, which are empty when it is set.
Authenticated requireUser(const HttpRequest &request, Backend &backend)
{
    const Caller caller = resolveCaller(request, backend);
    const QByteArray authorization = request.header("Authorization");
    if (authorization.isEmpty() || authorization.left(7).compare("bearer ", Qt::CaseInsensitive) != 0)
        return {authError(request, 401, QStringLiteral("no_authorization"),
                          QStringLiteral("This endpoint requires a valid Bearer token")),
                {},
                {}};
    if (caller.kind != Caller::Kind::User) {
        QString reason;
        switch (caller.token.status) {
        case Jwt::Status::Expired:
            reason = QStringLiteral("token has invalid claims: token is expired");
            break;
        case Jwt::Status::BadSignature:
            reason = QStringLiteral("token signature is invalid: signature is invalid");
            break;
        case Jwt::Status::BadAlgorithm:
            reason = QStringLiteral("token is unverifiable: signing method is invalid");
            break;
        // The token itself verified, so the role is what failed: resolveCaller counts a role other
        // than anon as a user, and a token without a role claim as anon.
        case Jwt::Status::Valid:
            reason = QStringLiteral("token has invalid claims: role is not authenticated");
            break;
        default:
            reason = QStringLiteral("token is malformed: token contains an invalid number of segments");
            break;
        }
        return {authError(request, 403, QStringLiteral("bad_jwt"),
                          QStringLiteral("invalid JWT: unable to parse or verify signature, ") + reason),
                {},
                {}};
    }
    return {std::nullopt, caller.userId, caller.sessionId};
}

} // namespace

// Deleting the session row is what signs out: refreshGrant no longer finds the session's tokens
// through its join, and the user endpoint rejects an access token that names it, even before that
// token expires. Scope local ends the caller's session, others ends all but that one, and global
// or no scope ends all of the user's.
HttpResponse AuthApi::logout(const HttpRequest &request)
{
    const Authenticated who = requireUser(request, m_backend);
    if (who.failure)
        return *who.failure;
    const QString scope = request.queryValue(QStringLiteral("scope"));
    PgConnection &db = m_backend.adminConnection();
    if (scope == QLatin1String("local")) {
        db.exec("DELETE FROM auth.sessions WHERE id = $1::uuid", {who.sessionId});
    } else if (scope == QLatin1String("others")) {
        db.exec("DELETE FROM auth.sessions WHERE user_id = $1::uuid AND id <> $2::uuid",
                {who.userId, who.sessionId});
    } else if (scope.isEmpty() || scope == QLatin1String("global")) {
        db.exec("DELETE FROM auth.sessions WHERE user_id = $1::uuid", {who.userId});
    } else {
        // An unknown scope is refused rather than taken as global, so a misspelt one ends no
        // session.
        return authError(request, 400, QStringLiteral("validation_failed"),
                         QStringLiteral("Unsupported logout scope \"%1\"").arg(scope));
    }
    return HttpResponse::empty(204);
}

HttpResponse AuthApi::user(const HttpRequest &request)
{
    const Authenticated who = requireUser(request, m_backend);
    if (who.failure)
        return *who.failure;
    PgConnection &db = m_backend.adminConnection();
    // A verified token can outlive its session, so the row is checked as well. A token without a
    // session_id claim has nothing to look up and goes straight to the user query.
    if (!who.sessionId.isEmpty()) {
        const PgResult session = db.exec("SELECT 1 FROM auth.sessions WHERE id = $1::uuid", {who.sessionId});
        if (session.rows() == 0)
            return authError(request, 403, QStringLiteral("session_not_found"),
                             QStringLiteral("Session from session_id claim in JWT does not exist"));
    }
    const PgResult found =
        db.exec(QByteArray("SELECT ") + kUserColumns + " FROM auth.users WHERE id = $1::uuid", {who.userId});
    if (found.rows() == 0)
        return authError(request, 404, QStringLiteral("user_not_found"),
                         QStringLiteral("User from sub claim in JWT does not exist"));
    return HttpResponse::json(200, QJsonDocument(userJson(readUser(found))).toJson(QJsonDocument::Compact));
}

} // namespace trelvo::devbackend

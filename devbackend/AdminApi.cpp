/*
 * Routes each admin request by path and method to one control over the backend's state: users, the
 * age of refresh tokens and failed sign-ins, buckets and fault rules. Database changes go through
 * the calling thread's admin connection, while the limiter and the fault rules are reached through
 * the shared Backend object. An AppError becomes a 400 answer and a PgException a 500, so a branch
 * can let them pass instead of building its own error.
 */
#include "AdminApi.h"

#include "AuthApi.h"
#include "Backend.h"
#include "PgConnection.h"
#include "common/AppError.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace trelvo::devbackend {

namespace {

HttpResponse message(int status, const QString &text)
{
    return HttpResponse::json(
        status, QJsonDocument(QJsonObject{{QStringLiteral("message"), text}}).toJson(QJsonDocument::Compact));
}

HttpResponse jsonBody(int status, const QJsonObject &body)
{
    return HttpResponse::json(status, QJsonDocument(body).toJson(QJsonDocument::Compact));
}

} // namespace

AdminApi::AdminApi(Backend &backend) : m_backend(backend) {}

HttpResponse AdminApi::handle(const HttpRequest &request, const QByteArray &path)
{
    // A body that isn't a JSON object gives an empty object, with no parse error: its fields then
    // read as empty strings, 0, false or the default named in the call.
    const QJsonObject body = QJsonDocument::fromJson(request.body).object();
    try {
        if (path == "users" && request.method == "POST") {
            const QString email = body.value(QLatin1String("email")).toString();
            const QString password = body.value(QLatin1String("password")).toString();
            // A missing or non-numeric expiry becomes -1, which addUser stores as NULL so that the
            // user's tokens take the server's lifetime.
            const int expiry = body.value(QLatin1String("jwtExpirySeconds")).toInt(-1);
            const QString id = AuthApi::addUser(m_backend.adminConnection(), email, password,
                                                m_backend.settings().pbkdf2Iterations, expiry);
            return jsonBody(200, {{QStringLiteral("id"), id}, {QStringLiteral("email"), email}});
        }
        if (path == "refresh-tokens/age" && request.method == "POST") {
            // Moves a user's refresh tokens back in time, for tests of the reuse interval.
            const QString userId = body.value(QLatin1String("userId")).toString();
            const int seconds = body.value(QLatin1String("seconds")).toInt();
            // refreshGrant measures the reuse interval from updated_at, so that column has to move
            // too: with 60 seconds, a token revoked just now looks revoked a minute ago. RETURNING
            // gives one row per token moved, which makes the row count the answer's total.
            const PgResult r = m_backend.adminConnection().exec(
                "UPDATE auth.refresh_tokens SET created_at = created_at - make_interval(secs => $2::int), "
                "updated_at = updated_at - make_interval(secs => $2::int) "
                "WHERE session_id IN (SELECT id FROM auth.sessions WHERE user_id = $1::uuid) RETURNING id",
                {userId, QByteArray::number(seconds)});
            return jsonBody(200, {{QStringLiteral("tokens"), r.rows()}});
        }
        if (path == "sign-in-failures/age" && request.method == "POST") {
            // Moves an account's failed sign-ins back in time, for tests of the window.
            const QString email = body.value(QLatin1String("email")).toString();
            const int seconds = body.value(QLatin1String("seconds")).toInt();
            const int moved = m_backend.signInLimiter().age(email, std::chrono::seconds(seconds));
            return jsonBody(200, {{QStringLiteral("failures"), moved}});
        }
        if (path.startsWith("buckets/") && request.method == "PUT") {
            // The prefix is 8 characters long, so buckets/avatars leaves avatars, which is
            // percent-decoded before it is compared with the stored id.
            const QString bucket = QString::fromUtf8(percentDecode(path.mid(8), false));
            const bool isPublic = body.value(QLatin1String("public")).toBool();
            const PgResult r =
                m_backend.adminConnection().exec("UPDATE storage.buckets SET public = $2::boolean, "
                                                 "updated_at = now() WHERE id = $1 RETURNING id",
                                                 {bucket, isPublic ? "true" : "false"});
            // An UPDATE for an unknown id succeeds without touching a row, so only the RETURNING
            // rows tell a missing bucket from a changed one.
            if (r.rows() == 0)
                return message(404, QStringLiteral("Bucket not found"));
            return jsonBody(200, {{QStringLiteral("id"), bucket}, {QStringLiteral("public"), isPublic}});
        }
        if (path == "faults") {
            if (request.method == "GET")
                return jsonBody(200, {{QStringLiteral("rules"), m_backend.faults().list()}});
            if (request.method == "DELETE") {
                m_backend.faults().clear();
                return HttpResponse::empty(204);
            }
            if (request.method == "POST") {
                QString error;
                const auto rule = FaultRule::fromJson(body, &error);
                if (!rule)
                    return message(400, error);
                return jsonBody(201, {{QStringLiteral("id"), m_backend.faults().add(*rule)}});
            }
        }
        // Also reached when the path is known but the method isn't, such as PUT on faults.
        return message(404, QStringLiteral("No such admin endpoint"));
    } catch (const AppError &e) {
        return message(400, e.message());
    } catch (const PgException &e) {
        return message(500, e.error().message);
    }
}

} // namespace trelvo::devbackend

/*
 * Builds the JSON error responses in PostgREST's shape. error() makes the body and headers for a
 * given status, and fromPgError() picks a status from a PostgreSQL error's SQLSTATE before handing
 * it to error().
 */
#include "RestApi.h"

#include "PgConnection.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace trelvo::devbackend {

HttpResponse RestApi::error(int status, const QString &code, const QString &message,
                            const QJsonValue &details, const QJsonValue &hint)
{
    // All four keys are present in each error body; details and hint are null when the caller
    // passes none.
    const QJsonObject body{{QStringLiteral("code"), code},
                           {QStringLiteral("details"), details},
                           {QStringLiteral("hint"), hint},
                           {QStringLiteral("message"), message}};
    HttpResponse response = HttpResponse::json(status, QJsonDocument(body).toJson(QJsonDocument::Compact));
    response.setHeader("Proxy-Status", "PostgREST; error=" + code.toUtf8());
    return response;
}

HttpResponse RestApi::fromPgError(const PgError &pg, bool authenticated)
{
    // PostgREST's mapping from SQLSTATE to HTTP status.
    const QByteArray &c = pg.sqlState;
    // The first matching branch wins, and a state with no branch stays 400, such as 22P02 for a
    // malformed number. Hence 53400 is tested ahead of the rest of class 53 and gives 500 instead
    // of 503, and P0001, raised by RAISE EXCEPTION, is left out of the P0 group and gives 400.
    int status = 400;
    if (c.startsWith("08"))
        status = 503;
    else if (c.startsWith("09") || c.startsWith("25") || c.startsWith("2D") || c.startsWith("38") ||
             c.startsWith("39") || c.startsWith("3B") || c.startsWith("40") || c == "53400" ||
             c.startsWith("54") || c.startsWith("55") || c.startsWith("57") || c.startsWith("58") ||
             c.startsWith("F0") || c.startsWith("HV") || c.startsWith("XX") || c == "42P17" ||
             (c.startsWith("P0") && c != "P0001"))
        status = c == "57P01" ? 503 : 500;
    else if (c.startsWith("0L") || c.startsWith("0P") || c.startsWith("28"))
        status = 403;
    else if (c == "23503" || c == "23505")
        status = 409;
    else if (c == "25006")
        status = 405;
    else if (c.startsWith("53"))
        status = 503;
    else if (c == "42883" || c == "42P01")
        status = 404;
    else if (c == "42501")
        status = authenticated ? 403 : 401;
    else if (c == "22023" && pg.message.startsWith(QLatin1String("role")) &&
             pg.message.endsWith(QLatin1String("does not exist")))
        status = 401;
    // PostgreSQL's detail and hint are optional, so an empty one is sent as null rather than "".
    auto orNull = [](const QString &s) { return s.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(s); };
    HttpResponse response =
        error(status, QString::fromUtf8(c), pg.message, orNull(pg.detail), orNull(pg.hint));
    // HTTP requires a challenge header on a 401, which here means a missing privilege without
    // authentication or a role that does not exist.
    if (status == 401)
        response.setHeader("WWW-Authenticate", "Bearer");
    return response;
}

} // namespace trelvo::devbackend

/*
 * Answers table requests in PostgREST style by building SQL from the request and running it as the
 * caller. handle() resolves the caller and the table, passes both to select() or insert(), and
 * turns what they throw into error responses. Both methods check the request and build their main
 * statement before opening a transaction, so a malformed request costs no database work. Inside
 * the transaction they set the caller, then the time zone, then run the statement and commit; the
 * zone has to be in force before times are read or written.
 */
#include "RestApi.h"

#include "Backend.h"
#include "PgConnection.h"
#include "RestFilters.h"
#include "RestQuery.h"
#include "common/AppError.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QThread>

#include <optional>

namespace trelvo::devbackend {

namespace {

// Prefer: timezone=<zone> sets the zone that times are read and written in
// for this request.
void applyTimeZone(PgConnection &connection, const QHash<QString, QString> &prefs, QStringList *applied)
{
    // Call this inside an open transaction: the true passed to set_config makes the setting local
    // to it, so the zone is gone after commit or rollback and does not carry over to the next
    // request on this connection.
    const QString zone = prefs.value(QStringLiteral("timezone"));
    if (zone.isEmpty())
        return;
    // An unknown zone is ignored, as PostgREST does.
    const PgResult r = connection.exec(
        "SELECT set_config('timezone', name, true) FROM pg_timezone_names WHERE name = $1 LIMIT 1", {zone});
    // The name is compared exactly, case included, so "europe/paris" finds no row, changes nothing
    // and is not reported in Preference-Applied.
    if (r.rows() == 1)
        *applied << QStringLiteral("timezone=") + zone;
}

} // namespace

// Keeps a reference, so the Backend must outlive this object.
RestApi::RestApi(Backend &backend) : m_backend(backend) {}

HttpResponse RestApi::handle(const HttpRequest &request, const QByteArray &path)
{
    const QString tableName = QString::fromUtf8(percentDecode(path, false));
    const Caller caller = resolveCaller(request, m_backend);
    // The token is judged before the path, so a bad token gets 401 even when the table does not
    // exist.
    if (caller.kind == Caller::Kind::BadToken) {
        const Jwt::Verified &t = caller.token;
        QString message;
        QString code = QStringLiteral("PGRST301");
        switch (t.status) {
        case Jwt::Status::Expired:
            code = QStringLiteral("PGRST303");
            message = QStringLiteral("JWT expired");
            break;
        case Jwt::Status::NotYetValid:
            code = QStringLiteral("PGRST303");
            message = QStringLiteral("JWT not yet valid");
            break;
        case Jwt::Status::BadClaims:
            code = QStringLiteral("PGRST303");
            message = QStringLiteral("Parsing claims failed");
            break;
        case Jwt::Status::BadAlgorithm:
            message = QStringLiteral("Wrong or unsupported encoding algorithm");
            break;
        case Jwt::Status::BadSignature:
            message = QStringLiteral("JWT cryptographic operation failed");
            break;
        default:
            // The remaining statuses are told apart by segment count: 2 segments give "Expected 3
            // parts in JWT; got 2", while 3 mean the shape was right but the content could not be
            // decoded.
            message = t.segments == 3 ? QStringLiteral("JWT couldn't be decoded")
                                      : QStringLiteral("Expected 3 parts in JWT; got %1").arg(t.segments);
            break;
        }
        HttpResponse response = error(401, code, message);
        // The message goes into a quoted header value without escaping, which works because none
        // of the texts above contains a double quote or a backslash.
        response.setHeader("WWW-Authenticate",
                           "Bearer error=\"invalid_token\", error_description=\"" + message.toUtf8() + '"');
        return response;
    }
    // This tests the decoded name, so an encoded slash as in "a%2Fb" is refused here too.
    if (tableName.isEmpty() || tableName.contains(QLatin1Char('/')))
        return error(404, QStringLiteral("PGRST125"),
                     QStringLiteral("Invalid path specified in request URL"));
    const TableInfo *table = m_backend.schema().table(tableName);
    if (!table)
        return error(
            404, QStringLiteral("PGRST205"),
            QStringLiteral("Could not find the table 'public.%1' in the schema cache").arg(tableName));
    // A RequestError already carries its finished response, a PgException is mapped by SQLSTATE,
    // and an AppError becomes a 503. The caller is resolved outside the try block because the
    // SQLSTATE mapping needs it to choose between 401 and 403.
    try {
        if (request.method == "GET")
            return select(request, *table, caller);
        if (request.method == "POST")
            return insert(request, *table, caller);
        return error(405, QStringLiteral("PGRST117"),
                     QStringLiteral("Unsupported HTTP method: %1").arg(QString::fromUtf8(request.method)));
    } catch (const RequestError &e) {
        return e.response;
    } catch (const PgException &e) {
        return fromPgError(e.error(), caller.isAuthenticated());
    } catch (const AppError &e) {
        return error(503, QStringLiteral("PGRST000"),
                     QStringLiteral("Database connection error. Retrying the connection."), e.message());
    }
}

HttpResponse RestApi::select(const HttpRequest &request, const TableInfo &table, const Caller &caller)
{
    const QHash<QString, QString> prefs = preferences(request);
    Sql sql;
    const QByteArray columns = selectList(table, request.queryValue(QStringLiteral("select")));
    const QByteArray where = whereClause(table, request, sql);
    const QByteArray order = orderClause(table, request.queryValue(QStringLiteral("order")));
    const Window window = requestedWindow(request, m_backend.settings().maxRows);
    const QByteArray from = " FROM public." + quoteIdentifier(table.name);
    // Copied before LIMIT and OFFSET add their own two parameters. The count query below has
    // neither clause, and PostgreSQL rejects a statement that is sent more parameters than it
    // uses.
    const QList<PgParam> filterParams = sql.params;
    const QByteArray limit = " LIMIT " + sql.bind(QByteArray::number(window.count)) + " OFFSET " +
                             sql.bind(QByteArray::number(window.start));
    // The database builds the whole JSON body and counts its rows in one result row, so the body
    // need not be parsed to learn its length. json_agg yields NULL over no rows, hence the
    // coalesce to "[]".
    const QByteArray query = "SELECT coalesce(json_agg(_t), '[]')::text, count(*) FROM (SELECT " + columns +
                             from + where + order + limit + ") _t";

    PgConnection &db = m_backend.dataConnection();
    PgTransaction transaction(db, true);
    actAs(db, caller);
    QStringList applied;
    applyTimeZone(db, prefs, &applied);
    const PgResult rows = db.exec(query, sql.params);
    std::optional<qint64> total;
    // The total ignores the window and so may have to visit every matching row; it is computed
    // only when the client asks for it.
    if (prefs.value(QStringLiteral("count")) == QLatin1String("exact")) {
        const PgResult counted = db.exec("SELECT count(*)" + from + where, filterParams);
        total = counted.text(0, 0).toLongLong();
        applied << QStringLiteral("count=exact");
    }
    transaction.commit();

    const qint64 returned = rows.text(0, 1).toLongLong();
    // With 5 matching rows, an offset of 5 or 10 gives 416. Offset 0 on an empty table stays a 200
    // with "[]", and without an exact count a window past the end does too, since the total is
    // unknown.
    if (total && window.start > 0 && window.start >= *total && returned == 0)
        return error(416, QStringLiteral("PGRST103"), QStringLiteral("Requested range not satisfiable"),
                     QStringLiteral("An offset of %1 was requested, but there are only %2 rows.")
                         .arg(window.start)
                         .arg(*total));
    HttpResponse response = HttpResponse::json(200, rows.bytes(0, 0));
    const QByteArray totalText = total ? QByteArray::number(*total) : QByteArray("*");
    if (returned == 0)
        response.setHeader("Content-Range", "*/" + totalText);
    else
        response.setHeader("Content-Range", QByteArray::number(window.start) + '-' +
                                                QByteArray::number(window.start + returned - 1) + '/' +
                                                totalText);
    // Partial content needs a known total: rows 0-9 of 57 give 206, rows 0-9 of 10 give 200.
    // Without a count the status stays 200 even if maxRows cut the result short.
    if (total && returned > 0 && (window.start > 0 || window.start + returned < *total))
        response.status = 206;
    if (!applied.isEmpty())
        response.setHeader("Preference-Applied", applied.join(QStringLiteral(", ")).toUtf8());
    return response;
}

HttpResponse RestApi::insert(const HttpRequest &request, const TableInfo &table, const Caller &caller)
{
    const QHash<QString, QString> prefs = preferences(request);
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(request.body, &parseError);
    if (parseError.error != QJsonParseError::NoError || (!doc.isArray() && !doc.isObject()))
        return error(400, QStringLiteral("PGRST102"), QStringLiteral("Empty or invalid json"));
    // A single object is treated as an array of one, so the checks below handle both forms alike.
    const QJsonArray rows = doc.isArray() ? doc.array() : QJsonArray{doc.object()};
    for (const QJsonValue &row : rows) {
        if (!row.isObject())
            return error(400, QStringLiteral("PGRST102"), QStringLiteral("Empty or invalid json"));
    }

    // The columns written: those named by ?columns=, else the keys of the rows.
    QStringList columns;
    const QString columnsParam = request.queryValue(QStringLiteral("columns"));
    if (!columnsParam.isEmpty()) {
        // Repeated names are dropped because PostgreSQL refuses an INSERT that lists a column
        // twice.
        for (const QString &item : columnsParam.split(QLatin1Char(','))) {
            const QString name = stripQuotes(item);
            if (!name.isEmpty() && !columns.contains(name))
                columns << name;
        }
    } else if (!rows.isEmpty()) {
        columns = rows.first().toObject().keys();
        // One column list serves all rows, so without ?columns= each row must have the same keys,
        // in whatever order. [{"a":1},{"b":2}] is refused here, but with ?columns=a it passes and
        // the second row gets a null.
        const QSet<QString> expected(columns.cbegin(), columns.cend());
        for (const QJsonValue &row : rows) {
            const QStringList keys = row.toObject().keys();
            if (QSet<QString>(keys.cbegin(), keys.cend()) != expected)
                return error(400, QStringLiteral("PGRST102"), QStringLiteral("All object keys must match"));
        }
    }
    for (const QString &column : columns) {
        if (!table.hasColumn(column))
            return error(400, QStringLiteral("PGRST204"),
                         QStringLiteral("Could not find the '%1' column of '%2' in the schema cache")
                             .arg(column, table.name));
    }

    QStringList conflictColumns;
    const QString onConflict = request.queryValue(QStringLiteral("on_conflict"));
    for (const QString &item : onConflict.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString name = stripQuotes(item);
        requireColumn(table, name);
        conflictColumns << name;
    }
    // This default target matters only when a resolution preference is sent. Without one the
    // insert is plain, and a duplicate key surfaces as SQLSTATE 23505, which maps to 409.
    if (conflictColumns.isEmpty() && table.hasColumn(QStringLiteral("id")))
        conflictColumns << QStringLiteral("id");

    const QString resolution = prefs.value(QStringLiteral("resolution"));
    // With no preference this falls back to minimal, which is then reported in Preference-Applied
    // as if it had been requested.
    const QString returning = prefs.value(QStringLiteral("return"), QStringLiteral("minimal"));
    QStringList applied;
    if (resolution == QLatin1String("merge-duplicates") || resolution == QLatin1String("ignore-duplicates"))
        applied << QStringLiteral("resolution=") + resolution;
    if (returning == QLatin1String("representation") || returning == QLatin1String("minimal") ||
        returning == QLatin1String("headers-only"))
        applied << QStringLiteral("return=") + returning;

    HttpResponse response = HttpResponse::empty(201);
    response.setHeader("Content-Range", "*/*");
    // "[]" and "{}" both end here with 201 and no database work, since an INSERT needs at least
    // one column.
    if (rows.isEmpty() || columns.isEmpty()) {
        if (returning == QLatin1String("representation"))
            response = HttpResponse::json(201, "[]");
        return response;
    }

    QList<QByteArray> quoted;
    for (const QString &column : columns)
        quoted << quoteIdentifier(column);
    const QByteArray tableRef = "public." + quoteIdentifier(table.name);
    const QByteArray list = quoted.join(", ");
    // The rows travel as one JSON parameter; json_populate_recordset gives each
    // value the column's type and null for keys a row lacks.
    QByteArray statement = "INSERT INTO " + tableRef + " (" + list + ") SELECT " + list +
                           " FROM json_populate_recordset(NULL::" + tableRef + ", $1::json)";
    // An existing row has its non-key columns overwritten with the incoming values. Two rows in
    // the same body with the same key make PostgreSQL fail the whole statement, because DO UPDATE
    // may not touch a row twice.
    if (!conflictColumns.isEmpty() && resolution == QLatin1String("merge-duplicates")) {
        QList<QByteArray> conflict;
        for (const QString &c : conflictColumns)
            conflict << quoteIdentifier(c);
        QList<QByteArray> assignments;
        for (const QString &column : columns) {
            if (!conflictColumns.contains(column))
                assignments << quoteIdentifier(column) + " = EXCLUDED." + quoteIdentifier(column);
        }
        // DO UPDATE needs at least one assignment. When only key columns were sent, setting the
        // key to itself leaves the value alone yet still counts the row as written, so RETURNING
        // includes it.
        if (assignments.isEmpty())
            assignments << conflict.first() + " = EXCLUDED." + conflict.first();
        statement += " ON CONFLICT (" + conflict.join(", ") + ") DO UPDATE SET " + assignments.join(", ");
    } else if (!conflictColumns.isEmpty() && resolution == QLatin1String("ignore-duplicates")) {
        QList<QByteArray> conflict;
        for (const QString &c : conflictColumns)
            conflict << quoteIdentifier(c);
        // Skipped rows are not returned by RETURNING, so a representation lists only the rows that
        // were really inserted.
        statement += " ON CONFLICT (" + conflict.join(", ") + ") DO NOTHING";
    }
    const bool representation = returning == QLatin1String("representation");
    if (representation)
        statement = "WITH _written AS (" + statement +
                    " RETURNING *) SELECT coalesce(json_agg(_w), '[]')::text "
                    "FROM _written _w";
    // The client's own bytes are sent rather than a reserialised document, so numbers with more
    // digits than a double can hold reach PostgreSQL intact. A lone object gets brackets because
    // json_populate_recordset expects an array.
    const QByteArray payload = doc.isArray() ? request.body : '[' + request.body + ']';

    PgConnection &db = m_backend.dataConnection();
    PgTransaction transaction(db);
    actAs(db, caller);
    applyTimeZone(db, prefs, &applied);
    const PgResult result = db.exec(statement, {PgParam(payload)});
    // The sleep falls between the write and the commit, so other connections cannot see the new
    // rows during it, and the transaction keeps its locks.
    if (request.commitDelayMs > 0)
        QThread::msleep(request.commitDelayMs);
    transaction.commit();

    if (representation) {
        response.body = result.bytes(0, 0);
        response.setHeader("Content-Type", "application/json; charset=utf-8");
    }
    if (!applied.isEmpty())
        response.setHeader("Preference-Applied", applied.join(QStringLiteral(", ")).toUtf8());
    return response;
}

} // namespace trelvo::devbackend

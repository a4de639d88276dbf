#include "RestApi.h"

#include "Backend.h"
#include "PgConnection.h"
#include "common/AppError.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <QThread>

#include <optional>

namespace trelvo::devbackend {

namespace {

// A failure found while reading the request, already in PostgREST's form.
struct RequestError
{
    HttpResponse response;
};

const QSet<QString> &reservedParams()
{
    static const QSet<QString> names{QStringLiteral("select"),  QStringLiteral("order"),
                                     QStringLiteral("limit"),   QStringLiteral("offset"),
                                     QStringLiteral("columns"), QStringLiteral("on_conflict")};
    return names;
}

HttpResponse columnMissing(const TableInfo &table, const QString &column)
{
    // What PostgreSQL says about an unknown column in a query.
    return RestApi::error(400, QStringLiteral("42703"),
                          QStringLiteral("column %1.%2 does not exist").arg(table.name, column));
}

void requireColumn(const TableInfo &table, const QString &column)
{
    if (!table.hasColumn(column))
        throw RequestError{columnMissing(table, column)};
}

// The Prefer header(s) as name -> value ("return=minimal,resolution=...").
QHash<QString, QString> preferences(const HttpRequest &request)
{
    QHash<QString, QString> prefs;
    for (const QByteArray &header : request.headerValues("Prefer")) {
        for (const QByteArray &item : header.split(',')) {
            const QString text = QString::fromUtf8(item).trimmed();
            const qsizetype eq = text.indexOf(QLatin1Char('='));
            if (eq > 0)
                prefs.insert(text.left(eq).trimmed(), text.mid(eq + 1).trimmed());
            else if (!text.isEmpty())
                prefs.insert(text, QString());
        }
    }
    return prefs;
}

// SQL fragments with their bound values.
struct Sql
{
    QByteArray text;
    QList<PgParam> params;

    QByteArray bind(const PgParam &value)
    {
        params.append(value);
        return '$' + QByteArray::number(params.size());
    }
};

QString stripQuotes(QString name)
{
    name = name.trimmed();
    if (name.size() >= 2 && name.startsWith(QLatin1Char('"')) && name.endsWith(QLatin1Char('"')))
        name = name.mid(1, name.size() - 2);
    return name;
}

// Values of an "in.(a,b,"c,d")" list.
std::optional<QStringList> parseInList(const QString &text)
{
    if (!text.startsWith(QLatin1Char('(')) || !text.endsWith(QLatin1Char(')')))
        return std::nullopt;
    const QString inner = text.mid(1, text.size() - 2);
    QStringList values;
    QString current;
    bool quoted = false;
    bool wasQuoted = false;
    for (qsizetype i = 0; i < inner.size(); ++i) {
        const QChar c = inner.at(i);
        if (quoted) {
            if (c == QLatin1Char('\\') && i + 1 < inner.size())
                current += inner.at(++i);
            else if (c == QLatin1Char('"'))
                quoted = false;
            else
                current += c;
        } else if (c == QLatin1Char('"')) {
            quoted = true;
            wasQuoted = true;
        } else if (c == QLatin1Char(',')) {
            values << (wasQuoted ? current : current.trimmed());
            current.clear();
            wasQuoted = false;
        } else {
            current += c;
        }
    }
    if (quoted)
        return std::nullopt;
    if (!inner.isEmpty())
        values << (wasQuoted ? current : current.trimmed());
    return values;
}

// One "column=op.value" filter as a WHERE condition.
QByteArray filterCondition(const TableInfo &table, const QString &column, const QString &expression, Sql &sql)
{
    requireColumn(table, column);
    const QByteArray col = quoteIdentifier(column);
    QString rest = expression;
    bool negate = false;
    if (rest.startsWith(QLatin1String("not."))) {
        negate = true;
        rest = rest.mid(4);
    }
    const qsizetype dot = rest.indexOf(QLatin1Char('.'));
    const QString op = dot < 0 ? rest : rest.left(dot);
    const QString value = dot < 0 ? QString() : rest.mid(dot + 1);
    auto failed = [&]() {
        return RequestError{RestApi::error(
            400, QStringLiteral("PGRST100"),
            QStringLiteral("\"failed to parse filter (%1)\" (line 1, column 1)").arg(expression),
            QStringLiteral("unexpected \"%1\" expecting a filter operator").arg(op))};
    };
    if (dot < 0)
        throw failed();
    static const QHash<QString, QByteArray> comparisons{
        {QStringLiteral("eq"), "="},      {QStringLiteral("neq"), "<>"},      {QStringLiteral("gt"), ">"},
        {QStringLiteral("gte"), ">="},    {QStringLiteral("lt"), "<"},        {QStringLiteral("lte"), "<="},
        {QStringLiteral("like"), "LIKE"}, {QStringLiteral("ilike"), "ILIKE"},
    };
    QByteArray condition;
    if (comparisons.contains(op)) {
        QString bound = value;
        if (op == QLatin1String("like") || op == QLatin1String("ilike"))
            bound.replace(QLatin1Char('*'), QLatin1Char('%'));
        condition = col + ' ' + comparisons.value(op) + ' ' + sql.bind(bound);
    } else if (op == QLatin1String("is")) {
        static const QHash<QString, QByteArray> tests{{QStringLiteral("null"), "NULL"},
                                                      {QStringLiteral("not_null"), "NOT NULL"},
                                                      {QStringLiteral("true"), "TRUE"},
                                                      {QStringLiteral("false"), "FALSE"},
                                                      {QStringLiteral("unknown"), "UNKNOWN"}};
        if (!tests.contains(value.toLower()))
            throw failed();
        condition = col + " IS " + tests.value(value.toLower());
    } else if (op == QLatin1String("in")) {
        const auto values = parseInList(value);
        if (!values)
            throw failed();
        // The list travels as one JSON array parameter, cast to the column's
        // own type (taken from the catalog, never from the request).
        const QByteArray list =
            QJsonDocument(QJsonArray::fromStringList(*values)).toJson(QJsonDocument::Compact);
        condition = col + " = ANY (ARRAY(SELECT json_array_elements_text(" + sql.bind(list) +
                    "::json))::" + table.typeOf(column).toUtf8() + "[])";
    } else {
        throw failed();
    }
    return negate ? "NOT (" + condition + ')' : condition;
}

// A logic tree such as "(a.gt.1,and(b.eq.2,c.lt.3))" for the or= and and=
// parameters; conditions are "column.op.value", values may be double-quoted.
class LogicParser
{
public:
    LogicParser(const TableInfo &table, const QString &text, Sql &sql)
        : m_table(table), m_text(text), m_sql(sql)
    {
    }

    QByteArray group(bool isOr)
    {
        expect(QLatin1Char('('));
        QList<QByteArray> parts;
        for (;;) {
            parts << item();
            if (peek() == QLatin1Char(','))
                ++m_pos;
            else
                break;
        }
        expect(QLatin1Char(')'));
        return '(' + parts.join(isOr ? " OR " : " AND ") + ')';
    }

    bool atEnd() const { return m_pos >= m_text.size(); }
    [[noreturn]] void fail() const
    {
        throw RequestError{
            RestApi::error(400, QStringLiteral("PGRST100"),
                           QStringLiteral("\"failed to parse logic tree (%1)\" (line 1, column %2)")
                               .arg(m_text)
                               .arg(m_pos + 1))};
    }

private:
    QChar peek() const { return m_pos < m_text.size() ? m_text.at(m_pos) : QChar(); }

    void expect(QChar c)
    {
        if (peek() != c)
            fail();
        ++m_pos;
    }

    QByteArray item()
    {
        bool negate = false;
        if (m_text.mid(m_pos, 4) == QLatin1String("not.")) {
            const qsizetype after = m_pos + 4;
            if (m_text.mid(after, 4) == QLatin1String("and(") ||
                m_text.mid(after, 3) == QLatin1String("or(")) {
                negate = true;
                m_pos = after;
            }
        }
        QByteArray condition;
        if (m_text.mid(m_pos, 4) == QLatin1String("and(")) {
            m_pos += 3;
            condition = group(false);
        } else if (m_text.mid(m_pos, 3) == QLatin1String("or(")) {
            m_pos += 2;
            condition = group(true);
        } else {
            condition = leaf();
        }
        return negate ? "NOT " + condition : condition;
    }

    QByteArray leaf()
    {
        const qsizetype dot = m_text.indexOf(QLatin1Char('.'), m_pos);
        if (dot < 0)
            fail();
        const QString column = m_text.mid(m_pos, dot - m_pos);
        m_pos = dot + 1;
        // The operator part ("gt.", "not.eq.", "in.") ends at its last dot
        // before the value.
        QString expression;
        for (;;) {
            const qsizetype next = m_text.indexOf(QLatin1Char('.'), m_pos);
            if (next < 0)
                fail();
            const QString word = m_text.mid(m_pos, next - m_pos);
            expression += word + QLatin1Char('.');
            m_pos = next + 1;
            if (word != QLatin1String("not"))
                break;
        }
        expression += value();
        return filterCondition(m_table, column, expression, m_sql);
    }

    QString value()
    {
        if (peek() == QLatin1Char('"')) {
            QString v;
            ++m_pos;
            while (m_pos < m_text.size() && m_text.at(m_pos) != QLatin1Char('"')) {
                if (m_text.at(m_pos) == QLatin1Char('\\') && m_pos + 1 < m_text.size())
                    ++m_pos;
                v += m_text.at(m_pos++);
            }
            expect(QLatin1Char('"'));
            return v;
        }
        const qsizetype start = m_pos;
        int depth = 0;
        while (m_pos < m_text.size()) {
            const QChar c = m_text.at(m_pos);
            if (c == QLatin1Char('('))
                ++depth;
            else if (c == QLatin1Char(')') && depth-- == 0)
                break;
            else if (c == QLatin1Char(',') && depth == 0)
                break;
            ++m_pos;
        }
        return m_text.mid(start, m_pos - start);
    }

    const TableInfo &m_table;
    QString m_text;
    Sql &m_sql;
    qsizetype m_pos = 0;
};

QByteArray logicCondition(const TableInfo &table, const QString &name, const QString &value, Sql &sql)
{
    const bool negate = name.startsWith(QLatin1String("not."));
    const bool isOr = name.endsWith(QLatin1String("or"));
    LogicParser parser(table, value, sql);
    const QByteArray condition = parser.group(isOr);
    if (!parser.atEnd())
        parser.fail();
    return negate ? "NOT " + condition : condition;
}

QByteArray whereClause(const TableInfo &table, const HttpRequest &request, Sql &sql)
{
    static const QSet<QString> logicParams{QStringLiteral("or"), QStringLiteral("and"),
                                           QStringLiteral("not.or"), QStringLiteral("not.and")};
    QList<QByteArray> conditions;
    for (const auto &[name, value] : request.queryItems()) {
        if (reservedParams().contains(name) || name == QLatin1String("apikey"))
            continue;
        if (logicParams.contains(name))
            conditions << logicCondition(table, name, value, sql);
        else
            conditions << filterCondition(table, name, value, sql);
    }
    return conditions.isEmpty() ? QByteArray() : " WHERE " + conditions.join(" AND ");
}

QByteArray selectList(const TableInfo &table, const QString &select)
{
    if (select.isEmpty() || select.trimmed() == QLatin1String("*"))
        return "*";
    QList<QByteArray> columns;
    for (const QString &item : select.split(QLatin1Char(','))) {
        const QString name = stripQuotes(item);
        if (name == QLatin1String("*")) {
            columns << "*";
            continue;
        }
        requireColumn(table, name);
        columns << quoteIdentifier(name);
    }
    return columns.join(", ");
}

QByteArray orderClause(const TableInfo &table, const QString &order)
{
    if (order.isEmpty())
        return {};
    QList<QByteArray> terms;
    for (const QString &item : order.split(QLatin1Char(','))) {
        const QStringList parts = item.trimmed().split(QLatin1Char('.'));
        const QString column = stripQuotes(parts.value(0));
        requireColumn(table, column);
        QByteArray term = quoteIdentifier(column);
        for (qsizetype i = 1; i < parts.size(); ++i) {
            const QString modifier = parts[i];
            if (modifier == QLatin1String("asc"))
                term += " ASC";
            else if (modifier == QLatin1String("desc"))
                term += " DESC";
            else if (modifier == QLatin1String("nullsfirst"))
                term += " NULLS FIRST";
            else if (modifier == QLatin1String("nullslast"))
                term += " NULLS LAST";
            else
                throw RequestError{RestApi::error(
                    400, QStringLiteral("PGRST100"),
                    QStringLiteral("\"failed to parse order (%1)\" (line 1, column 1)").arg(order),
                    QStringLiteral("unexpected \"%1\"").arg(modifier))};
        }
        terms << term;
    }
    return " ORDER BY " + terms.join(", ");
}

std::optional<qint64> nonNegative(const HttpRequest &request, const QString &name)
{
    const QString text = request.queryValue(name);
    if (text.isEmpty())
        return std::nullopt;
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    if (!ok || value < 0)
        throw RequestError{RestApi::error(
            400, QStringLiteral("PGRST100"),
            QStringLiteral("\"failed to parse %1 parameter (%2)\" (line 1, column 1)").arg(name, text))};
    return value;
}

// Rows [start, start + count) that the request asks for, count capped at maxRows.
struct Window
{
    qint64 start = 0;
    qint64 count = 0;
};

Window requestedWindow(const HttpRequest &request, int maxRows)
{
    Window w;
    std::optional<qint64> count;
    static const QRegularExpression rangePattern(QStringLiteral("^(?:items=)?\\s*(\\d+)-(\\d*)\\s*$"));
    const QByteArray range = request.header("Range");
    if (!range.isEmpty()) {
        const auto match = rangePattern.match(QString::fromLatin1(range));
        if (match.hasMatch()) {
            w.start = match.captured(1).toLongLong();
            if (!match.captured(2).isEmpty()) {
                const qint64 end = match.captured(2).toLongLong();
                if (end < w.start)
                    throw RequestError{RestApi::error(
                        416, QStringLiteral("PGRST103"), QStringLiteral("Requested range not satisfiable"),
                        QStringLiteral(
                            "The lower boundary must be lower than or equal to the upper boundary in "
                            "the Range header."))};
                count = end - w.start + 1;
            }
        }
    }
    if (const auto offset = nonNegative(request, QStringLiteral("offset")))
        w.start += *offset;
    if (const auto limit = nonNegative(request, QStringLiteral("limit")))
        count = count ? std::min(*count, *limit) : *limit;
    w.count = count ? std::min<qint64>(*count, maxRows) : maxRows;
    return w;
}

// Prefer: timezone=<zone> sets the zone that times are read and written in
// for this request.
void applyTimeZone(PgConnection &connection, const QHash<QString, QString> &prefs, QStringList *applied)
{
    const QString zone = prefs.value(QStringLiteral("timezone"));
    if (zone.isEmpty())
        return;
    // An unknown zone is ignored, as PostgREST does.
    const PgResult r = connection.exec(
        "SELECT set_config('timezone', name, true) FROM pg_timezone_names WHERE name = $1 LIMIT 1", {zone});
    if (r.rows() == 1)
        *applied << QStringLiteral("timezone=") + zone;
}

} // namespace

RestApi::RestApi(Backend &backend) : m_backend(backend) {}

HttpResponse RestApi::error(int status, const QString &code, const QString &message,
                            const QJsonValue &details, const QJsonValue &hint)
{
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
    auto orNull = [](const QString &s) { return s.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(s); };
    HttpResponse response =
        error(status, QString::fromUtf8(c), pg.message, orNull(pg.detail), orNull(pg.hint));
    if (status == 401)
        response.setHeader("WWW-Authenticate", "Bearer");
    return response;
}

HttpResponse RestApi::handle(const HttpRequest &request, const QByteArray &path)
{
    const QString tableName = QString::fromUtf8(percentDecode(path, false));
    const Caller caller = resolveCaller(request, m_backend);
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
            message = t.segments == 3 ? QStringLiteral("JWT couldn't be decoded")
                                      : QStringLiteral("Expected 3 parts in JWT; got %1").arg(t.segments);
            break;
        }
        HttpResponse response = error(401, code, message);
        response.setHeader("WWW-Authenticate",
                           "Bearer error=\"invalid_token\", error_description=\"" + message.toUtf8() + '"');
        return response;
    }
    if (tableName.isEmpty() || tableName.contains(QLatin1Char('/')))
        return error(404, QStringLiteral("PGRST125"),
                     QStringLiteral("Invalid path specified in request URL"));
    const TableInfo *table = m_backend.schema().table(tableName);
    if (!table)
        return error(
            404, QStringLiteral("PGRST205"),
            QStringLiteral("Could not find the table 'public.%1' in the schema cache").arg(tableName));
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
    const QList<PgParam> filterParams = sql.params;
    const QByteArray limit = " LIMIT " + sql.bind(QByteArray::number(window.count)) + " OFFSET " +
                             sql.bind(QByteArray::number(window.start));
    const QByteArray query = "SELECT coalesce(json_agg(_t), '[]')::text, count(*) FROM (SELECT " + columns +
                             from + where + order + limit + ") _t";

    PgConnection &db = m_backend.dataConnection();
    PgTransaction transaction(db, true);
    actAs(db, caller);
    QStringList applied;
    applyTimeZone(db, prefs, &applied);
    const PgResult rows = db.exec(query, sql.params);
    std::optional<qint64> total;
    if (prefs.value(QStringLiteral("count")) == QLatin1String("exact")) {
        const PgResult counted = db.exec("SELECT count(*)" + from + where, filterParams);
        total = counted.text(0, 0).toLongLong();
        applied << QStringLiteral("count=exact");
    }
    transaction.commit();

    const qint64 returned = rows.text(0, 1).toLongLong();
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
    const QJsonArray rows = doc.isArray() ? doc.array() : QJsonArray{doc.object()};
    for (const QJsonValue &row : rows) {
        if (!row.isObject())
            return error(400, QStringLiteral("PGRST102"), QStringLiteral("Empty or invalid json"));
    }

    // The columns written: those named by ?columns=, else the keys of the rows.
    QStringList columns;
    const QString columnsParam = request.queryValue(QStringLiteral("columns"));
    if (!columnsParam.isEmpty()) {
        for (const QString &item : columnsParam.split(QLatin1Char(','))) {
            const QString name = stripQuotes(item);
            if (!name.isEmpty() && !columns.contains(name))
                columns << name;
        }
    } else if (!rows.isEmpty()) {
        columns = rows.first().toObject().keys();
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
    if (conflictColumns.isEmpty() && table.hasColumn(QStringLiteral("id")))
        conflictColumns << QStringLiteral("id");

    const QString resolution = prefs.value(QStringLiteral("resolution"));
    const QString returning = prefs.value(QStringLiteral("return"), QStringLiteral("minimal"));
    QStringList applied;
    if (resolution == QLatin1String("merge-duplicates") || resolution == QLatin1String("ignore-duplicates"))
        applied << QStringLiteral("resolution=") + resolution;
    if (returning == QLatin1String("representation") || returning == QLatin1String("minimal") ||
        returning == QLatin1String("headers-only"))
        applied << QStringLiteral("return=") + returning;

    HttpResponse response = HttpResponse::empty(201);
    response.setHeader("Content-Range", "*/*");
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
    if (!conflictColumns.isEmpty() && resolution == QLatin1String("merge-duplicates")) {
        QList<QByteArray> conflict;
        for (const QString &c : conflictColumns)
            conflict << quoteIdentifier(c);
        QList<QByteArray> assignments;
        for (const QString &column : columns) {
            if (!conflictColumns.contains(column))
                assignments << quoteIdentifier(column) + " = EXCLUDED." + quoteIdentifier(column);
        }
        if (assignments.isEmpty())
            assignments << conflict.first() + " = EXCLUDED." + conflict.first();
        statement += " ON CONFLICT (" + conflict.join(", ") + ") DO UPDATE SET " + assignments.join(", ");
    } else if (!conflictColumns.isEmpty() && resolution == QLatin1String("ignore-duplicates")) {
        QList<QByteArray> conflict;
        for (const QString &c : conflictColumns)
            conflict << quoteIdentifier(c);
        statement += " ON CONFLICT (" + conflict.join(", ") + ") DO NOTHING";
    }
    const bool representation = returning == QLatin1String("representation");
    if (representation)
        statement = "WITH _written AS (" + statement +
                    " RETURNING *) SELECT coalesce(json_agg(_w), '[]')::text "
                    "FROM _written _w";
    const QByteArray payload = doc.isArray() ? request.body : '[' + request.body + ']';

    PgConnection &db = m_backend.dataConnection();
    PgTransaction transaction(db);
    actAs(db, caller);
    applyTimeZone(db, prefs, &applied);
    const PgResult result = db.exec(statement, {PgParam(payload)});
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

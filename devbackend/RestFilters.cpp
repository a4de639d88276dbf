/*
 * Turns a request's query parameters into a WHERE clause. whereClause() sends or= and and= trees
 * through LogicParser and plain column filters straight to filterCondition(), where the tree's
 * leaves end up as well, so both forms share one set of operators. Values are bound through the
 * caller's Sql object, while operators come from fixed tables and column names are quoted. The
 * clause therefore has to run with the parameters gathered in that same Sql. Malformed input
 * throws a RequestError holding a 400 response.
 */
#include "RestFilters.h"

#include "RestApi.h"
#include "SchemaCache.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>

#include <optional>

namespace trelvo::devbackend {

namespace {

// A column that shares one of these names cannot be filtered directly, but a tree such as
// and=(order.eq.1) still reaches it.
const QSet<QString> &reservedParams()
{
    static const QSet<QString> names{QStringLiteral("select"),  QStringLiteral("order"),
                                     QStringLiteral("limit"),   QStringLiteral("offset"),
                                     QStringLiteral("columns"), QStringLiteral("on_conflict")};
    return names;
}

// Values of an "in.(a,b,"c,d")" list.
std::optional<QStringList> parseInList(const QString &text)
{
    // Yields nullopt without both parentheses or with an unclosed quote. (a ,"b, c") gives "a" and
    // "b, c": plain values are trimmed, quoted ones keep their spaces and commas.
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
            // Inside quotes a backslash makes the next character literal, so \" does not end the
            // value.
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
    // "()" gives an empty list, which matches no row, while "(a,)" gives "a" and an empty string.
    // The last value has no comma after it and so is added here.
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
    // Just one "not." is removed. In "not.not.eq.1" the second one is taken for the operator and
    // refused.
    if (rest.startsWith(QLatin1String("not."))) {
        negate = true;
        rest = rest.mid(4);
    }
    // The split is at the first dot, so the value may contain more: "eq.1.5" is operator "eq" with
    // value "1.5".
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
    // SQL comparison rules apply to NULL: a row whose column is NULL passes neither eq nor neq,
    // nor their negations, and needs the "is" operator.
    static const QHash<QString, QByteArray> comparisons{
        {QStringLiteral("eq"), "="},      {QStringLiteral("neq"), "<>"},      {QStringLiteral("gt"), ">"},
        {QStringLiteral("gte"), ">="},    {QStringLiteral("lt"), "<"},        {QStringLiteral("lte"), "<="},
        {QStringLiteral("like"), "LIKE"}, {QStringLiteral("ilike"), "ILIKE"},
    };
    QByteArray condition;
    if (comparisons.contains(op)) {
        // "*" stands in for "%" in patterns, so "like.*ab*" binds "%ab%". A "%" or "_" already in
        // the value still acts as a wildcard.
        QString bound = value;
        if (op == QLatin1String("like") || op == QLatin1String("ilike"))
            bound.replace(QLatin1Char('*'), QLatin1Char('%'));
        condition = col + ' ' + comparisons.value(op) + ' ' + sql.bind(bound);
    } else if (op == QLatin1String("is")) {
        // These are SQL keywords, which cannot be bound as parameters, so the text is taken from
        // this table and anything else is refused.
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
        // For "in.(1,2)" on an integer column the parameter is ["1","2"], unpacked as text and
        // then cast to integer[]. The statement text and parameter count stay the same however
        // long the list is.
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
    // The table and Sql are held by reference and must outlive the parser; the text is copied.
    LogicParser(const TableInfo &table, const QString &text, Sql &sql)
        : m_table(table), m_text(text), m_sql(sql)
    {
    }

    // Expects m_pos on the opening parenthesis and leaves it just past the closing one. Nested
    // groups recurse through item(). The parentheses put around the result keep OR and AND from
    // mixing when groups nest, and let a caller negate it by prefixing NOT. An empty "()" fails,
    // as at least one condition is needed.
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
    // Past the end this returns a null character, which equals no expected one, so truncated input
    // fails in expect() instead of reading out of bounds.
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
        // The prefix is consumed only ahead of a nested group, as in "not.and(...)". A single
        // condition is negated after its column, as in "a.not.eq.1", which leaf() handles.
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
            // Skips the word but not the parenthesis, which group() expects to find.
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
        // For "a.not.in.(1,2)" the loop takes "not." and then "in.", leaving "(1,2)" as the value.
        // Stopping at the first word other than "not" keeps dots in the value out of the operator.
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
        // The quotes are removed, so a.eq."x,y" is passed on as "eq.x,y" and the comma does not
        // split the group.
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
        // Commas inside parentheses belong to the value: from "(1,2),b.eq.3" this takes "(1,2)". A
        // closing parenthesis at depth 0 ends the enclosing group and is left for group() to
        // consume.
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
    // The outer group must use up the whole parameter, so trailing text as in "(a.eq.1)x" is an
    // error rather than being dropped.
    if (!parser.atEnd())
        parser.fail();
    return negate ? "NOT " + condition : condition;
}

} // namespace

QByteArray whereClause(const TableInfo &table, const HttpRequest &request, Sql &sql)
{
    static const QSet<QString> logicParams{QStringLiteral("or"), QStringLiteral("and"),
                                           QStringLiteral("not.or"), QStringLiteral("not.and")};
    QList<QByteArray> conditions;
    for (const auto &[name, value] : request.queryItems()) {
        // These names steer the request and are not columns; every other name is read as a logic
        // tree or a column filter.
        if (reservedParams().contains(name) || name == QLatin1String("apikey"))
            continue;
        if (logicParams.contains(name))
            conditions << logicCondition(table, name, value, sql);
        else
            conditions << filterCondition(table, name, value, sql);
    }
    // The leading space lets the result be appended directly after the table name. With no filters
    // the clause is empty and the query covers all rows.
    return conditions.isEmpty() ? QByteArray() : " WHERE " + conditions.join(" AND ");
}

} // namespace trelvo::devbackend

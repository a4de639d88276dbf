/*
 * Turns the column list, ordering, row range and Prefer header of a table request into SQL
 * fragments and plain values. A column name from the request passes through stripQuotes(),
 * requireColumn() and quoteIdentifier() in that order, so it reaches the SQL text only if the
 * table has it. Input that can't be used is thrown as a RequestError that already holds the
 * finished response. The functions keep no state between calls and can be used in any order.
 */
#include "RestQuery.h"

#include "RestApi.h"
#include "SchemaCache.h"

#include <QRegularExpression>

#include <optional>

namespace trelvo::devbackend {

namespace {

HttpResponse columnMissing(const TableInfo &table, const QString &column)
{
    // What PostgreSQL says about an unknown column in a query.
    return RestApi::error(400, QStringLiteral("42703"),
                          QStringLiteral("column %1.%2 does not exist").arg(table.name, column));
}

// An empty value gives nullopt, which is not the same as zero: "limit=0" asks for no rows,
// "limit=" sets no limit. Text such as "-1", "abc" or a number too large for 64 bits ends in a
// 400.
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

} // namespace

void requireColumn(const TableInfo &table, const QString &column)
{
    if (!table.hasColumn(column))
        throw RequestError{columnMissing(table, column)};
}

QString stripQuotes(QString name)
{
    name = name.trimmed();
    // The size check stops a lone quote from counting as both the opening and the closing one. One
    // pair is removed; quotes further inside stay.
    if (name.size() >= 2 && name.startsWith(QLatin1Char('"')) && name.endsWith(QLatin1Char('"')))
        name = name.mid(1, name.size() - 2);
    return name;
}

QHash<QString, QString> preferences(const HttpRequest &request)
{
    QHash<QString, QString> prefs;
    for (const QByteArray &header : request.headerValues("Prefer")) {
        for (const QByteArray &item : header.split(',')) {
            const QString text = QString::fromUtf8(item).trimmed();
            const qsizetype eq = text.indexOf(QLatin1Char('='));
            // "return=minimal" is stored as "return" -> "minimal", and a bare word gets a null
            // value. When a name comes twice, the later item replaces the earlier one.
            if (eq > 0)
                prefs.insert(text.left(eq).trimmed(), text.mid(eq + 1).trimmed());
            else if (!text.isEmpty())
                prefs.insert(text, QString());
        }
    }
    return prefs;
}

QByteArray selectList(const TableInfo &table, const QString &select)
{
    if (select.isEmpty() || select.trimmed() == QLatin1String("*"))
        return "*";
    QList<QByteArray> columns;
    for (const QString &item : select.split(QLatin1Char(','))) {
        const QString name = stripQuotes(item);
        // The star is not a column, so it has to be taken out before requireColumn() would refuse
        // it. "*,id" is therefore accepted. An empty item, as in "id,", is refused as an unknown
        // column.
        if (name == QLatin1String("*")) {
            columns << "*";
            continue;
        }
        requireColumn(table, name);
        columns << quoteIdentifier(name);
    }
    return columns.join(", ");
}

// The result starts with a space so that it can be appended to a statement as it is, and is empty
// when no order is given. For example "created.desc.nullslast" becomes the quoted column followed
// by DESC NULLS LAST.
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

// The Range header is read first, then offset shifts the start and limit can only shrink the
// count. Range "10-19" with offset=2 and limit=5 gives start 10 and count 10, then start 12, then
// count 5.
Window requestedWindow(const HttpRequest &request, int maxRows)
{
    Window w;
    std::optional<qint64> count;
    static const QRegularExpression rangePattern(QStringLiteral("^(?:items=)?\\s*(\\d+)-(\\d*)\\s*$"));
    const QByteArray range = request.header("Range");
    if (!range.isEmpty()) {
        const auto match = rangePattern.match(QString::fromLatin1(range));
        // A header that doesn't fit the pattern is ignored rather than refused. An open range such
        // as "10-" sets the start and leaves the count to limit and maxRows.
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
                // Both ends are inclusive, so "0-9" is ten rows.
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

} // namespace trelvo::devbackend

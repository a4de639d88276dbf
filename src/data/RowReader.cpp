/*
 * Gives typed access to one row by column name and refuses a value of the wrong storage class
 * instead of converting it. Each reader fetches the value, sorts it with kind() and then returns
 * it, returns none or a fallback for NULL, or ends in typeError(). Timestamps and string lists go
 * through the text readers first and are then parsed, with formatError() for text that does not
 * parse. Both error methods throw and never return. The reader holds only a reference to the row,
 * so the row must outlive it.
 */
#include "data/RowReader.h"

#include "common/AppError.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>

namespace trelvo {

RowReader::Kind RowReader::kind(const QVariant &value) const
{
    if (!value.isValid() || value.isNull())
        return Kind::Null;
    // A bool falls to Other, not Integer. rowvalue::flag() avoids that by storing a qint64 1 or 0.
    switch (value.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return Kind::Integer;
    case QMetaType::Double:
    case QMetaType::Float:
        return Kind::Real;
    case QMetaType::QString:
        return Kind::Text;
    case QMetaType::QByteArray:
        return Kind::Blob;
    default:
        return Kind::Other;
    }
}

void RowReader::typeError(const QString &column, const char *expected) const
{
    const char *found = "a value of another kind";
    // Asked before the kind, so that a misspelt column name is reported as such and not as a value
    // of some kind.
    if (!m_row.contains(column)) {
        found = "no such column";
    } else {
        switch (kind(m_row.value(column))) {
        case Kind::Null:
            found = "NULL";
            break;
        case Kind::Integer:
            found = "INTEGER";
            break;
        case Kind::Real:
            found = "REAL";
            break;
        case Kind::Text:
            found = "TEXT";
            break;
        case Kind::Blob:
            found = "BLOB";
            break;
        case Kind::Other:
            break;
        }
    }
    throw AppError(QStringLiteral("Type error in %1.%2: expected %3, found %4")
                       .arg(m_table, column, QLatin1String(expected), QLatin1String(found)));
}

void RowReader::formatError(const QString &column, const QString &problem) const
{
    throw AppError(QStringLiteral("Format error in %1.%2: %3").arg(m_table, column, problem));
}

QString RowReader::text(const QString &column) const
{
    const QVariant value = m_row.value(column);
    if (kind(value) != Kind::Text)
        typeError(column, "TEXT");
    return value.toString();
}

std::optional<QString> RowReader::optionalText(const QString &column) const
{
    const QVariant value = m_row.value(column);
    switch (kind(value)) {
    case Kind::Null:
        return std::nullopt;
    case Kind::Text:
        return value.toString();
    default:
        // Needs no return after it, because typeError() is [[noreturn]].
        typeError(column, "TEXT or NULL");
    }
}

QString RowReader::textOr(const QString &column, const QString &fallback) const
{
    // Only NULL takes the fallback; an empty text is a value and is returned as it is.
    return optionalText(column).value_or(fallback);
}

qint64 RowReader::integer(const QString &column) const
{
    const QVariant value = m_row.value(column);
    if (kind(value) != Kind::Integer)
        typeError(column, "INTEGER");
    return value.toLongLong();
}

qint64 RowReader::integerOr(const QString &column, qint64 fallback) const
{
    const QVariant value = m_row.value(column);
    switch (kind(value)) {
    case Kind::Null:
        return fallback;
    case Kind::Integer:
        return value.toLongLong();
    default:
        typeError(column, "INTEGER or NULL");
    }
}

double RowReader::real(const QString &column) const
{
    const QVariant value = m_row.value(column);
    if (kind(value) != Kind::Real)
        typeError(column, "REAL");
    return value.toDouble();
}

double RowReader::number(const QString &column) const
{
    const QVariant value = m_row.value(column);
    const Kind k = kind(value);
    // The conversion to double is exact for integers up to 2^53; beyond that the last digits can
    // change, as 9007199254740993 becomes 9007199254740992.
    if (k != Kind::Real && k != Kind::Integer)
        typeError(column, "REAL or INTEGER");
    return value.toDouble();
}

double RowReader::numberOr(const QString &column, double fallback) const
{
    return kind(m_row.value(column)) == Kind::Null ? fallback : number(column);
}

bool RowReader::flag(const QString &column) const
{
    const QVariant value = m_row.value(column);
    // Does not throw on a wrong kind: INTEGER 2 and TEXT "1" are both simply false.
    return kind(value) == Kind::Integer && value.toLongLong() == 1;
}

Timestamp RowReader::parseTimestamp(const QString &column, const QString &text) const
{
    const std::optional<Timestamp> parsed = Timestamp::parse(text);
    if (!parsed)
        formatError(column, QStringLiteral("\"%1\" is not an ISO-8601 timestamp").arg(text));
    // Can be dereferenced without another test, since formatError() has thrown if nothing was
    // parsed.
    return *parsed;
}

Timestamp RowReader::timestamp(const QString &column) const
{
    return parseTimestamp(column, text(column));
}

std::optional<Timestamp> RowReader::optionalTimestamp(const QString &column) const
{
    // Only NULL gives none. An empty text still goes to the parser and has to be a timestamp.
    const std::optional<QString> value = optionalText(column);
    if (!value)
        return std::nullopt;
    return parseTimestamp(column, *value);
}

std::optional<QStringList> RowReader::optionalStringList(const QString &column) const
{
    const std::optional<QString> value = optionalText(column);
    if (!value)
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(value->toUtf8(), &error);
    // Both tests are needed: {"a":1} parses without an error but is an object, not an array.
    if (error.error != QJsonParseError::NoError || !document.isArray())
        formatError(column, QStringLiteral("\"%1\" is not a JSON array").arg(*value));
    QStringList list;
    const QJsonArray array = document.array();
    for (qsizetype i = 0; i < array.size(); ++i) {
        // toString() would turn a non-string element into an empty string, so the kind is tested
        // first. Elements are counted from 1 in the message: ["a",5] fails at element 2.
        if (!array.at(i).isString())
            formatError(column, QStringLiteral("element %1 of the JSON array is not a string").arg(i + 1));
        list.append(array.at(i).toString());
    }
    return list;
}

} // namespace trelvo

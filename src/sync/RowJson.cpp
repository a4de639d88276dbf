/*
 * Converts values between the local SQLite tables and the backend's JSON. On the way up,
 * uploadForm passes each column that may leave the PC through toJson. On the way down,
 * LocalColumns::read supplies the affinities, fits decides whether a value may enter its column,
 * and fromJson gives it the stored form. fromJson refuses nothing itself, so fits has to be asked
 * first.
 */
#include "sync/RowJson.h"

#include "data/SqlConnection.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <cmath>
#include <optional>

namespace trelvo {

// The order decides when a type matches twice: "FLOATING POINT" contains INT and is therefore
// Integer, not Real. DECIMAL(10,2) matches nothing and ends as Numeric.
ColumnAffinity affinityOf(const QString &declaredType)
{
    // SQLite's rules, in its order.
    const QString type = declaredType.toUpper();
    if (type.contains(QLatin1String("INT")))
        return ColumnAffinity::Integer;
    if (type.contains(QLatin1String("CHAR")) || type.contains(QLatin1String("CLOB")) ||
        type.contains(QLatin1String("TEXT")))
        return ColumnAffinity::Text;
    if (type.isEmpty() || type.contains(QLatin1String("BLOB")))
        return ColumnAffinity::Blob;
    if (type.contains(QLatin1String("REAL")) || type.contains(QLatin1String("FLOA")) ||
        type.contains(QLatin1String("DOUB")))
        return ColumnAffinity::Real;
    return ColumnAffinity::Numeric;
}

LocalColumns LocalColumns::read(SqlConnection &connection, const QString &table)
{
    LocalColumns columns;
    columns.table = table;
    const QList<Row> info = connection.rawQuery(
        QStringLiteral("SELECT name, type FROM pragma_table_info(?) ORDER BY cid"), {table});
    for (const Row &row : info) {
        // Runs before the append, while the size of names is still this column's index.
        columns.positions.insert(row.values().at(0).toString(), columns.names.size());
        columns.names.append(row.values().at(0).toString());
        columns.affinities.append(affinityOf(row.values().at(1).toString()));
    }
    return columns;
}

namespace rowjson {

const QStringList &localOnlyColumns()
{
    static const QStringList columns = {QStringLiteral("dirty"), QStringLiteral("change_type")};
    return columns;
}

QJsonValue toJson(const QVariant &value)
{
    // Comes before the type switch because a null variant can still carry a type.
    if (!value.isValid() || value.isNull())
        return QJsonValue(QJsonValue::Null);
    switch (value.typeId()) {
    case QMetaType::Bool:
        return QJsonValue(qint64(value.toBool() ? 1 : 0));
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::Long:
    case QMetaType::Short:
    case QMetaType::UShort:
        return QJsonValue(value.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float: {
        const double number = value.toDouble();
        // JSON has no infinity or NaN.
        return std::isfinite(number) ? QJsonValue(number) : QJsonValue(QJsonValue::Null);
    }
    case QMetaType::QByteArray:
        return QJsonValue(QString::fromLatin1(value.toByteArray().toBase64()));
    default:
        return QJsonValue(value.toString());
    }
}

// Null values are sent as null, not left out.
QJsonObject uploadForm(const Row &row)
{
    QJsonObject json;
    for (qsizetype i = 0; i < row.size(); ++i) {
        const QString &column = row.columns().at(i);
        if (!localOnlyColumns().contains(column))
            json.insert(column, toJson(row.values().at(i)));
    }
    return json;
}

namespace {

// Numeric is not counted here, so a text in such a column stays text. fits and fromJson both ask
// this and must agree.
bool isNumberColumn(ColumnAffinity affinity)
{
    return affinity == ColumnAffinity::Integer || affinity == ColumnAffinity::Real;
}

// A text that reads as a finite number, as the number.
std::optional<double> numberIn(const QString &text)
{
    bool ok = false;
    const double number = text.toDouble(&ok);
    if (!ok || !std::isfinite(number))
        return std::nullopt;
    return number;
}

// The bound lies just below 2^63 (about 9.22e18), so a number that passes can be cast to qint64.
bool isWhole(double number)
{
    return std::isfinite(number) && std::trunc(number) == number && std::abs(number) < 9.2e18;
}

} // namespace

bool fits(const QJsonValue &value, ColumnAffinity affinity)
{
    switch (value.type()) {
    case QJsonValue::Null:
    case QJsonValue::Undefined:
    case QJsonValue::Double:
        return true;
    case QJsonValue::Bool:
        return affinity == ColumnAffinity::Integer || affinity == ColumnAffinity::Numeric;
    case QJsonValue::String:
        return !isNumberColumn(affinity) || numberIn(value.toString()).has_value();
    case QJsonValue::Array:
    case QJsonValue::Object:
        return false;
    }
    return false;
}

QVariant fromJson(const QJsonValue &value, ColumnAffinity affinity)
{
    switch (value.type()) {
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        return QVariant();
    case QJsonValue::Bool:
        if (affinity == ColumnAffinity::Text)
            return QVariant(value.toBool() ? QStringLiteral("true") : QStringLiteral("false"));
        return QVariant(qint64(value.toBool() ? 1 : 0));
    case QJsonValue::Double: {
        const double number = value.toDouble();
        const bool whole = isWhole(number);
        // QJsonValue keeps integers exactly; toInteger() reads them back.
        const QVariant integer = QVariant(value.toInteger(qint64(number)));
        // A JSON 5 becomes 5.0 for Real, "5" for Text and the integer 5 elsewhere. 2.5 stays a
        // double even in an INTEGER column.
        switch (affinity) {
        case ColumnAffinity::Real:
            return QVariant(number);
        case ColumnAffinity::Text:
            // 17 significant digits are enough to read the same double back.
            return QVariant(whole ? QString::number(value.toInteger()) : QString::number(number, 'g', 17));
        default:
            return whole ? integer : QVariant(number);
        }
    }
    case QJsonValue::String: {
        QString text = value.toString();
        if (isNumberColumn(affinity)) {
            // Tried as an integer first, because a double is exact only up to 2^53:
            // "9007199254740993" would lose its last digit. "1e3" fails here, reads as a double
            // below and is stored as the integer 1000.
            if (affinity == ColumnAffinity::Integer) {
                bool ok = false;
                const qint64 integer = text.toLongLong(&ok);
                if (ok)
                    return QVariant(integer);
            }
            if (const auto number = numberIn(text)) {
                if (affinity == ColumnAffinity::Integer && isWhole(*number))
                    return QVariant(qint64(*number));
                return QVariant(*number);
            }
        }
        // Texts for Text, Numeric and Blob columns arrive here unchanged.
        return QVariant(std::move(text));
    }
    case QJsonValue::Array:
        return QVariant(QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact)));
    case QJsonValue::Object:
        return QVariant(QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact)));
    }
    return QVariant();
}

} // namespace rowjson
} // namespace trelvo

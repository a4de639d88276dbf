#pragma once

#include "data/Row.h"

#include <QHash>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QStringList>

namespace trelvo {

class SqlConnection;

// How a local table's column stores values (SQLite's type affinity of its
// declared type).
enum class ColumnAffinity
{
    Integer,
    Real,
    Text,
    Numeric,
    Blob
};
ColumnAffinity affinityOf(const QString &declaredType);

// A local table's columns in order, with their affinities.
struct LocalColumns
{
    QString table;
    QStringList names;
    QList<ColumnAffinity> affinities;
    QHash<QString, qsizetype> positions; // name -> index, exact names

    // -1 when the table has no column of exactly this name.
    qsizetype indexOf(const QString &column) const { return positions.value(column, -1); }
    bool isEmpty() const { return names.isEmpty(); }
    // Reads the table's declared columns (on the database worker).
    static LocalColumns read(SqlConnection &connection, const QString &table);
};

namespace rowjson {

// The columns that never leave a PC.
const QStringList &localOnlyColumns();
// The backend's change stamp, which local tables do not have.
inline constexpr QLatin1String kServerStamp("server_updated_at");

// A stored value as JSON: INTEGER as an exact integer, REAL as a number, TEXT
// as a string, NULL as null.
QJsonValue toJson(const QVariant &value);
// The row as sent to the backend: every column but dirty and change_type.
QJsonObject uploadForm(const Row &row);

// Whether a downloaded value has a place in a column of this affinity. No
// column holds an object or an array, true and false go only where an integer
// does, and a text in a number column must read as a finite number: anything
// else would be stored as text no reader takes.
bool fits(const QJsonValue &value, ColumnAffinity affinity);

// A JSON value as the local column stores it. Numbers follow the column: the
// backend sends a REAL holding a whole number as a JSON integer, and an
// INTEGER column must not receive 1.0. A number sent as text into a number
// column is stored as the number, as SQLite's column affinity would.
QVariant fromJson(const QJsonValue &value, ColumnAffinity affinity);

} // namespace rowjson
} // namespace trelvo

#pragma once

#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <initializer_list>
#include <utility>

class QDebug;

namespace trelvo {

// One table row: column names with their values, in column order (the order of
// the SELECT, or the order in which a record writes its fields). The order is
// kept because INSERT statements and uploads list the columns in it.
//
// Values keep SQLite's storage class:
//   INTEGER <-> QVariant holding qint64 (QMetaType::LongLong)
//   REAL    <-> QVariant holding double
//   TEXT    <-> QVariant holding QString
//   BLOB    <-> QVariant holding QByteArray
//   NULL    <-> null QVariant (QVariant(), or any QVariant whose isNull() is true)
// When writing, bool is stored as INTEGER 0/1, every other integral type as
// INTEGER, float as REAL and a Timestamp as its ISO-8601 text. A QVariant
// holding an empty QString is the empty text, not NULL.
//
// Rows read by one statement share their column list (implicitly shared).
class Row
{
public:
    Row() = default;
    // Column names must be distinct.
    Row(std::initializer_list<std::pair<QString, QVariant>> cells);
    // Both lists must have the same length.
    Row(QStringList columns, QVariantList values);

    qsizetype size() const { return m_columns.size(); }
    bool isEmpty() const { return m_columns.isEmpty(); }
    const QStringList &columns() const { return m_columns; }
    const QVariantList &values() const { return m_values; }

    // -1 when the row has no such column. Names compare exactly.
    qsizetype indexOf(QStringView column) const { return m_columns.indexOf(column); }
    bool contains(QStringView column) const { return indexOf(column) >= 0; }
    // The value, or a null QVariant when the column is absent.
    QVariant value(QStringView column) const;
    // True when the column is absent or holds NULL.
    bool isNull(QStringView column) const;

    // Replaces the value of an existing column in place, or appends the column.
    void set(const QString &column, const QVariant &value);
    // Returns false when the column was absent.
    bool remove(QStringView column);
    // A copy without the given columns.
    Row without(const QStringList &columns) const;

    QVariantMap toVariantMap() const;
    // Columns in the map's (alphabetical) order.
    static Row fromVariantMap(const QVariantMap &map);

    friend bool operator==(const Row &, const Row &) = default;

private:
    QStringList m_columns;
    QVariantList m_values;
};

QDebug operator<<(QDebug debug, const Row &row);

} // namespace trelvo

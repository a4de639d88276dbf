/*
 * Keeps a table row as two parallel lists, where the name and the value at the same index belong
 * together. Lookups search the names from the start, and changes touch both lists so that their
 * lengths stay equal.
 */
#include "data/Row.h"

#include <QDebug>

namespace trelvo {

Row::Row(std::initializer_list<std::pair<QString, QVariant>> cells)
{
    m_columns.reserve(qsizetype(cells.size()));
    m_values.reserve(qsizetype(cells.size()));
    for (const auto &[column, value] : cells) {
        // Checked in debug builds only. With a duplicate name, lookups would find just the first
        // one.
        Q_ASSERT(!contains(column));
        m_columns.append(column);
        m_values.append(value);
    }
}

Row::Row(QStringList columns, QVariantList values)
    : m_columns(std::move(columns)), m_values(std::move(values))
{
    Q_ASSERT(m_columns.size() == m_values.size());
}

QVariant Row::value(QStringView column) const
{
    const qsizetype i = indexOf(column);
    return i < 0 ? QVariant() : m_values.at(i);
}

bool Row::isNull(QStringView column) const
{
    const qsizetype i = indexOf(column);
    return i < 0 || m_values.at(i).isNull();
}

void Row::set(const QString &column, const QVariant &value)
{
    const qsizetype i = indexOf(column);
    if (i >= 0) {
        // The column keeps its position, so setting a value does not change the column order.
        m_values[i] = value;
    } else {
        m_columns.append(column);
        m_values.append(value);
    }
}

bool Row::remove(QStringView column)
{
    const qsizetype i = indexOf(column);
    if (i < 0)
        return false;
    // Both removals use the same index; leaving one out would shift later values to the wrong
    // names.
    m_columns.removeAt(i);
    m_values.removeAt(i);
    return true;
}

Row Row::without(const QStringList &columns) const
{
    Row copy = *this;
    // Names the row does not have are ignored.
    for (const QString &column : columns)
        copy.remove(column);
    return copy;
}

QVariantMap Row::toVariantMap() const
{
    QVariantMap map;
    for (qsizetype i = 0; i < m_columns.size(); ++i)
        map.insert(m_columns.at(i), m_values.at(i));
    return map;
}

Row Row::fromVariantMap(const QVariantMap &map)
{
    // QMap returns keys() and values() in the same key order, so the two lists match up.
    return Row(map.keys(), map.values());
}

QDebug operator<<(QDebug debug, const Row &row)
{
    // Restores the caller's spacing and quoting settings on return, as the lines below change
    // both.
    QDebugStateSaver saver(debug);
    debug.nospace() << "Row(";
    for (qsizetype i = 0; i < row.size(); ++i) {
        if (i)
            debug << ", ";
        debug.noquote() << row.columns().at(i) << '=';
        debug.quote() << row.values().at(i);
    }
    debug << ')';
    return debug;
}

} // namespace trelvo

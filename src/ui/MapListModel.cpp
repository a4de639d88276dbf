#include "ui/MapListModel.h"

namespace trelvo {

namespace {
constexpr int kItemRole = Qt::UserRole;
}

MapListModel::MapListModel(QStringList keys, QObject *parent)
    : QAbstractListModel(parent), m_keys(std::move(keys))
{
}

int MapListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : count();
}

QVariantMap MapListModel::rowAt(qsizetype row) const
{
    if (!m_maker)
        return m_rows.at(row).toMap();
    if (row != m_lastRow) {
        m_lastMap = m_maker(row);
        m_lastRow = row;
    }
    return m_lastMap;
}

QVariantList MapListModel::rows() const
{
    if (!m_maker)
        return m_rows;
    QVariantList list;
    list.reserve(m_madeCount);
    for (qsizetype row = 0; row < m_madeCount; ++row)
        list.append(m_maker(row));
    return list;
}

QVariant MapListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= count())
        return {};
    const QVariantMap map = rowAt(index.row());
    if (role == kItemRole)
        return map;
    const int key = role - kItemRole - 1;
    if (key < 0 || key >= m_keys.size())
        return {};
    return map.value(m_keys.at(key));
}

QHash<int, QByteArray> MapListModel::roleNames() const
{
    QHash<int, QByteArray> roles{{kItemRole, "item"}};
    for (int i = 0; i < m_keys.size(); ++i)
        roles.insert(kItemRole + 1 + i, m_keys.at(i).toUtf8());
    return roles;
}

QVariantMap MapListModel::get(int row) const
{
    return row >= 0 && row < count() ? rowAt(row) : QVariantMap();
}

void MapListModel::reset(QVariantList rows)
{
    const int before = count();
    beginResetModel();
    m_maker = nullptr;
    m_madeCount = 0;
    m_lastRow = -1;
    m_lastMap.clear();
    m_rows = std::move(rows);
    endResetModel();
    if (count() != before)
        emit countChanged();
}

void MapListModel::append(const QVariantList &rows)
{
    Q_ASSERT(!m_maker);
    if (rows.isEmpty())
        return;
    beginInsertRows({}, int(m_rows.size()), int(m_rows.size() + rows.size() - 1));
    m_rows.append(rows);
    endInsertRows();
    emit countChanged();
}

void MapListModel::resetMade(qsizetype count, RowMaker maker)
{
    const int before = this->count();
    beginResetModel();
    m_rows.clear();
    m_maker = std::move(maker);
    m_madeCount = m_maker ? count : 0;
    m_lastRow = -1;
    m_lastMap.clear();
    endResetModel();
    if (this->count() != before)
        emit countChanged();
}

void MapListModel::appendMade(qsizetype count)
{
    Q_ASSERT(m_maker);
    if (count <= m_madeCount)
        return;
    beginInsertRows({}, int(m_madeCount), int(count - 1));
    m_madeCount = count;
    endInsertRows();
    emit countChanged();
}

} // namespace trelvo

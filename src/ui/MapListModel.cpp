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
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant MapListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const QVariantMap map = m_rows.at(index.row()).toMap();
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
    return row >= 0 && row < m_rows.size() ? m_rows.at(row).toMap() : QVariantMap();
}

void MapListModel::reset(QVariantList rows)
{
    const bool countChanges = rows.size() != m_rows.size();
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
    if (countChanges)
        emit countChanged();
}

void MapListModel::append(const QVariantList &rows)
{
    if (rows.isEmpty())
        return;
    beginInsertRows({}, int(m_rows.size()), int(m_rows.size() + rows.size() - 1));
    m_rows.append(rows);
    endInsertRows();
    emit countChanged();
}

} // namespace trelvo

#pragma once

#include <QAbstractListModel>
#include <QQmlEngine>
#include <QVariantList>

namespace trelvo {

// A list of maps for a QML view, one role per key given at construction
// plus "item" (the whole map). Appending keeps the view where it is, which a
// plain array property would not (the view starts over on every change).
class MapListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by a list state")
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    MapListModel(QStringList keys, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return int(m_rows.size()); }
    const QVariantList &rows() const { return m_rows; }
    Q_INVOKABLE QVariantMap get(int row) const;

    void reset(QVariantList rows);
    void append(const QVariantList &rows);
    void clear() { reset({}); }

signals:
    void countChanged();

private:
    QStringList m_keys;
    QVariantList m_rows;
};

} // namespace trelvo

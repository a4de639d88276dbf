#pragma once

#include <QAbstractListModel>
#include <QQmlEngine>
#include <QVariantList>

#include <functional>

namespace trelvo {

// A list of maps for a QML view, one role per key given at construction
// plus "item" (the whole map). Appending keeps the view where it is, which a
// plain array property would not (the view starts over on every change).
//
// The rows are either held as maps (reset, append) or made on demand from
// records their owner keeps (resetMade, appendMade): a paged list then holds
// each loaded row once, as a record, and a map exists only while a view
// reads it.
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

    // Makes the map of one row; valid for rows below the count it was given with.
    using RowMaker = std::function<QVariantMap(qsizetype row)>;

    int count() const { return int(m_maker ? m_madeCount : m_rows.size()); }
    // Every row as a map (made one by one for made rows).
    QVariantList rows() const;
    Q_INVOKABLE QVariantMap get(int row) const;

    void reset(QVariantList rows);
    void append(const QVariantList &rows);
    void clear() { reset({}); }

    // `count` rows made by `maker`; the owner keeps what `maker` reads
    // unchanged until the next reset or clear.
    void resetMade(qsizetype count, RowMaker maker);
    // The made rows grew to `count`; the rows before stay as they were.
    void appendMade(qsizetype count);

signals:
    void countChanged();

private:
    // One row's map; the last one made is kept, since a view asks for a
    // row's roles one after another.
    QVariantMap rowAt(qsizetype row) const;

    QStringList m_keys;
    QVariantList m_rows;
    RowMaker m_maker;
    qsizetype m_madeCount = 0;
    mutable qsizetype m_lastRow = -1;
    mutable QVariantMap m_lastMap;
};

} // namespace trelvo

#pragma once

#include "data/queries/PagedQuery.h"
#include "data/records/InventoryItem.h"
#include "facility/products/ProductRepository.h"
#include "ui/MapListModel.h"
#include "ui/PagedListCore.h"

#include <QCoro/QCoroQmlTask>
#include <QObject>
#include <QQmlEngine>

namespace trelvo {

// The products the products screen shows, held for the whole run; pages of
// 100, newest first, searched by name. Loading more does not count again,
// and a further page that fails makes the list fail. Every write shows
// loading, then the first page again; a write or read that fails becomes the
// failed value (nothing is passed on), except a sale: see sellProduct.
class ProductListState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    // Loaded products as maps: id, product_name, quantity, price, price_text
    // ("2.5", "12.0"), photo_path ("" for none), low_stock (below 10 units),
    // can_sell (at least 1 unit), created_at.
    Q_PROPERTY(QVariantList products READ products NOTIFY changed)
    Q_PROPERTY(trelvo::MapListModel *model READ model CONSTANT)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(bool hasError READ hasError NOTIFY changed)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
    Q_PROPERTY(bool loaded READ loaded NOTIFY changed)
    Q_PROPERTY(int totalCount READ totalCount NOTIFY changed)
    Q_PROPERTY(int pagesLoaded READ pagesLoaded NOTIFY changed)
    Q_PROPERTY(int pageSize READ pageSize CONSTANT)
    // The search of the latest snapshot, also while loading or failed after it.
    Q_PROPERTY(QString searchText READ searchText NOTIFY changed)
    Q_PROPERTY(bool loadingMore READ loadingMore NOTIFY changed)

public:
    explicit ProductListState(QObject *parent);
    ProductListState(LocalDatabase &db, QObject *parent = nullptr);
    static ProductListState *create(QQmlEngine *, QJSEngine *);

    using Value = PagedListCore<InventoryItem>::Value;
    Value value() const { return m_core.value(); }
    const std::optional<queries::PagedResult<InventoryItem>> &snapshot() const { return m_core.snapshot(); }

    QVariantList products() const { return m_model->rows(); }
    MapListModel *model() const { return m_model; }
    bool loading() const { return value() == Value::Loading; }
    bool hasError() const { return value() == Value::Failed; }
    QString errorText() const { return m_core.error(); }
    bool loaded() const { return value() == Value::Loaded; }
    int totalCount() const { return snapshot() ? int(snapshot()->totalCount) : 0; }
    int pagesLoaded() const { return snapshot() ? snapshot()->page : 0; }
    int pageSize() const { return int(queries::kPageSize); }
    QString searchText() const { return snapshot() ? snapshot()->searchText : m_core.lastSearchText(); }
    bool loadingMore() const { return snapshot() && snapshot()->loadingMore; }

    QCoro::Task<void> build();
    QCoro::Task<void> searchAsync(QString text);
    QCoro::Task<void> loadMoreAsync();
    // The writes: loading, the write, then the first page (add and edit with
    // the search in effect, delete without). A failure becomes the failed value.
    QCoro::Task<void> addProductAsync(InventoryItem product);
    QCoro::Task<void> editProductAsync(InventoryItem product);
    QCoro::Task<void> deleteProductAsync(QString productId);
    // The sale, then the first page without a search, whether it was stored
    // or not (the stock shown may have been out of date). Resolves to
    // {success, error}; error "Not enough stock" when the stored stock no
    // longer covers it.
    QCoro::Task<QVariant> sellProductAsync(QString productId, QString memberId, qint64 quantity, double total);
    QCoro::Task<QVariant> saveProductAsync(QVariantMap fields, QString productId);

    Q_INVOKABLE void ensureLoaded();
    Q_INVOKABLE void search(const QString &text);
    Q_INVOKABLE void loadMore();
    Q_INVOKABLE void discard();
    // The product form's result: `fields` name, quantity, price, photo_path;
    // an empty productId adds. Resolves to {success, error} (the list shows
    // a failure too).
    Q_INVOKABLE QCoro::QmlTask saveProduct(const QVariantMap &fields, const QString &productId = {});
    Q_INVOKABLE QCoro::QmlTask deleteProduct(const QString &productId);
    Q_INVOKABLE QCoro::QmlTask sellProduct(const QString &productId, const QString &memberId, int quantity,
                                           double total);

    static QVariantMap toMap(const InventoryItem &product);

    ProductRepository &repository() { return m_repository; }

signals:
    void changed();

private:
    // The write, then the first page with `search`; a failure of either
    // becomes the failed value.
    QCoro::Task<void> writeThenLoad(QCoro::Task<void> write, QString search);
    std::optional<InventoryItem> loadedProduct(const QString &productId) const;

    ProductRepository m_repository;
    MapListModel *m_model;
    PagedListCore<InventoryItem> m_core;
};

} // namespace trelvo

#pragma once

#include "data/queries/PagedQuery.h"
#include "data/records/InventoryItem.h"
#include "facility/products/ProductRepository.h"
#include "ui/PagedListState.h"

#include <QCoro/QCoroQmlTask>
#include <QObject>
#include <QQmlEngine>

namespace trelvo {

// The products the products screen shows, held for the whole run; pages of
// 100, newest first, searched by name. Loading more does not count again,
// and a further page that fails makes the list fail. Every write shows
// loading, then the first page again; a write or read that fails becomes the
// failed value (nothing is passed on), except a sale: see sellProduct.
// Rows (items, model) as maps: id, product_name, quantity, price, price_text
// ("2.5", "12.0"), photo_path ("" for none), low_stock (below 10 units),
// can_sell (at least 1 unit).
// moc sees the QObject base itself: behind the template its properties are
// hidden from the QML tooling (which needs the namespace spelled out). The
// meta object is PagedListState's either way.
#ifdef Q_MOC_RUN
class ProductListState : public trelvo::PagedListState
#else
class ProductListState : public PagedListStateOf<InventoryItem>
#endif
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit ProductListState(QObject *parent);
    ProductListState(LocalDatabase &db, QObject *parent = nullptr);
    static ProductListState *create(QQmlEngine *, QJSEngine *);

    // The search of the latest snapshot, also while loading or failed after it.
    QString searchText() const override
    {
        return snapshot() ? snapshot()->searchText : m_core.lastSearchText();
    }

    // The writes: loading, the write, then the first page (add and edit with
    // the search in effect, delete without). A failure becomes the failed value.
    QCoro::Task<void> addProductAsync(InventoryItem product);
    QCoro::Task<void> editProductAsync(InventoryItem product);
    QCoro::Task<void> deleteProductAsync(QString productId);
    // The sale (an empty memberId: a walk-in), then the first page without a
    // search, whether it was stored or not (the stock shown may have been out of date). Resolves to
    // {success, error}; error "Not enough stock" when the stored stock no
    // longer covers it.
    QCoro::Task<QVariant> sellProductAsync(QString productId, QString memberId, qint64 quantity,
                                           double total);
    QCoro::Task<QVariant> saveProductAsync(QVariantMap fields, QString productId);

    // The product form's result: `fields` name, quantity, price, photo_path;
    // an empty productId adds. Resolves to {success, error} (the list shows
    // a failure too).
    Q_INVOKABLE QCoro::QmlTask saveProduct(const QVariantMap &fields, const QString &productId = {});
    Q_INVOKABLE QCoro::QmlTask deleteProduct(const QString &productId);
    Q_INVOKABLE QCoro::QmlTask sellProduct(const QString &productId, const QString &memberId, int quantity,
                                           double total);

    static QVariantMap toMap(const InventoryItem &product);

    ProductRepository &repository() { return m_repository; }

private:
    // The write, then the first page with `search`; a failure of either
    // becomes the failed value.
    QCoro::Task<void> writeThenLoad(QCoro::Task<void> write, QString search);

    ProductRepository m_repository;
};

} // namespace trelvo

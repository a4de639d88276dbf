#pragma once

#include "data/LocalDatabase.h"
#include "data/TrackedWrites.h"
#include "data/queries/CatalogQueries.h"
#include "data/records/InventoryItem.h"

#include <QCoro/QCoroTask>

namespace trelvo {

// Writes of `inventory` (the shop's products) and of `product_sales`. The
// sync service hears of each once it committed.
class ProductRepository
{
public:
    explicit ProductRepository(LocalDatabase &db = LocalDatabase::instance()) : m_writes(db), m_queries(db) {}

    static QString notEnoughStockError() { return QStringLiteral("Not enough stock"); }
    static QString notFoundError() { return QStringLiteral("Product not found"); }
    static QString invalidQuantityError() { return QStringLiteral("Invalid number"); }

    // Every column, owner: the signed-in user; replaces a row with the same id.
    QCoro::Task<qint64> insert(InventoryItem product);
    // Every column of a live row; a row deleted meanwhile (on another PC) is
    // not brought back: notFoundError().
    QCoro::Task<qint64> update(InventoryItem product);
    // Soft delete; the product's sales stay as they are.
    QCoro::Task<qint64> remove(QString productId);

    // One transaction: the stock goes down by `quantity` from what is stored
    // now, only while that many are there, and the sale row is written
    // (member, quantity, total, sold now). An empty memberId is a walk-in:
    // the sale's member_id is NULL. Nothing is written when the stock
    // no longer covers it (notEnoughStockError(), e.g. a second sale of the
    // last unit, or a sync that lowered the stock) or the product is gone
    // (notFoundError()). Returns the sale's id.
    QCoro::Task<QString> recordSale(QString productId, QString memberId, qint64 quantity, double total);

    const ProductQueries &queries() const { return m_queries; }

private:
    TrackedWrites m_writes;
    ProductQueries m_queries;
};

} // namespace trelvo

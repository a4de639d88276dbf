/*
 * Stores product changes and sales through tracked writes. Insert and delete are handed over
 * directly, while update and sale run as jobs inside one transaction, so that their checks and
 * their writes see the same stored state. A job that finds its condition unmet throws an AppError
 * with one of the class's fixed texts.
 */
#include "facility/products/ProductRepository.h"

#include "common/AppError.h"
#include "data/SqlConnection.h"
#include "data/Uuid.h"

#include <cmath>

namespace trelvo {

namespace {

const QString kInventory = QStringLiteral("inventory");

// Takes the open transaction so that the answer still holds when the caller writes.
bool isLive(TrackedTransaction &t, const QString &productId)
{
    return !t.connection()
                .rawQuery(QStringLiteral("SELECT 1 FROM inventory WHERE id = ? AND is_deleted = 0 LIMIT 1"),
                          {productId})
                .isEmpty();
}

QString sell(TrackedTransaction &t, const QString &productId, const QString &memberId, qint64 quantity,
             double total)
{
    // A negative quantity would raise the stock, as quantity - (-2) adds 2; an infinite or NaN
    // total is refused too.
    if (quantity < 1 || !std::isfinite(total))
        throw AppError(ProductRepository::invalidQuantityError());
    // Test and subtraction are one statement, so stock cannot fall below zero: selling 2 of 3
    // leaves 1, selling 2 of 1 matches no row.
    const qint64 lowered = t.updateComputed(kInventory, QStringLiteral("quantity = quantity - ?"), {quantity},
                                            QStringLiteral("id = ? AND is_deleted = 0 AND quantity >= ?"),
                                            {productId, quantity});
    // No matching row has two possible causes; the second lookup only decides which error to
    // report.
    if (lowered == 0) {
        if (!isLive(t, productId))
            throw AppError(ProductRepository::notFoundError());
        throw AppError(ProductRepository::notEnoughStockError());
    }
    const QString saleId = newId();
    // A walk-in's sale has no member: NULL, never "", so no join finds one.
    const QVariant member = memberId.isEmpty() ? QVariant() : QVariant(memberId);
    // One stamp serves both times, so sold_at and created_at are equal.
    const QString at = t.stamp().updated_at;
    const Row sale = {
        {QStringLiteral("id"), saleId},        {QStringLiteral("product_id"), productId},
        {QStringLiteral("member_id"), member}, {QStringLiteral("quantity"), quantity},
        {QStringLiteral("total"), total},      {QStringLiteral("sold_at"), at},
        {QStringLiteral("created_at"), at},
    };
    t.insert(QStringLiteral("product_sales"), sale);
    return saleId;
}

} // namespace

QCoro::Task<qint64> ProductRepository::insert(InventoryItem product)
{
    return m_writes.insert(kInventory, product);
}

QCoro::Task<qint64> ProductRepository::update(InventoryItem product)
{
    // The job owns its copy of the product, since it can run after this method has returned.
    auto job = [product = std::move(product)](TrackedTransaction &t) {
        if (!isLive(t, product.id))
            throw AppError(notFoundError());
        return t.update(kInventory, product.toRow());
    };
    return m_writes.transaction(std::move(job));
}

QCoro::Task<qint64> ProductRepository::remove(QString productId)
{
    return m_writes.softDelete(kInventory, std::move(productId));
}

QCoro::Task<QString> ProductRepository::recordSale(QString productId, QString memberId, qint64 quantity,
                                                   double total)
{
    auto job = [productId = std::move(productId), memberId = std::move(memberId), quantity,
                total](TrackedTransaction &t) { return sell(t, productId, memberId, quantity, total); };
    return m_writes.transaction(std::move(job));
}

} // namespace trelvo

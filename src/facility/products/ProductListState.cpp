/*
 * Feeds the products screen its list and carries out the add, edit, delete and sale it asks for.
 * Writes go through the repository, while the paged core holds the loading, failed or loaded value
 * and reads the pages. The form's save turns its fields into a record, awaits the write and the
 * read after it, then draws its answer from the value the list is left with. A sale works
 * differently: it keeps its own error, because the reload that follows replaces the list's value.
 */
#include "facility/products/ProductListState.h"

#include "app/AppStateContainer.h"
#include "common/AppError.h"
#include "common/NumberText.h"
#include "facility/products/ProductInput.h"
#include "ui/QmlAnswer.h"

namespace trelvo {

namespace {

const QStringList kRoles = {
    QStringLiteral("id"),       QStringLiteral("product_name"), QStringLiteral("quantity"),
    QStringLiteral("price"),    QStringLiteral("photo_path"),   QStringLiteral("low_stock"),
    QStringLiteral("can_sell"),
};

// Exclusive bound: 9 units count as low, 10 do not.
constexpr qint64 kLowStock = 10;

// Awaits a write and drops what it returned.
template <typename T> QCoro::Task<void> done(QCoro::Task<T> write)
{
    // The row count or id is dropped so that each write fits the Task<void> that writeThenLoad
    // takes; an exception still passes through to its handler.
    co_await std::move(write);
}

} // namespace

ProductListState::ProductListState(QObject *parent) : ProductListState(LocalDatabase::instance(), parent) {}

ProductListState::ProductListState(LocalDatabase &db, QObject *parent)
    : PagedListStateOf<InventoryItem>(ProductQueries(db).pagedSource(), &ProductListState::toMap, kRoles,
                                      parent, {queries::Recount::No, true}),
      m_repository(db)
{
}

ProductListState *ProductListState::create(QQmlEngine *, QJSEngine *)
{
    auto *state = AppStateContainer::instance().holder<ProductListState>();
    // The container holds this object; without this call the QML engine would take it over as its
    // own singleton and delete it.
    QJSEngine::setObjectOwnership(state, QJSEngine::CppOwnership);
    return state;
}

// Stock 0 gives low_stock true and can_sell false, 1 to 9 gives both true, and from 10 on only
// can_sell is true.
QVariantMap ProductListState::toMap(const InventoryItem &p)
{
    return {
        {QStringLiteral("id"), p.id},
        {QStringLiteral("product_name"), p.product_name},
        {QStringLiteral("quantity"), p.quantity},
        {QStringLiteral("price"), p.price},
        {QStringLiteral("price_text"), numbertext::decimalText(p.price)},
        {QStringLiteral("photo_path"), p.photo_path.value_or(QString())},
        {QStringLiteral("low_stock"), p.quantity < kLowStock},
        {QStringLiteral("can_sell"), p.quantity > 0},
    };
}

// QCoro tasks start at once, so the write may already be running when the list is marked as
// loading; here it is only awaited.
QCoro::Task<void> ProductListState::writeThenLoad(QCoro::Task<void> write, QString search)
{
    m_core.markLoading();
    try {
        co_await std::move(write);
    } catch (const std::exception &e) {
        // Returning here skips the read, which would otherwise replace the failed value and hide
        // the error.
        m_core.fail(trelvo::errorText(e));
        co_return;
    }
    auto again = m_core.loadFirst(std::move(search));
    co_await std::move(again);
}

QCoro::Task<void> ProductListState::addProductAsync(InventoryItem product)
{
    // The search text is taken when the write starts, not when it ends.
    return writeThenLoad(done(m_repository.insert(std::move(product))), m_core.lastSearchText());
}

QCoro::Task<void> ProductListState::editProductAsync(InventoryItem product)
{
    return writeThenLoad(done(m_repository.update(std::move(product))), m_core.lastSearchText());
}

QCoro::Task<void> ProductListState::deleteProductAsync(QString productId)
{
    return writeThenLoad(done(m_repository.remove(std::move(productId))), QString());
}

QCoro::Task<QVariant> ProductListState::sellProductAsync(QString productId, QString memberId, qint64 quantity,
                                                         double total)
{
    m_core.markLoading();
    // Declared outside the try because co_await is not allowed inside a handler: the text is
    // carried out and the reload runs after it.
    QString error;
    bool sold = false;
    try {
        auto sale = m_repository.recordSale(std::move(productId), std::move(memberId), quantity, total);
        co_await std::move(sale);
        // Set as soon as the sale is stored, so a reload that fails afterwards does not turn the
        // answer into a failed sale.
        sold = true;
    } catch (const std::exception &e) {
        error = trelvo::errorText(e);
    }
    auto again = m_core.loadFirst(QString());
    co_await std::move(again);
    co_return QVariant(qmlanswer::outcome(sold, error));
}

// Success is read from the list's value, so it also turns false when the write was stored but the
// first page could not be read again.
QCoro::Task<QVariant> ProductListState::saveProductAsync(QVariantMap fields, QString productId)
{
    if (productId.isEmpty()) {
        auto add = addProductAsync(productinput::newProduct(fields, Timestamp::now()));
        co_await std::move(add);
    } else {
        // An edit needs the loaded record as its base, since the form carries only some of the
        // columns. Without one, nothing is written.
        const std::optional<InventoryItem> product = loadedRecord(productId);
        if (!product) {
            m_core.fail(ProductRepository::notFoundError());
        } else {
            auto edit = editProductAsync(productinput::editedProduct(*product, fields));
            co_await std::move(edit);
        }
    }
    co_return QVariant(qmlanswer::outcome(!hasError(), errorText()));
}

QCoro::QmlTask ProductListState::saveProduct(const QVariantMap &fields, const QString &productId)
{
    return saveProductAsync(fields, productId);
}

QCoro::QmlTask ProductListState::deleteProduct(const QString &productId)
{
    // The lambda captures nothing: parameters are copied into the coroutine's frame, while
    // captures would be gone with the temporary lambda at the first suspension.
    return [](ProductListState *self, QString id) -> QCoro::Task<QVariant> {
        auto remove = self->deleteProductAsync(std::move(id));
        co_await std::move(remove);
        co_return QVariant(qmlanswer::outcome(!self->hasError(), self->errorText()));
    }(this, productId);
}

QCoro::QmlTask ProductListState::sellProduct(const QString &productId, const QString &memberId, int quantity,
                                             double total)
{
    return sellProductAsync(productId, memberId, quantity, total);
}

} // namespace trelvo

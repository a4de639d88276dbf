/*
 * Converts products between database rows and records, and makes a copy with a new stock count.
 * Both conversions name the same eight columns and must be kept in step.
 */
#include "data/records/InventoryItem.h"

#include "data/RowReader.h"
#include "data/RowValues.h"

namespace trelvo {

InventoryItem InventoryItem::fromRow(const Row &row)
{
    const RowReader r(QStringLiteral("inventory"), row);
    InventoryItem i;
    i.id = r.text(QStringLiteral("id"));
    i.user_id = r.optionalText(QStringLiteral("user_id"));
    i.product_name = r.text(QStringLiteral("product_name"));
    i.quantity = r.integer(QStringLiteral("quantity"));
    i.price = r.real(QStringLiteral("price"));
    i.photo_path = r.optionalText(QStringLiteral("photo_path"));
    i.online_photo_path = r.optionalText(QStringLiteral("online_photo_path"));
    i.created_at = r.timestamp(QStringLiteral("created_at"));
    return i;
}

Row InventoryItem::toRow() const
{
    using namespace rowvalue;
    return {
        {QStringLiteral("id"), text(id)},
        {QStringLiteral("user_id"), text(user_id)},
        {QStringLiteral("product_name"), text(product_name)},
        {QStringLiteral("quantity"), integer(quantity)},
        {QStringLiteral("price"), real(price)},
        {QStringLiteral("photo_path"), text(photo_path)},
        {QStringLiteral("online_photo_path"), text(online_photo_path)},
        {QStringLiteral("created_at"), time(created_at)},
    };
}

// The quantity is the new total, not a difference: to sell 3 of 12 units the caller passes 9. It
// is not optional, so a default Changes sets the stock to 0 rather than keeping it.
InventoryItem InventoryItem::copyWith(const Changes &changes) const
{
    InventoryItem i = *this;
    i.quantity = changes.quantity;
    return i;
}

} // namespace trelvo

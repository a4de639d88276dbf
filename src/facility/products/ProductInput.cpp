/*
 * Builds inventory items from the product form's values; new and edited products share one fill
 * step, so both read the form alike.
 */
#include "facility/products/ProductInput.h"

#include "common/NumberText.h"
#include "data/Uuid.h"

namespace trelvo::productinput {

namespace {

// A missing key gives an empty string, the same as a field left blank.
QString field(const QVariantMap &fields, const char *key)
{
    return fields.value(QLatin1String(key)).toString();
}

// Overwrites all four form fields: on an edit, an unreadable quantity or price becomes 0 and an
// empty photo path removes the photo, rather than keeping the old value.
void fill(InventoryItem &p, const QVariantMap &fields)
{
    p.product_name = field(fields, "name");
    p.quantity = numbertext::readWhole(field(fields, "quantity")).value_or(0);
    p.price = numbertext::readDecimal(field(fields, "price")).value_or(0.0);
    const QString photo = field(fields, "photo_path");
    p.photo_path = photo.isEmpty() ? std::nullopt : std::optional<QString>(photo);
}

} // namespace

InventoryItem newProduct(const QVariantMap &fields, const Timestamp &now)
{
    InventoryItem p;
    p.id = newId();
    p.created_at = now;
    fill(p, fields);
    return p;
}

InventoryItem editedProduct(const InventoryItem &product, const QVariantMap &fields)
{
    InventoryItem p = product;
    fill(p, fields);
    return p;
}

} // namespace trelvo::productinput

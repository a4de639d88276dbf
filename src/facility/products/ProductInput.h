#pragma once

#include "data/Timestamp.h"
#include "data/records/InventoryItem.h"

#include <QVariantMap>

namespace trelvo::productinput {

// The product form's fields (name, quantity, price as typed, photo_path as
// chosen, "" for none) as a product. The form has checked them already; a
// number that does not read is stored as 0.
// A new product: new id, created now; the insert sets the owner.
InventoryItem newProduct(const QVariantMap &fields, const Timestamp &now);
// The edited product: id, owner, online photo and creation kept.
InventoryItem editedProduct(const InventoryItem &product, const QVariantMap &fields);

} // namespace trelvo::productinput

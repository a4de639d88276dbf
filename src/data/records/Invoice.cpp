/*
 * Turns an invoice into a Row for writing. Unlike the other records, created_at goes through
 * text() and not time(), because it is already a formatted string and must arrive here in the
 * stored form.
 */
#include "data/records/Invoice.h"

#include "data/RowValues.h"

namespace trelvo {

Row Invoice::toRow() const
{
    using namespace rowvalue;
    return {
        {QStringLiteral("id"), text(id)},
        {QStringLiteral("user_id"), text(user_id)},
        {QStringLiteral("member_id"), text(member_id)},
        {QStringLiteral("membership_id"), text(membership_id)},
        {QStringLiteral("product_id"), text(product_id)},
        {QStringLiteral("amount"), real(amount)},
        {QStringLiteral("status"), text(status)},
        {QStringLiteral("payment_method"), text(payment_method)},
        {QStringLiteral("description"), text(description)},
        {QStringLiteral("created_at"), text(created_at)},
    };
}

} // namespace trelvo

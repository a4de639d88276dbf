/*
 * Maps a payment between its `payments` row and the struct, with no rules beyond the column types.
 */
#include "data/records/Payment.h"

#include "data/RowReader.h"
#include "data/RowValues.h"

namespace trelvo {

Payment Payment::fromRow(const Row &row)
{
    const RowReader r(QStringLiteral("payments"), row);
    Payment p;
    p.id = r.text(QStringLiteral("id"));
    p.user_id = r.optionalText(QStringLiteral("user_id"));
    p.invoice_id = r.text(QStringLiteral("invoice_id"));
    // `number` takes an INTEGER as well as a REAL, and toRow writes a REAL: a stored 50 is read as
    // 50.0 and goes back as 50.0.
    p.amount = r.number(QStringLiteral("amount"));
    p.transaction_id = r.optionalText(QStringLiteral("transaction_id"));
    p.provider = r.optionalText(QStringLiteral("provider"));
    p.status = r.text(QStringLiteral("status"));
    // Kept as text in both directions, so no timestamp parsing can reject or reformat the stored
    // value.
    p.created_at = r.text(QStringLiteral("created_at"));
    return p;
}

Row Payment::toRow() const
{
    using namespace rowvalue;
    return {
        {QStringLiteral("id"), text(id)},
        {QStringLiteral("user_id"), text(user_id)},
        {QStringLiteral("invoice_id"), text(invoice_id)},
        {QStringLiteral("amount"), real(amount)},
        {QStringLiteral("transaction_id"), text(transaction_id)},
        {QStringLiteral("provider"), text(provider)},
        {QStringLiteral("status"), text(status)},
        {QStringLiteral("created_at"), text(created_at)},
    };
}

} // namespace trelvo

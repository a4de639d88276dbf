#pragma once

#include <QStringList>

namespace trelvo::queries {

// Non-unique indexes that keep the front-desk lookups and the listing reads
// fast at scale (100,000 members, 200,000 subscriptions, 2,000,000
// check-ins). Each is a CREATE INDEX IF NOT EXISTS, meant for the schema's
// extra indexes run after the versioned steps (with one DROP of an
// index an earlier build made); they only speed up reads and
// leave the schema version alone.
//   idx_members_card_code           the card-code lookup of a check-in
//   idx_memberships_member_status   a member's active subscription, and the
//                                   plan names of the members page (covering)
//   idx_memberships_created         the subscriptions list "All", newest first
//   idx_memberships_end             the subscriptions list "Expiring Soon"
//   idx_members_name_live           the member names in name order (covering)
//   idx_inventory_created           the products list, newest first
//   idx_equipment_purchase          the equipment list, latest bought first
//   idx_attendance_live             the attendance log and the day counts
//   idx_attendance_member_live      one member's check-ins
//   idx_payments_created_live       revenue by month
//   idx_sales_sold_live             product sales by month
//   idx_members_created_live        members by join month
//   idx_*_odd_time                  rows whose time is not in the local form
const QStringList &indexStatements();

// True for a timestamp text that is not in the program's own local form
// ("2024-03-05T08:15:00.123", a blank for the "T" allowed): an offset or
// "Z", a date alone, anything malformed. Such rows are rare; the partial
// indexes idx_<table>_odd_time hold them, so a reader that orders or sums
// by the text can find them and place them by their real local time. A
// query uses those indexes by stating this condition word for word.
QString oddTimeCondition(const QString &column);

} // namespace trelvo::queries

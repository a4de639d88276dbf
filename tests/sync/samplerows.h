/*
 * Builds a map of default columns for the named table and copies into the row just those it lacks,
 * so a test states only the columns it cares about. Times are text in one fixed form and flags are
 * 0 or 1. Names and references to other rows are derived from the row's own id.
 */
#pragma once

// Rows as another client writes them to the backend: every column the
// table's record reads holds a readable value.

#include <QJsonObject>
#include <QString>

namespace trelvo::test {

// One constant for the filled-in start, creation and update times, so completing the same row
// twice gives the same result; the 2030 expiry and end dates lie after it.
inline constexpr QLatin1String kSampleTime("2025-01-01T09:00:00.000");

// `row` with every column its table's record needs filled in where the row
// has none (a name follows the row's id, so lockers stay apart).
inline QJsonObject completedRow(const QString &table, QJsonObject row)
{
    // With id "7" the references become "m-7", "p-7" or "i-7", which name rows that nothing here
    // creates. A missing id, or one that is not text, reads as empty, and the derived values end
    // at their prefix.
    const QString id = row.value(QLatin1String("id")).toString();
    const QString time = kSampleTime;
    // These three serve a table the chain below does not name, such as users. A matching branch
    // replaces the whole map, so is_deleted is not filled in for the named tables.
    QJsonObject defaults{{"created_at", time}, {"updated_at", time}, {"is_deleted", 0}};
    if (table == QLatin1String("members"))
        defaults = {{"name", "Member " + id},  {"email", id + "@example.com"},
                    {"phone", "0700 000 000"}, {"health_info", ""},
                    {"emergency_contact", ""}, {"status", "active"},
                    {"join_date", time},       {"expiry_date", "2030-01-01T09:00:00.000"},
                    {"created_at", time},      {"updated_at", time}};
    else if (table == QLatin1String("plans"))
        defaults = {{"name", "Plan " + id},       {"price", 25.5},      {"duration", 30},
                    {"is_recurring", 0},          {"is_active", 1},     {"recommended", 0},
                    {"features", R"(["Sauna"])"}, {"created_at", time}, {"updated_at", time}};
    else if (table == QLatin1String("memberships"))
        defaults = {{"member_id", "m-" + id}, {"plan_id", "p-" + id},
                    {"start_date", time},     {"end_date", "2030-01-01T09:00:00.000"},
                    {"status", "active"},     {"created_at", time},
                    {"updated_at", time}};
    else if (table == QLatin1String("attendance"))
        defaults = {{"member_id", "m-" + id}, {"check_in", time}, {"created_at", time}, {"updated_at", time}};
    else if (table == QLatin1String("inventory"))
        defaults = {{"product_name", "Water " + id},
                    {"quantity", 5},
                    {"price", 1.5},
                    {"created_at", time},
                    {"updated_at", time}};
    else if (table == QLatin1String("equipment"))
        defaults = {{"name", "Bench " + id}, {"status", "available"}, {"quantity", 1},
                    {"purchase_date", time}, {"created_at", time},    {"updated_at", time}};
    else if (table == QLatin1String("lockers"))
        defaults = {{"name", "Locker " + id}, {"created_at", time}, {"updated_at", time}};
    else if (table == QLatin1String("staff"))
        defaults = {{"name", "Staff " + id}, {"role", "Coach"},    {"shift", "Morning"},
                    {"salary", 500.5},       {"created_at", time}, {"updated_at", time}};
    else if (table == QLatin1String("payments"))
        defaults = {{"invoice_id", "i-" + id},
                    {"amount", 10.5},
                    {"status", "paid"},
                    {"created_at", time},
                    {"updated_at", time}};
    else if (table == QLatin1String("invoices"))
        defaults = {{"member_id", "m-" + id},
                    {"amount", 10.5},
                    {"status", "paid"},
                    {"created_at", time},
                    {"updated_at", time}};
    else if (table == QLatin1String("notifications"))
        defaults = {{"type", "info"},
                    {"message", "Hello"},
                    {"status", "unread"},
                    {"created_at", time},
                    {"updated_at", time}};
    // Presence alone decides: a column the row holds as null or as empty text keeps that value. A
    // lockers row with just id "7" gains the name "Locker 7", created_at and updated_at.
    for (auto it = defaults.begin(); it != defaults.end(); ++it) {
        if (!row.contains(it.key()))
            row.insert(it.key(), it.value());
    }
    return row;
}

} // namespace trelvo::test

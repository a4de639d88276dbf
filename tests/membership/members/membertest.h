/*
 * Gives each membership test its own database file and the rows to put in it. Db opens the file
 * through LocalDatabase, and its helpers wait with await until each write or query has finished,
 * so a test reads like plain sequential code. The row builders only return Row values: nothing is
 * stored until one is passed to Db::insert, and rows are tied together by the ids the caller
 * picks. Dates in the rows derive from moments near the present, mostly through daysFromNow.
 */
#pragma once

// A small real database in a temporary folder, rows to fill it with, and
// helpers to look at what the membership operations wrote.

#include "data/LocalDatabase.h"
#include "data/SqlConnection.h"
#include "data/Timestamp.h"
#include "testsupport.h"

#include <QSettings>
#include <QTemporaryDir>

#include <memory>

namespace trelvo::test {

// Shared by signIn's default and the user_id of every row builder below, so the seeded rows belong
// to the user who is signed in.
inline const QString kUser = QStringLiteral("00000000-0000-4000-8000-0000000000aa");

// The signed-in user the writes stamp on their rows ("" signs out).
inline void signIn(const QString &userId = kUser)
{
    // A default QSettings is the application's own store, not part of the Db, so the sign-in
    // outlasts the test function that set it.
    QSettings settings;
    // Signing out removes the key instead of storing an empty id.
    if (userId.isEmpty())
        settings.remove(QStringLiteral("userId"));
    else
        settings.setValue(QStringLiteral("userId"), userId);
    // Writes the change out now, without waiting for the event loop.
    settings.sync();
}

struct Db
{
    // Must stay declared before db: the constructor takes the file's path from it, and members are
    // destroyed in reverse, so the database is gone before its folder is deleted.
    QTemporaryDir dir;
    std::unique_ptr<LocalDatabase> db;

    Db() : db(std::make_unique<LocalDatabase>(dir.filePath(QStringLiteral("gym_management.db")))) {}

    // For handing the database to the class under test. The Db has to outlive anything that keeps
    // this reference.
    LocalDatabase &operator*() { return *db; }

    void insert(const QString &table, const QList<Row> &rows)
    {
        // All the rows go into one transaction, so 250 members don't cost 250 commits. The lambda
        // holds its own copies of the table name and the rows.
        await(db->transaction([table, rows](SqlConnection &c) {
            for (const Row &row : rows)
                c.insert(table, row);
        }));
    }
    // The explicit QList<Row> selects the overload above; passing the bare row would call this
    // function again.
    void insert(const QString &table, const Row &row) { insert(table, QList<Row>{row}); }
    void exec(const QString &sql, const QVariantList &args = {}) { await(db->execute(sql, args)); }

    QList<Row> rows(const QString &sql, const QVariantList &args = {})
    {
        return await(db->rawQuery(sql, args));
    }
    // Select a single column, since only the first value of the first row is returned. No row
    // gives an invalid QVariant, which is null just as a NULL column is; use count() where the two
    // must be told apart.
    QVariant scalar(const QString &sql, const QVariantList &args = {})
    {
        const QList<Row> found = rows(sql, args);
        return found.isEmpty() ? QVariant() : found.first().values().first();
    }
    // The table and the condition are pasted into the SQL as they are; only args are bound, to the
    // ? marks. The default condition "1" holds for every row, rows marked is_deleted included.
    qint64 count(const QString &table, const QString &where = QStringLiteral("1"),
                 const QVariantList &args = {})
    {
        return scalar(QStringLiteral("SELECT COUNT(*) FROM ") + table + QStringLiteral(" WHERE ") + where,
                      args)
            .toLongLong();
    }
};

// Moments relative to now, so end dates fall where a test needs them.
inline Timestamp daysFromNow(double days)
{
    // A day is 86,400,000,000 microseconds. Fractions and negatives work: -0.001 is 86.4 seconds
    // ago. The clock is read at each call, so two calls with the same number differ slightly.
    return Timestamp::now().addMicros(qint64(days * 86'400'000'000.0));
}

inline Row memberRow(const QString &id, const QString &name, const Timestamp &created = daysFromNow(-1),
                     const QString &phone = QStringLiteral("0700 000 000"))
{
    return Row{
        {QStringLiteral("id"), id},
        {QStringLiteral("user_id"), kUser},
        {QStringLiteral("uuid"), id + QStringLiteral("-card")},
        {QStringLiteral("name"), name},
        {QStringLiteral("email"), id + QStringLiteral("@mail.test")},
        {QStringLiteral("phone"), phone},
        {QStringLiteral("health_info"), QString()},
        {QStringLiteral("emergency_contact"), QString()},
        {QStringLiteral("status"), QStringLiteral("active")},
        {QStringLiteral("shift"), QStringLiteral("Morning")},
        {QStringLiteral("join_date"), created.toString()},
        {QStringLiteral("expiry_date"), created.addDays(30).toString()},
        {QStringLiteral("created_at"), created.toString()},
        {QStringLiteral("updated_at"), created.toString()},
        {QStringLiteral("is_deleted"), qint64(0)},
        {QStringLiteral("dirty"), qint64(0)},
    };
}

inline Row planRow(const QString &id, const QString &name, double price = 25.0, qint64 duration = 30)
{
    // Ten days back, despite the variable's name. Both stamps share it, so they are equal.
    const QString now = daysFromNow(-10).toString();
    return Row{
        {QStringLiteral("id"), id},
        {QStringLiteral("user_id"), kUser},
        {QStringLiteral("name"), name},
        {QStringLiteral("description"), QVariant()},
        {QStringLiteral("price"), price},
        {QStringLiteral("duration"), duration},
        {QStringLiteral("is_recurring"), qint64(0)},
        {QStringLiteral("is_active"), qint64(1)},
        {QStringLiteral("recommended"), qint64(0)},
        {QStringLiteral("created_at"), now},
        {QStringLiteral("updated_at"), now},
        {QStringLiteral("is_deleted"), qint64(0)},
    };
}

// Built backwards from the end: with daysFromNow(5) the subscription started 25 days ago. The
// status is stored as given and not checked against the end, so an "active" one that is already
// over can be made too.
inline Row membershipRow(const QString &id, const QString &memberId, const QString &planId,
                         const QString &status, const Timestamp &end)
{
    const QString start = end.addDays(-30).toString();
    return Row{
        {QStringLiteral("id"), id},
        {QStringLiteral("user_id"), kUser},
        {QStringLiteral("member_id"), memberId},
        {QStringLiteral("plan_id"), planId},
        {QStringLiteral("start_date"), start},
        {QStringLiteral("end_date"), end.toString()},
        {QStringLiteral("status"), status},
        {QStringLiteral("created_at"), start},
        {QStringLiteral("updated_at"), start},
        {QStringLiteral("is_deleted"), qint64(0)},
    };
}

inline Row attendanceRow(const QString &id, const QString &memberId, const Timestamp &checkIn)
{
    return Row{
        {QStringLiteral("id"), id},
        {QStringLiteral("user_id"), kUser},
        {QStringLiteral("member_id"), memberId},
        {QStringLiteral("check_in"), checkIn.toString()},
        {QStringLiteral("created_at"), checkIn.toString()},
        {QStringLiteral("updated_at"), checkIn.toString()},
        {QStringLiteral("is_deleted"), qint64(0)},
    };
}

// The subscription id is a QVariant so that an invoice can be made without one, by passing
// QVariant().
inline Row invoiceRow(const QString &id, const QString &memberId, const QVariant &membershipId, double amount)
{
    const QString now = daysFromNow(-2).toString();
    return Row{
        {QStringLiteral("id"), id},
        {QStringLiteral("user_id"), kUser},
        {QStringLiteral("member_id"), memberId},
        {QStringLiteral("membership_id"), membershipId},
        {QStringLiteral("amount"), amount},
        {QStringLiteral("status"), QStringLiteral("paid")},
        {QStringLiteral("payment_method"), QStringLiteral("cash")},
        {QStringLiteral("created_at"), now},
        {QStringLiteral("updated_at"), now},
        {QStringLiteral("is_deleted"), qint64(0)},
    };
}

// The creation time is a string here, stored exactly as the test writes it.
inline Row paymentRow(const QString &id, const QString &invoiceId, double amount, const QString &status,
                      const QVariant &provider, const QString &createdAt)
{
    return Row{
        {QStringLiteral("id"), id},
        {QStringLiteral("user_id"), kUser},
        {QStringLiteral("invoice_id"), invoiceId},
        {QStringLiteral("amount"), amount},
        {QStringLiteral("transaction_id"), id + QStringLiteral("-tx")},
        {QStringLiteral("provider"), provider},
        {QStringLiteral("status"), status},
        {QStringLiteral("created_at"), createdAt},
        {QStringLiteral("updated_at"), createdAt},
        {QStringLiteral("is_deleted"), qint64(0)},
    };
}

// QVariant() as the member makes a locker nobody holds.
inline Row lockerRow(const QString &id, const QString &name, const QVariant &memberId,
                     const Timestamp &created = daysFromNow(-3))
{
    return Row{
        {QStringLiteral("id"), id},
        {QStringLiteral("user_id"), kUser},
        {QStringLiteral("name"), name},
        {QStringLiteral("member_id"), memberId},
        {QStringLiteral("created_at"), created.toString()},
        {QStringLiteral("updated_at"), created.toString()},
        {QStringLiteral("is_deleted"), qint64(0)},
        {QStringLiteral("dirty"), qint64(0)},
    };
}

inline Row productRow(const QString &id, const QString &name, double price = 4.5)
{
    const QString now = daysFromNow(-20).toString();
    return Row{
        {QStringLiteral("id"), id},
        {QStringLiteral("user_id"), kUser},
        {QStringLiteral("product_name"), name},
        {QStringLiteral("quantity"), qint64(50)},
        {QStringLiteral("price"), price},
        {QStringLiteral("created_at"), now},
        {QStringLiteral("updated_at"), now},
        {QStringLiteral("is_deleted"), qint64(0)},
    };
}

// The total is stored as given, not worked out from quantity and price, and the product's own
// quantity is not lowered.
inline Row saleRow(const QString &id, const QString &productId, const QString &memberId, qint64 quantity,
                   const QVariant &total, const Timestamp &soldAt)
{
    return Row{
        {QStringLiteral("id"), id},
        {QStringLiteral("user_id"), kUser},
        {QStringLiteral("product_id"), productId},
        {QStringLiteral("member_id"), memberId},
        {QStringLiteral("quantity"), quantity},
        {QStringLiteral("total"), total},
        {QStringLiteral("sold_at"), soldAt.toString()},
        {QStringLiteral("created_at"), soldAt.toString()},
        {QStringLiteral("updated_at"), soldAt.toString()},
        {QStringLiteral("is_deleted"), qint64(0)},
    };
}

} // namespace trelvo::test

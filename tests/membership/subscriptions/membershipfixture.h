/*
 * Gives tests a throwaway database, blocking helpers to fill and query it, and builders for
 * complete rows. The builders return plain Row values with defaults that a test can override, and
 * nothing is stored until such a row goes through an insert. The static helpers of Db take the
 * database as an argument, so they also serve tests that use the application's own instance
 * instead of a Db. Rows carry the same user id that the Db constructor writes to the settings.
 */
#pragma once

// A small real database in a temporary folder for the plans and subscriptions
// tests, with rows placed relative to the present moment.

#include "common/AppError.h"
#include "data/LocalDatabase.h"
#include "data/SqlConnection.h"
#include "data/Timestamp.h"
#include "testsupport.h"

#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace trelvo::test {

inline const QString kUser = QStringLiteral("user-1");

struct Db
{
    // Must stay ahead of db: the constructor needs the folder for the file path, and on
    // destruction the database has to go before its folder is removed.
    QTemporaryDir dir;
    std::unique_ptr<LocalDatabase> db;

    Db() : db(std::make_unique<LocalDatabase>(dir.filePath(QStringLiteral("gym_management.db"))))
    {
        // Written to the shared application settings, so it also stays in force after this Db is
        // gone.
        QSettings().setValue(QStringLiteral("userId"), kUser);
    }

    void insert(const QString &table, const QList<Row> &rows) const { insertInto(*db, table, rows); }
    void insert(const QString &table, const Row &row) const { insert(table, QList<Row>{row}); }
    QVariant scalar(const QString &sql, const QVariantList &args = {}) const
    {
        return scalarOf(*db, sql, args);
    }
    // The default condition "1" is true for each row and so counts the whole table. The table name
    // and condition are pasted into the SQL as they are, and values in them must be quoted by the
    // caller.
    qint64 count(const QString &table, const QString &where = QStringLiteral("1")) const
    {
        return scalar(QStringLiteral("SELECT COUNT(*) FROM ") + table + QStringLiteral(" WHERE ") + where)
            .toLongLong();
    }
    QList<Row> rows(const QString &sql, const QVariantList &args = {}) const
    {
        return await(db->rawQuery(sql, args));
    }

    static void insertInto(LocalDatabase &db, const QString &table, const QList<Row> &rows)
    {
        // Captures copies, so the job does not depend on the caller's arguments. All rows go in
        // within one transaction.
        auto job = [table, rows](SqlConnection &c) {
            for (const Row &row : rows)
                c.insert(table, row);
        };
        // Waits for the transaction, so the rows can be queried as soon as this returns.
        await(db.transaction(std::move(job)));
    }
    static QVariant scalarOf(LocalDatabase &db, const QString &sql, const QVariantList &args = {})
    {
        const QList<Row> rows = await(db.rawQuery(sql, args));
        // Takes the first column of the first row. No row gives an invalid QVariant, which a test
        // cannot tell from 0 after toInt().
        return rows.isEmpty() ? QVariant() : rows.first().values().first();
    }
};

// The AppError message of an awaited task, or "" when it succeeded.
template <typename T> QString errorOf(QCoro::Task<T> task)
{
    // Only AppError is turned into text; any other exception passes on to the caller.
    try {
        await(std::move(task));
    } catch (const AppError &e) {
        return e.message();
    }
    return {};
}

inline QString days(double n)
{
    // A day is 86,400,000,000 microseconds, so 0.5 gives twelve hours ahead and -1 the same time
    // yesterday. The clock is read on each call, so two calls with the same number can differ
    // slightly.
    return Timestamp::now().addMicros(qint64(n * 86'400'000'000.0)).toString();
}

inline Row memberRow(const QString &id, const QString &name, const QString &created = days(0))
{
    // An active member who joined 30 days ago and expires in 30. The id also forms the card code
    // and the mail address, so different ids keep those distinct: "m1" gives "m1-card".
    return Row{
        {QStringLiteral("id"), id},
        {QStringLiteral("user_id"), kUser},
        {QStringLiteral("uuid"), id + QStringLiteral("-card")},
        {QStringLiteral("name"), name},
        {QStringLiteral("email"), id + QStringLiteral("@mail.test")},
        {QStringLiteral("phone"), QStringLiteral("0700000000")},
        {QStringLiteral("health_info"), QString()},
        {QStringLiteral("emergency_contact"), QString()},
        {QStringLiteral("status"), QStringLiteral("active")},
        {QStringLiteral("shift"), QStringLiteral("Morning")},
        {QStringLiteral("join_date"), days(-30)},
        {QStringLiteral("expiry_date"), days(30)},
        {QStringLiteral("created_at"), created},
        {QStringLiteral("updated_at"), created},
        {QStringLiteral("is_deleted"), qint64(0)},
    };
}

inline Row planRow(const QString &id, const QString &name, double price = 25.0, qint64 duration = 30,
                   const QString &created = days(0))
{
    // Active, not recurring and not recommended; features is null, not an empty list. The one
    // creation time also fills updated_at.
    return Row{
        {QStringLiteral("id"), id},
        {QStringLiteral("user_id"), kUser},
        {QStringLiteral("name"), name},
        {QStringLiteral("description"), name + QStringLiteral(" plan")},
        {QStringLiteral("price"), price},
        {QStringLiteral("duration"), duration},
        {QStringLiteral("is_recurring"), qint64(0)},
        {QStringLiteral("is_active"), qint64(1)},
        {QStringLiteral("recommended"), qint64(0)},
        {QStringLiteral("features"), QVariant()},
        {QStringLiteral("created_at"), created},
        {QStringLiteral("updated_at"), created},
        {QStringLiteral("is_deleted"), qint64(0)},
    };
}

// A subscription ending `endDays` from now (a null QVariant: no end date).
inline Row subscriptionRow(const QString &id, const QVariant &memberId, const QString &planId,
                           const QVariant &end, const QString &status = QStringLiteral("active"),
                           const QString &created = days(0))
{
    // The start is fixed at 20 days ago whatever the end is, so an end of days(-100) lies before
    // the start.
    return Row{
        {QStringLiteral("id"), id},
        {QStringLiteral("user_id"), kUser},
        {QStringLiteral("member_id"), memberId},
        {QStringLiteral("plan_id"), planId},
        {QStringLiteral("start_date"), days(-20)},
        {QStringLiteral("end_date"), end},
        {QStringLiteral("status"), status},
        {QStringLiteral("created_at"), created},
        {QStringLiteral("updated_at"), created},
        {QStringLiteral("is_deleted"), qint64(0)},
    };
}

inline Row invoiceRow(const QString &id, const QString &memberId, const QString &membershipId, double amount)
{
    // Paid and dated one day back; member and membership are given only as ids, and no rows are
    // created for them.
    return Row{
        {QStringLiteral("id"), id},
        {QStringLiteral("user_id"), kUser},
        {QStringLiteral("member_id"), memberId},
        {QStringLiteral("membership_id"), membershipId},
        {QStringLiteral("amount"), amount},
        {QStringLiteral("status"), QStringLiteral("paid")},
        {QStringLiteral("created_at"), days(-1)},
        {QStringLiteral("updated_at"), days(-1)},
        {QStringLiteral("dirty"), qint64(0)},
        {QStringLiteral("is_deleted"), qint64(0)},
    };
}

} // namespace trelvo::test

namespace trelvo::test {

// Works on its own copy, so the row passed in stays as it was and calls can be nested to change
// several columns.
inline Row with(Row row, const QString &column, const QVariant &value)
{
    row.set(column, value);
    return row;
}

} // namespace trelvo::test

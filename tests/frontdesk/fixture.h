/*
 * Gives tests a LocalDatabase on a file of its own and builders for member, plan and membership
 * rows. A test makes rows with the builders, adjusts single columns with with(), stores them
 * through TempDatabase::insert and reads results back with scalar(). The builders' times are
 * counted from one fixed moment, never from the clock, so results don't change with the day of the
 * run. insert() and scalar() wait for the database's work to finish, so a read sees the inserts
 * before it.
 */
#pragma once

// A small real database in a temporary folder, and rows to fill it with.

#include "data/LocalDatabase.h"
#include "data/SqlConnection.h"
#include "data/Timestamp.h"
#include "testsupport.h"

#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace trelvo::test {

struct TempDatabase
{
    // Must stay above db: the path is needed to open the database, and the database has to close
    // before the folder is removed.
    QTemporaryDir dir;
    std::unique_ptr<LocalDatabase> db;

    TempDatabase() : db(std::make_unique<LocalDatabase>(dir.filePath(QStringLiteral("gym_management.db")))) {}

    // Runs the rows' inserts in one job on the worker.
    void insert(const QString &table, const QList<Row> &rows)
    {
        // Table and rows are copied into the job, so it doesn't depend on the caller's variables.
        await(db->transaction([table, rows](SqlConnection &c) {
            for (const Row &row : rows)
                c.insert(table, row);
        }));
    }
    void insert(const QString &table, const Row &row) { insert(table, QList<Row>{row}); }

    // Gives the first column of the first row. No row gives an invalid QVariant, which isNull()
    // can't tell from a stored NULL.
    QVariant scalar(const QString &sql, const QVariantList &args = {})
    {
        const QList<Row> rows = await(db->rawQuery(sql, args));
        return rows.isEmpty() ? QVariant() : rows.first().values().first();
    }
};

// A fixed moment, so rows can be placed exactly relative to it.
inline Timestamp at(int dayOffset, int secondOffset = 0)
{
    Timestamp base = Timestamp::fromFields({2025, 3, 10, 12, 0, 0, 0});
    // Widened before multiplying, since an int would overflow from 2148 seconds on. at(-30) is 8
    // February 2025, 12:00.
    return base.addDays(dayOffset).addMicros(qint64(secondOffset) * 1'000'000);
}

inline Row memberRow(const QString &id, const QString &name, const QVariant &uuid = QVariant(),
                     const QString &status = QStringLiteral("active"), const Timestamp &created = at(0))
{
    return Row{
        {QStringLiteral("id"), id},
        {QStringLiteral("user_id"), QStringLiteral("u1")},
        {QStringLiteral("uuid"), uuid},
        {QStringLiteral("name"), name},
        {QStringLiteral("email"), name.toLower().remove(QLatin1Char(' ')) + QStringLiteral("@mail.test")},
        {QStringLiteral("phone"), QStringLiteral("0700000000")},
        {QStringLiteral("health_info"), QString()},
        {QStringLiteral("emergency_contact"), QString()},
        {QStringLiteral("status"), status},
        {QStringLiteral("join_date"), at(-30).toString()},
        {QStringLiteral("expiry_date"), at(30).toString()},
        {QStringLiteral("created_at"), created.toString()},
        {QStringLiteral("updated_at"), created.toString()},
        {QStringLiteral("is_deleted"), qint64(0)},
    };
}

inline Row planRow(const QString &id, const QString &name, const Timestamp &created = at(0))
{
    return Row{
        {QStringLiteral("id"), id},
        {QStringLiteral("name"), name},
        {QStringLiteral("description"), name + QStringLiteral(" plan")},
        {QStringLiteral("price"), 25.0},
        {QStringLiteral("duration"), qint64(30)},
        {QStringLiteral("created_at"), created.toString()},
        {QStringLiteral("updated_at"), created.toString()},
    };
}

// A null start becomes at(-10), 28 February 2025, so a NULL start needs with(); a null end is
// stored as NULL.
inline Row membershipRow(const QString &id, const QString &memberId, const QString &planId,
                         const QVariant &endDate, const QString &status = QStringLiteral("active"),
                         const QVariant &startDate = QVariant(), const Timestamp &created = at(0))
{
    return Row{
        {QStringLiteral("id"), id},
        {QStringLiteral("member_id"), memberId},
        {QStringLiteral("plan_id"), planId},
        {QStringLiteral("start_date"), startDate.isNull() ? QVariant(at(-10).toString()) : startDate},
        {QStringLiteral("end_date"), endDate},
        {QStringLiteral("status"), status},
        {QStringLiteral("created_at"), created.toString()},
        {QStringLiteral("updated_at"), created.toString()},
        {QStringLiteral("is_deleted"), qint64(0)},
    };
}

// Works on its own copy, so the row passed in stays unchanged and calls can be nested.
inline Row with(Row row, const QString &column, const QVariant &value)
{
    row.set(column, value);
    return row;
}

} // namespace trelvo::test

/*
 * Builds a temporary database and the rows to fill it. The row functions each return a Put, a
 * table name with its row; a test gathers these into Puts and hands them to ReportsDb::put(),
 * which inserts them in one transaction. Times are made by local() in the program's own text form
 * and are meant to be read against reportNow(). Amounts and times are taken as QVariant, so a test
 * can also store text, null or an unreadable date.
 */
#pragma once

// Small real databases for the dashboard and attendance tests: rows written
// as the program stores them, at moments around a fixed "now".

#include "data/LocalDatabase.h"
#include "data/SqlConnection.h"
#include "data/Timestamp.h"
#include "testsupport.h"

#include <QTemporaryDir>

#include <memory>

namespace trelvo::test {

// Every row of a fixture, with its table.
struct Put
{
    QString table;
    Row row;
};
using Puts = QList<Put>;

// A database file in a folder of its own. The folder is declared first, so it is created before
// the database opens its file and removed only after the database is destroyed.
struct ReportsDb
{
    QTemporaryDir dir;
    std::unique_ptr<LocalDatabase> db;

    ReportsDb() : db(std::make_unique<LocalDatabase>(dir.filePath(QStringLiteral("gym_management.db")))) {}
    // Returns once the rows are committed. It goes round the tracked writes, so nobody is told of
    // the change.
    void put(const Puts &rows)
    {
        auto job = [rows](SqlConnection &c) {
            for (const Put &p : rows)
                c.insert(p.table, p.row);
        };
        await(db->transaction(std::move(job)));
    }

    // The first column of the first row, or an invalid QVariant when the query returns no rows.
    QVariant scalar(const QString &sql)
    {
        const QList<Row> rows = await(db->rawQuery(sql));
        return rows.isEmpty() ? QVariant() : rows.first().values().first();
    }
};

// 15 March 2026, 12:00 local time: February is last month.
inline Timestamp reportNow()
{
    return Timestamp::fromFields({2026, 3, 15, 12, 0, 0, 0});
}

// A local wall-clock time as the program writes it.
inline QString local(int year, int month, int day, int hour = 12, int minute = 0, int second = 0,
                     int micro = 0)
{
    // The fields run from year to microsecond; with the defaults, local(2026, 3, 2) is noon on 2
    // March.
    return Timestamp::fromFields({year, month, day, hour, minute, second, micro}).toString();
}

// By default a live, active member from June 2025, before both months that reportNow() compares.
inline Put member(const QString &id, const QString &name, const QVariant &created = local(2025, 6, 1),
                  const QString &status = QStringLiteral("active"), int deleted = 0)
{
    return {QStringLiteral("members"), Row{{"id", id},
                                           {"name", name},
                                           {"status", status},
                                           {"created_at", created},
                                           {"is_deleted", deleted}}};
}

inline Put payment(const QString &id, const QVariant &amount, const QVariant &created, int deleted = 0)
{
    return {QStringLiteral("payments"), Row{{"id", id},
                                            {"amount", amount},
                                            {"status", "completed"},
                                            {"created_at", created},
                                            {"is_deleted", deleted}}};
}

// The sale and creation times are the same, so a test can't tell which of them a figure is based
// on.
inline Put sale(const QString &id, const QVariant &total, const QVariant &soldAt)
{
    return {QStringLiteral("product_sales"), Row{{"id", id},
                                                 {"product_id", "p1"},
                                                 {"member_id", "m1"},
                                                 {"quantity", 1},
                                                 {"total", total},
                                                 {"sold_at", soldAt},
                                                 {"created_at", soldAt},
                                                 {"is_deleted", 0}}};
}

inline Put subscription(const QString &id, const QVariant &created)
{
    return {QStringLiteral("memberships"), Row{{"id", id},
                                               {"member_id", "m1"},
                                               {"status", "active"},
                                               {"created_at", created},
                                               {"is_deleted", 0}}};
}

inline Put checkIn(const QString &id, const QString &memberId, const QVariant &when, int deleted = 0)
{
    return {QStringLiteral("attendance"), Row{{"id", id},
                                              {"member_id", memberId},
                                              {"check_in", when},
                                              {"created_at", when},
                                              {"is_deleted", deleted}}};
}

} // namespace trelvo::test

// Lets a test table have a column of Puts. The macro has to stand outside the namespace, hence the
// full name.
Q_DECLARE_METATYPE(trelvo::test::Puts)

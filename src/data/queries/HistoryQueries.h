#pragma once

#include "data/LocalDatabase.h"
#include "data/Timestamp.h"
#include "data/queries/PagedQuery.h"
#include "data/records/Attendance.h"
#include "data/records/Payment.h"

#include <optional>

namespace trelvo {

// Which check-ins the attendance page lists.
struct AttendanceFilter
{
    std::optional<QString> memberId;
    std::optional<Timestamp> from; // check_in >= from
    std::optional<Timestamp> to;   // check_in <= to
    // check_in < before: the end of a range of whole days, so every fraction
    // of the last second is in.
    std::optional<Timestamp> before;
};

// The condition of the filter on `attendance` (bare column names, starting
// with the literal "is_deleted = 0" the live-row indexes need) and its
// arguments, one per "?", in order.
std::pair<QString, QVariantList> attendanceCondition(const AttendanceFilter &filter);

// The state of the attendance page.
struct AttendancePage
{
    QList<Attendance> items;
    qint64 totalCount = 0;
    int page = 1; // counted from 1
    int pageSize = int(queries::kPageSize);
    AttendanceFilter filter;
};

// Reads of `attendance`.
class AttendanceQueries
{
public:
    explicit AttendanceQueries(LocalDatabase &db = LocalDatabase::instance()) : m_db(&db) {}

    // Page `page` (from 1) of `pageSize` rows, newest check-in first.
    QCoro::Task<QList<Attendance>> page(AttendanceFilter filter, int page,
                                        int pageSize = int(queries::kPageSize)) const;
    QCoro::Task<qint64> count(AttendanceFilter filter) const;
    // The same count on the worker's connection. Without a filter the count
    // is kept with the connection and moved on by the rows written since
    // (recounted only when a counted row may have changed), so paging a log
    // of millions does not count them all again.
    static qint64 count(SqlConnection &connection, const AttendanceFilter &filter);
    // A member's check-ins, newest first.
    QCoro::Task<QList<Attendance>> ofMember(QString memberId) const;

    // A page as page() reads it, each check-in with its member's name and
    // photo read along: rows of id, member_id, check_in (as stored),
    // member_name and photo_path (both NULL when the member is deleted or
    // absent). A row whose check_in cannot be read is listed all the same.
    QCoro::Task<QList<Row>> namedPage(AttendanceFilter filter, int page, int pageSize) const;
    // The same read on the worker's connection, by offset.
    static QList<Row> namedPage(SqlConnection &connection, const AttendanceFilter &filter, qint64 limit,
                                qint64 offset);
    static QString namedPageSql(const QString &condition);

private:
    LocalDatabase *m_db;
};

// Reads of `payments`.
class PaymentQueries
{
public:
    explicit PaymentQueries(LocalDatabase &db = LocalDatabase::instance()) : m_db(&db) {}

    // Up to 1000 payments, newest first.
    QCoro::Task<QList<Payment>> all() const;
    // The payments of the member's invoices, newest first.
    QCoro::Task<QList<Payment>> ofMember(QString memberId) const;

    static QString ofMemberSql();

private:
    LocalDatabase *m_db;
};

// The shop's sale history. Rows stay column maps with the keys created_at,
// amount, description (the quantity as text), member_name and walk_in (1 for
// a sale without a member, whose member_name is NULL); a sale whose product
// row, or whose member's row, is missing is not listed.
class SaleQueries
{
public:
    explicit SaleQueries(LocalDatabase &db = LocalDatabase::instance()) : m_db(&db) {}

    QCoro::Task<QList<Row>> all() const;
    QCoro::Task<QList<Row>> ofProduct(QString productId) const;

    static QString historySql(bool oneProduct);

private:
    LocalDatabase *m_db;
};

} // namespace trelvo

/*
 * Reads a member's check-ins or payments, or a product's sales, and turns them into maps for QML.
 * Each of the three dialog calls starts a coroutine that awaits its reader, converts the records
 * with the matching static row function and wraps them with answer(), or turns a caught exception
 * into failure(). Check-ins and payments pass through one hash each, keyed by member id, while
 * sales go straight to the query.
 */
#include "reports/history/HistoryStore.h"

#include "app/AppStateContainer.h"
#include "common/AppError.h"
#include "data/Timestamp.h"
#include "data/queries/HistoryQueries.h"
#include "settings/Formatting.h"

namespace trelvo {

namespace {

// Date and time texts, in the time's own zone.
void addWhen(QVariantMap &map, const Timestamp &when)
{
    const QDateTime dateTime = when.toDateTime();
    map.insert(QStringLiteral("date_text"), formatDateMedium(dateTime));
    map.insert(QStringLiteral("time_text"), formatTimeShort(dateTime));
}

// The same for a stored text; an unreadable one is shown as stored.
void addWhen(QVariantMap &map, const QString &stored)
{
    if (const std::optional<Timestamp> when = Timestamp::parse(stored)) {
        addWhen(map, *when);
    } else {
        map.insert(QStringLiteral("date_text"), stored);
        // Set even though there is nothing to show, so a row has both keys whichever branch ran.
        map.insert(QStringLiteral("time_text"), QString());
    }
}

// Text is trimmed and parsed with '.' as the decimal point and no grouping: " 12.5 " gives 12.5,
// while "1,200" fails to parse and gives 0. Null gives 0 as well.
double amountOf(const QVariant &value)
{
    if (value.isNull())
        return 0;
    bool ok = false;
    const double amount =
        value.typeId() == QMetaType::QString ? value.toString().trimmed().toDouble(&ok) : value.toDouble(&ok);
    return ok ? amount : 0;
}

// An empty list is still a success, with empty rows; only failure() carries an error text.
template <typename T> QVariant answer(const QList<T> &items, QVariantMap (*toMap)(const T &))
{
    QVariantList rows;
    rows.reserve(items.size());
    for (const T &item : items)
        rows.append(toMap(item));
    return QVariantMap{{QStringLiteral("success"), true}, {QStringLiteral("rows"), rows}};
}

QVariant failure(const QString &error)
{
    return QVariantMap{{QStringLiteral("success"), false}, {QStringLiteral("error"), error}};
}

} // namespace

HistoryStore::HistoryStore(QObject *parent) : HistoryStore(LocalDatabase::instance(), parent) {}

HistoryStore::HistoryStore(LocalDatabase &db, QObject *parent) : QObject(parent), m_db(&db) {}

HistoryStore *HistoryStore::create(QQmlEngine *, QJSEngine *)
{
    auto *store = AppStateContainer::instance().holder<HistoryStore>();
    // The container owns the store. Without this the QML engine could take ownership of the
    // returned object and delete it.
    QJSEngine::setObjectOwnership(store, QJSEngine::CppOwnership);
    return store;
}

// The id is taken by value because it is used again after the await, when a caller's reference
// could already be dangling.
QCoro::Task<QList<Attendance>> HistoryStore::attendanceOf(QString memberId)
{
    // Tests for the key, not for content, so a member with no check-ins is held as an empty list
    // and not read again.
    if (const auto held = m_attendance.constFind(memberId); held != m_attendance.cend())
        co_return *held;
    auto read = AttendanceQueries(*m_db).ofMember(memberId);
    const QList<Attendance> rows = co_await std::move(read);
    m_attendance.insert(memberId, rows);
    co_return rows;
}

QCoro::Task<QList<Payment>> HistoryStore::paymentsOf(QString memberId)
{
    if (const auto held = m_payments.constFind(memberId); held != m_payments.cend())
        co_return *held;
    auto read = PaymentQueries(*m_db).ofMember(memberId);
    const QList<Payment> rows = co_await std::move(read);
    // An exception from the await leaves before this line, so only a finished read is held.
    m_payments.insert(memberId, rows);
    co_return rows;
}

QCoro::Task<QList<Row>> HistoryStore::salesOf(QString productId)
{
    // No co_await here: this is a plain function that passes on the query's own task.
    return SaleQueries(*m_db).ofProduct(std::move(productId));
}

QVariantMap HistoryStore::attendanceRow(const Attendance &a)
{
    QVariantMap map{{QStringLiteral("id"), a.id}};
    addWhen(map, a.check_in);
    return map;
}

QVariantMap HistoryStore::paymentRow(const Payment &p)
{
    QVariantMap map{
        {QStringLiteral("id"), p.id},
        {QStringLiteral("amount"), p.amount},
        {QStringLiteral("status"), p.status},
        {QStringLiteral("status_key"), p.status.toLower()},
        {QStringLiteral("provider"), p.provider.value_or(QString())},
    };
    addWhen(map, p.created_at);
    return map;
}

// A null name or description becomes "". Only a walk_in of exactly 1 counts as true, so null and 0
// both give false. The time is passed as text, which picks the addWhen() that falls back to the
// stored value.
QVariantMap HistoryStore::saleRow(const Row &row)
{
    QVariantMap map{
        {QStringLiteral("member_name"), row.value(u"member_name").toString()},
        {QStringLiteral("walk_in"), row.value(u"walk_in").toLongLong() == 1},
        {QStringLiteral("amount"), amountOf(row.value(u"amount"))},
        {QStringLiteral("description"), row.value(u"description").toString()},
    };
    addWhen(map, row.value(u"created_at").toString());
    return map;
}

QCoro::QmlTask HistoryStore::memberAttendance(const QString &memberId)
{
    // The lambda captures nothing and gets the store and id as parameters. Parameters are copied
    // into the coroutine's frame, while captures would die with the temporary lambda at the end of
    // this statement, before a suspended read resumes.
    return [](HistoryStore *self, QString id) -> QCoro::Task<QVariant> {
        QList<Attendance> rows;
        QString error;
        bool ok = false;
        try {
            auto read = self->attendanceOf(std::move(id));
            rows = co_await std::move(read);
            ok = true;
        } catch (const std::exception &e) {
            error = errorText(e);
        }
        co_return ok ? answer<Attendance>(rows, &attendanceRow) : failure(error);
    }(this, memberId);
}

QCoro::QmlTask HistoryStore::memberPayments(const QString &memberId)
{
    return [](HistoryStore *self, QString id) -> QCoro::Task<QVariant> {
        QList<Payment> rows;
        QString error;
        bool ok = false;
        try {
            auto read = self->paymentsOf(std::move(id));
            rows = co_await std::move(read);
            // Set last, so an exception at any earlier step leaves it false and the dialog gets
            // the error text.
            ok = true;
        } catch (const std::exception &e) {
            error = errorText(e);
        }
        co_return ok ? answer<Payment>(rows, &paymentRow) : failure(error);
    }(this, memberId);
}

QCoro::QmlTask HistoryStore::productSales(const QString &productId)
{
    return [](HistoryStore *self, QString id) -> QCoro::Task<QVariant> {
        QList<Row> rows;
        QString error;
        bool ok = false;
        try {
            auto read = self->salesOf(std::move(id));
            rows = co_await std::move(read);
            ok = true;
        } catch (const std::exception &e) {
            error = errorText(e);
        }
        co_return ok ? answer<Row>(rows, &saleRow) : failure(error);
    }(this, productId);
}

} // namespace trelvo

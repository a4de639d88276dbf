#pragma once

#include "data/LocalDatabase.h"
#include "data/Row.h"
#include "data/records/Attendance.h"
#include "data/records/Payment.h"

#include <QCoro/QCoroQmlTask>
#include <QHash>
#include <QObject>
#include <QQmlEngine>
#include <QVariantList>

namespace trelvo {

// What the history dialogs list. A member's check-ins and payments are read
// the first time one of that member's dialogs opens in a run and then served
// from memory; a product's sales are read every time.
class HistoryStore : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    // The program's instance lives in AppStateContainer, on the process-wide database.
    explicit HistoryStore(QObject *parent);
    HistoryStore(LocalDatabase &db, QObject *parent = nullptr);
    static HistoryStore *create(QQmlEngine *, QJSEngine *);

    // Newest first. A failed read is not kept, so the next opening reads again.
    QCoro::Task<QList<Attendance>> attendanceOf(QString memberId);
    QCoro::Task<QList<Payment>> paymentsOf(QString memberId);
    // Sale-history rows: created_at, amount, description, member_name, walk_in.
    QCoro::Task<QList<Row>> salesOf(QString productId);

    // For the dialogs: each resolves to {success, rows} or {success: false, error}.
    // Attendance rows: date_text ("yMMMd"), time_text ("jm").
    Q_INVOKABLE QCoro::QmlTask memberAttendance(const QString &memberId);
    // Payment rows: amount, status, status_key (lower case), provider ("" for
    // none), date_text, time_text.
    Q_INVOKABLE QCoro::QmlTask memberPayments(const QString &memberId);
    // Sale rows: member_name ("" for a walk-in), walk_in, amount (a number;
    // text that is not one gives 0), description, date_text, time_text.
    Q_INVOKABLE QCoro::QmlTask productSales(const QString &productId);

    static QVariantMap attendanceRow(const Attendance &a);
    static QVariantMap paymentRow(const Payment &p);
    static QVariantMap saleRow(const Row &row);

private:
    LocalDatabase *m_db;
    QHash<QString, QList<Attendance>> m_attendance;
    QHash<QString, QList<Payment>> m_payments;
};

} // namespace trelvo

#pragma once

#include "reports/dashboard/DashboardSummary.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QQmlEngine>
#include <QVariantMap>

namespace trelvo {

// The dashboard's summary, held for the whole run: computed the first time
// the dashboard is shown, then again after every committed local write and
// every download that touched a table it reads (quietly: the figures stay on
// screen meanwhile), and on refresh. Amounts and texts are formatted by the
// screen, so a new currency or language shows at once without computing
// again.
//
// `summary` for QML: members, activeMembers, checkInsToday, revenue,
// productSales, expiringThisWeek, year; the growths memberGrowth,
// subscriptionGrowth, revenueGrowth, productSalesGrowth, checkInGrowth;
// revenueByMonth, productSalesByMonth, membersByMonth (12 numbers each),
// checkInsByDay (7) and days (their dates, oldest first); recent (maps of id,
// member_id, name ("" when the member is deleted or absent), photo_path,
// check_in (a date, invalid when unreadable), check_in_text).
class DashboardState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(bool hasError READ hasError NOTIFY changed)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
    Q_PROPERTY(bool loaded READ loaded NOTIFY changed)
    Q_PROPERTY(QVariantMap summary READ summaryMap NOTIFY changed)

public:
    explicit DashboardState(QObject *parent);
    DashboardState(LocalDatabase &db, QObject *parent = nullptr);
    static DashboardState *create(QQmlEngine *, QJSEngine *);

    bool loading() const { return m_value == Value::Loading; }
    bool hasError() const { return m_value == Value::Failed; }
    QString errorText() const { return m_error; }
    bool loaded() const { return m_value == Value::Loaded; }
    const DashboardSummary &summary() const { return m_summary; }
    QVariantMap summaryMap() const { return m_map; }

    // Computes when nothing was computed yet.
    Q_INVOKABLE void ensureLoaded();
    Q_INVOKABLE void refresh();
    // As of `now`; the answer of an older computation is dropped.
    QCoro::Task<void> refreshAsync(Timestamp now = Timestamp::now());
    // Rows of these tables changed (a local write, a download, a restore).
    // A summary computed before is read again once the event loop is back,
    // so a burst of changes costs one read; a change during a read is
    // followed by one more read after it, never a second read beside it.
    void tablesChanged(const QStringList &tables);

    static QVariantMap toMap(const DashboardSummary &summary);

signals:
    void changed();

private:
    enum class Value
    {
        None,
        Loading,
        Failed,
        Loaded
    };

    // `quiet`: the shown figures stay until the new ones are there.
    QCoro::Task<void> compute(Timestamp now, bool quiet);
    void reread();

    DashboardQueries m_queries;
    Value m_value = Value::None;
    DashboardSummary m_summary;
    QVariantMap m_map;
    QString m_error;
    quint64 m_generation = 0;
    int m_computing = 0; // computations under way, answered or dropped
    bool m_rereadQueued = false;
    bool m_readAgain = false; // a change came while a computation ran
};

} // namespace trelvo

#pragma once

#include "data/LocalDatabase.h"
#include "data/queries/HistoryQueries.h"
#include "ui/MapListModel.h"

#include <QCoro/QCoroQmlTask>
#include <QDate>
#include <QObject>
#include <QQmlEngine>
#include <QUrl>

namespace trelvo {

// The attendance log, held for the whole run: one page of check-ins, newest
// first, with its total, filtered by member and by a range of whole days.
// Every operation shows loading, then the page or the error; an answer
// overtaken by a newer operation is dropped. Starts at page 1 of 100 rows
// with no filter.
//
// Rows (model): id, member_id, member_name ("" when the member is deleted or
// absent), known, initial (the name's first character in upper case, "?"
// for none), photo_path, date_text ("yMMMd"), time_text ("jm").
class AttendanceLogState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(trelvo::MapListModel *model READ model CONSTANT)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(bool hasError READ hasError NOTIFY changed)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
    Q_PROPERTY(bool loaded READ loaded NOTIFY changed)
    Q_PROPERTY(int page READ page NOTIFY changed)
    Q_PROPERTY(int pageSize READ pageSize NOTIFY changed)
    Q_PROPERTY(int totalCount READ totalCount NOTIFY changed)
    Q_PROPERTY(int pageCount READ pageCount NOTIFY changed)
    Q_PROPERTY(QString memberId READ memberId NOTIFY changed)
    Q_PROPERTY(bool exporting READ exporting NOTIFY exportChanged)
    Q_PROPERTY(double exportProgress READ exportProgress NOTIFY exportChanged)

public:
    static constexpr int kDefaultPageSize = 100;

    explicit AttendanceLogState(QObject *parent);
    AttendanceLogState(LocalDatabase &db, QObject *parent = nullptr);
    static AttendanceLogState *create(QQmlEngine *, QJSEngine *);

    MapListModel *model() const { return m_model; }
    bool loading() const { return m_value == Value::Loading; }
    bool hasError() const { return m_value == Value::Failed; }
    QString errorText() const { return m_error; }
    bool loaded() const { return m_value == Value::Loaded; }
    int page() const { return m_page; }
    int pageSize() const { return m_pageSize; }
    int totalCount() const { return int(m_total); }
    // At least 1, so "Page 1 of 1" even with nothing listed.
    int pageCount() const;
    QString memberId() const { return m_filter.memberId.value_or(QString()); }
    const AttendanceFilter &filter() const { return m_filter; }
    bool exporting() const { return m_exporting; }
    double exportProgress() const;

    // The first page when nothing was loaded yet.
    Q_INVOKABLE void ensureLoaded();
    // Counts the whole log on the database worker and drops the answer:
    // the worker keeps the count and brings it up to date from its writes
    // (queries::liveRowCount), so the section's first visit does not wait
    // for a cold count of every check-in. Nothing shown changes; a failure
    // is left to the first visit, which counts again.
    Q_INVOKABLE void readCountAhead();
    QCoro::Task<void> readCountAheadAsync();
    // Page n (kept within 1 … the last page) with the current size and filters.
    Q_INVOKABLE void goToPage(int page);
    // Page 1 with `size` rows a page.
    Q_INVOKABLE void setPageSize(int size);
    // Page 1 with the filters: a member id ("" for any) and the first and
    // last day of a range (each a date, or null/undefined for none). The
    // range covers whole local days: from the first day's 00:00 up to, not
    // including, 00:00 after the last; given the wrong way round, the days
    // are swapped.
    Q_INVOKABLE void applyFilters(const QString &memberId, const QVariant &firstDay, const QVariant &lastDay);
    // Page 1 of 100 rows, no filters.
    Q_INVOKABLE void reset();
    // The shown page read again with its filters (rows came from elsewhere);
    // nothing when no page has been read yet.
    void reloadShown();

    // Writes every row of the current filters to a CSV file. Resolves to
    // {success, path, rows} or {success: false, error}.
    Q_INVOKABLE QCoro::QmlTask exportCsv(const QUrl &file, const QStringList &headers,
                                         const QString &unknownMember);
    Q_INVOKABLE QString suggestedExportName() const;
    Q_INVOKABLE QUrl documentsFolder() const;

    QCoro::Task<void> load(AttendanceFilter filter, int page, int pageSize);
    QCoro::Task<QVariant> exportTo(QString path, QStringList headers, QString unknownMember);

    static AttendanceFilter filterFor(const QString &memberId, const QVariant &firstDay,
                                      const QVariant &lastDay);
    static QVariantMap toMap(const Row &row);

signals:
    void changed();
    void exportChanged();

private:
    enum class Value
    {
        None,
        Loading,
        Failed,
        Loaded
    };

    LocalDatabase *m_db;
    MapListModel *m_model;
    Value m_value = Value::None;
    QString m_error;
    AttendanceFilter m_filter;
    int m_page = 1;
    int m_pageSize = kDefaultPageSize;
    qint64 m_total = 0;
    quint64 m_generation = 0;
    bool m_exporting = false;
    qint64 m_exportTotal = 0;
    qint64 m_exportWritten = 0;
};

} // namespace trelvo

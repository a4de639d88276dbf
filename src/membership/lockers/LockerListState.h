#pragma once

#include "data/queries/PagedQuery.h"
#include "data/records/Locker.h"
#include "membership/lockers/LockerRepository.h"
#include "ui/MapListModel.h"
#include "ui/PagedListCore.h"

#include <QCoro/QCoroQmlTask>
#include <QObject>
#include <QQmlEngine>

namespace trelvo {

// The lockers the lockers screen shows, held for the whole run; loading,
// paging, search and discard as for the members. Every successful write
// rebuilds the list from scratch (first page, no search).
class LockerListState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    // Loaded lockers as maps: id, name, member_id ("" for a free locker),
    // member_name ("" when unknown), occupied.
    Q_PROPERTY(QVariantList lockers READ lockers NOTIFY changed)
    Q_PROPERTY(trelvo::MapListModel *model READ model CONSTANT)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(bool hasError READ hasError NOTIFY changed)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
    Q_PROPERTY(bool loaded READ loaded NOTIFY changed)
    Q_PROPERTY(int totalCount READ totalCount NOTIFY changed)
    Q_PROPERTY(int pagesLoaded READ pagesLoaded NOTIFY changed)
    Q_PROPERTY(int pageSize READ pageSize CONSTANT)
    Q_PROPERTY(QString searchText READ searchText NOTIFY changed)
    Q_PROPERTY(bool loadingMore READ loadingMore NOTIFY changed)

public:
    explicit LockerListState(QObject *parent);
    LockerListState(LocalDatabase &db, QObject *parent = nullptr);
    static LockerListState *create(QQmlEngine *, QJSEngine *);

    using Value = PagedListCore<Locker>::Value;
    Value value() const { return m_core.value(); }
    const std::optional<queries::PagedResult<Locker>> &snapshot() const { return m_core.snapshot(); }

    QVariantList lockers() const { return m_model->rows(); }
    MapListModel *model() const { return m_model; }
    bool loading() const { return value() == Value::Loading; }
    bool hasError() const { return value() == Value::Failed; }
    QString errorText() const { return m_core.error(); }
    bool loaded() const { return value() == Value::Loaded; }
    int totalCount() const { return snapshot() ? int(snapshot()->totalCount) : 0; }
    int pagesLoaded() const { return snapshot() ? snapshot()->page : 0; }
    int pageSize() const { return int(queries::kPageSize); }
    QString searchText() const { return snapshot() ? snapshot()->searchText : QString(); }
    bool loadingMore() const { return snapshot() && snapshot()->loadingMore; }

    QCoro::Task<void> build();
    QCoro::Task<void> searchAsync(QString text);
    QCoro::Task<void> loadMoreAsync();
    // The repository's write, then a rebuild when it succeeded; errors are rethrown.
    QCoro::Task<void> addLockerAsync(Locker locker);
    QCoro::Task<void> updateLockerAsync(Locker locker);
    QCoro::Task<void> deleteLockerAsync(QString lockerId);

    Q_INVOKABLE void ensureLoaded();
    Q_INVOKABLE void search(const QString &text);
    Q_INVOKABLE void loadMore();
    Q_INVOKABLE void discard();

    // A new locker named `name` (trimmed; nothing happens for a blank name:
    // resolves to {success: false, error: ""}). Resolves to {success, error}.
    Q_INVOKABLE QCoro::QmlTask addLocker(const QString &name);
    // Hands the loaded locker to the member / frees it; started, not awaited
    // by the screen. Each resolves to {success, error}.
    Q_INVOKABLE QCoro::QmlTask assignLocker(const QString &lockerId, const QString &memberId);
    Q_INVOKABLE QCoro::QmlTask unassignLocker(const QString &lockerId);
    Q_INVOKABLE QCoro::QmlTask deleteLocker(const QString &lockerId);

    static QVariantMap toMap(const Locker &locker);

    LockerRepository &repository() { return m_repository; }

signals:
    void changed();

private:
    QCoro::QmlTask run(QCoro::Task<void> task);
    std::optional<Locker> loadedLocker(const QString &lockerId) const;

    LockerRepository m_repository;
    MapListModel *m_model;
    PagedListCore<Locker> m_core;
};

} // namespace trelvo

#pragma once

#include "data/records/StaffMember.h"
#include "facility/staff/StaffRepository.h"

#include <QCoro/QCoroQmlTask>
#include <QObject>
#include <QQmlEngine>
#include <QVariantList>

#include <optional>

namespace trelvo {

// The staff the staff screen shows, held for the whole run so the section
// comes back with the same list and search. Not paged: one read returns every
// matching row.
//
// The value is one of: none (not built yet), loading, failed (errorText) or
// loaded (staff, searchText). Answers of reads overtaken by a newer one are
// dropped. Every write reloads with the search text in effect.
class StaffListState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    // Loaded staff as maps: id, name, role, shift, salary, salary_text
    // ("500.0"), phone ("" for none), photo_path ("" for none).
    Q_PROPERTY(QVariantList staff READ staff NOTIFY changed)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(bool hasError READ hasError NOTIFY changed)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
    Q_PROPERTY(bool loaded READ loaded NOTIFY changed)
    Q_PROPERTY(QString searchText READ searchText NOTIFY changed)
    // The stored shift values, in the order the form offers them.
    Q_PROPERTY(QStringList shifts READ shifts CONSTANT)

public:
    // The program's instance lives in AppStateContainer, on the process-wide database.
    explicit StaffListState(QObject *parent);
    StaffListState(LocalDatabase &db, QObject *parent = nullptr);
    static StaffListState *create(QQmlEngine *, QJSEngine *);

    enum class Value
    {
        None,
        Loading,
        Failed,
        Loaded
    };
    Value value() const { return m_value; }
    const QList<StaffMember> &staffList() const { return m_staff; }

    QVariantList staff() const { return m_maps; }
    bool loading() const { return m_value == Value::Loading; }
    bool hasError() const { return m_value == Value::Failed; }
    QString errorText() const { return m_error; }
    bool loaded() const { return m_value == Value::Loaded; }
    QString searchText() const { return m_searchText; }
    QStringList shifts() const;

    // Awaitable from C++. The writes rethrow the repository's error and then
    // leave the list as it was; after a write that succeeded they reload.
    QCoro::Task<void> build();
    QCoro::Task<void> searchAsync(QString text);
    QCoro::Task<void> reloadAsync();
    QCoro::Task<void> addStaffAsync(StaffMember staff);
    QCoro::Task<void> editStaffAsync(StaffMember staff);
    QCoro::Task<void> deleteStaffAsync(QString staffId);
    QCoro::Task<QVariant> saveStaffAsync(QVariantMap fields, QString staffId);

    Q_INVOKABLE void ensureLoaded();
    Q_INVOKABLE void search(const QString &text);
    // Reads again with the search text in effect (the "Refresh" button).
    Q_INVOKABLE void reload();
    // The form's save. `fields`: name, role, shift, salary, phone, photo_path
    // as the form holds them. An empty `staffId` adds, otherwise the loaded
    // staff member with that id is edited. Resolves to {success, error}.
    Q_INVOKABLE QCoro::QmlTask saveStaff(const QVariantMap &fields, const QString &staffId = {});
    // Resolves to {success, error}.
    Q_INVOKABLE QCoro::QmlTask deleteStaff(const QString &staffId);

    static QVariantMap toMap(const StaffMember &staff);

    StaffRepository &repository() { return m_repository; }

signals:
    void changed();

private:
    QCoro::Task<void> load(QString text);
    std::optional<StaffMember> loadedStaff(const QString &staffId) const;

    StaffRepository m_repository;
    Value m_value = Value::None;
    QList<StaffMember> m_staff;
    QVariantList m_maps;
    QString m_searchText;
    QString m_error;
    // Bumped by every load; older answers are dropped.
    quint64 m_generation = 0;
};

} // namespace trelvo

#pragma once

#include "data/records/Equipment.h"
#include "facility/equipment/EquipmentRepository.h"
#include "facility/equipment/EquipmentRules.h"
#include "ui/PagedListState.h"

#include <QCoro/QCoroQmlTask>
#include <QQmlEngine>

#include <functional>

namespace trelvo {

// The equipment the equipment screen shows, held for the whole run: pages of
// 100 in purchase order (newest first), search over name and description,
// discard. Every write rebuilds the list from scratch (first page, no
// search), whether it worked or not; a failed one is also announced through
// writeFailed and rethrown, so no write fails unseen after its dialog closed.
//
// items: maps with id, name, description ("" for none), status (as stored),
// status_color, quantity, quantity_maintenance, quantity_broken,
// quantity_retired, working, last_maintenance and purchase_date (the date
// part, "" for none).
// moc sees the QObject base itself: behind the template its properties are
// hidden from the QML tooling (which needs the namespace spelled out). The
// meta object is PagedListState's either way.
#ifdef Q_MOC_RUN
class EquipmentListState : public trelvo::PagedListState
#else
class EquipmentListState : public PagedListStateOf<Equipment>
#endif
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit EquipmentListState(QObject *parent);
    EquipmentListState(LocalDatabase &db, QObject *parent = nullptr);
    static EquipmentListState *create(QQmlEngine *, QJSEngine *);

    // The repository's write, then the rebuild. A failure (an edit that
    // changed no row included) is announced and rethrown after the rebuild.
    QCoro::Task<void> addItemAsync(Equipment equipment);
    QCoro::Task<void> editItemAsync(Equipment equipment);
    QCoro::Task<void> deleteItemAsync(QString equipmentId);
    // The dialogs' edits of a loaded item (else the stored row: the item may
    // have been changed or deleted since its dialog opened); an item that is
    // gone fails with EquipmentRepository::notFoundError().
    QCoro::Task<void> editFieldsAsync(QString id, equipment::Input input);
    QCoro::Task<void> setCountsAsync(QString id, qint64 maintenance, qint64 broken, qint64 retired);
    QCoro::Task<void> markMaintenanceAsync(QString id);

    // The same for QML, started and not awaited; each resolves to {success,
    // error}. A blank name writes nothing ({success: false, error: ""}).
    Q_INVOKABLE QCoro::QmlTask addEquipment(const QString &name, const QString &description,
                                            const QString &quantity, const QString &status);
    Q_INVOKABLE QCoro::QmlTask editEquipment(const QString &id, const QString &name,
                                             const QString &description, const QString &quantity,
                                             const QString &status);
    Q_INVOKABLE QCoro::QmlTask setCounts(const QString &id, int maintenance, int broken, int retired);
    Q_INVOKABLE QCoro::QmlTask markMaintenance(const QString &id);
    Q_INVOKABLE QCoro::QmlTask deleteEquipment(const QString &id);

    static QVariantMap toMap(const Equipment &equipment);

    EquipmentRepository &repository() { return m_repository; }

signals:
    // A write failed; `error` is the plain English text.
    void writeFailed(const QString &error);

private:
    using Edit = std::function<Equipment(const Equipment &)>;
    QCoro::Task<void> finishWrite(QCoro::Task<qint64> write, bool rowMustExist);
    QCoro::Task<void> editLoaded(QString id, Edit edit);
    // Applies `edit` to the loaded item, else the stored one, and writes it;
    // 0 rows when neither exists.
    QCoro::Task<qint64> writeEdit(QString id, Edit edit);

    EquipmentRepository m_repository;
};

} // namespace trelvo

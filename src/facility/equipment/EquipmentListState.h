#pragma once

#include "data/queries/PagedQuery.h"
#include "data/records/Equipment.h"
#include "facility/equipment/EquipmentRepository.h"
#include "facility/equipment/EquipmentRules.h"
#include "ui/MapListModel.h"
#include "ui/PagedListCore.h"

#include <QCoro/QCoroQmlTask>
#include <QObject>
#include <QQmlEngine>

#include <functional>

namespace trelvo {

// The equipment the equipment screen shows, held for the whole run: pages of
// 100 in purchase order, search over name and description, discard. Every
// write rebuilds the list from scratch (first page, no search), whether it
// worked or not; a failed one is also announced through writeFailed and
// rethrown, so no write fails unseen after its dialog closed.
class EquipmentListState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    // Loaded items as maps: id, name, description ("" for none), status (as
    // stored), status_color, quantity, quantity_maintenance, quantity_broken,
    // quantity_retired, working, last_maintenance and purchase_date (the
    // date part, "" for none).
    Q_PROPERTY(QVariantList items READ items NOTIFY changed)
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
    explicit EquipmentListState(QObject *parent);
    EquipmentListState(LocalDatabase &db, QObject *parent = nullptr);
    static EquipmentListState *create(QQmlEngine *, QJSEngine *);

    using Value = PagedListCore<Equipment>::Value;
    Value value() const { return m_core.value(); }
    const std::optional<queries::PagedResult<Equipment>> &snapshot() const { return m_core.snapshot(); }

    QVariantList items() const { return m_model->rows(); }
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

    Q_INVOKABLE void ensureLoaded();
    Q_INVOKABLE void search(const QString &text);
    Q_INVOKABLE void loadMore();
    Q_INVOKABLE void discard();

    // The same for QML, started and not awaited; each resolves to {success,
    // error}. A blank name writes nothing ({success: false, error: ""}).
    Q_INVOKABLE QCoro::QmlTask addEquipment(const QString &name, const QString &description, const QString &quantity,
                                            const QString &status);
    Q_INVOKABLE QCoro::QmlTask editEquipment(const QString &id, const QString &name, const QString &description,
                                             const QString &quantity, const QString &status);
    Q_INVOKABLE QCoro::QmlTask setCounts(const QString &id, int maintenance, int broken, int retired);
    Q_INVOKABLE QCoro::QmlTask markMaintenance(const QString &id);
    Q_INVOKABLE QCoro::QmlTask deleteEquipment(const QString &id);

    static QVariantMap toMap(const Equipment &equipment);

    EquipmentRepository &repository() { return m_repository; }

signals:
    void changed();
    // A write failed; `error` is the plain English text.
    void writeFailed(const QString &error);

private:
    using Edit = std::function<Equipment(const Equipment &)>;
    QCoro::Task<void> finishWrite(QCoro::Task<qint64> write, bool rowMustExist);
    QCoro::Task<void> editLoaded(QString id, Edit edit);
    // Applies `edit` to the loaded item, else the stored one, and writes it;
    // 0 rows when neither exists.
    QCoro::Task<qint64> writeEdit(QString id, Edit edit);
    std::optional<Equipment> loadedItem(const QString &id) const;

    EquipmentRepository m_repository;
    MapListModel *m_model;
    PagedListCore<Equipment> m_core;
};

} // namespace trelvo

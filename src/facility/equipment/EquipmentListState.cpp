/*
 * Backs the equipment screen: turns stored items into maps for QML and runs the screen's writes. A
 * QML call checks or packs its arguments, starts the matching Async method and wraps its task into
 * an answer. Edits of an existing item go through editLoaded and writeEdit, which find the current
 * record and apply a function to it. Those writes, like adding and deleting, end in finishWrite,
 * which waits for the repository, rebuilds the list and only then reports a failure.
 */
#include "facility/equipment/EquipmentListState.h"

#include "app/AppStateContainer.h"
#include "common/AppError.h"
#include "data/Uuid.h"
#include "ui/QmlAnswer.h"

namespace trelvo {

namespace {

// These strings must match keys that toMap fills.
const QStringList kRoles = {
    QStringLiteral("id"),           QStringLiteral("name"),     QStringLiteral("status"),
    QStringLiteral("status_color"), QStringLiteral("quantity"), QStringLiteral("working"),
};

// Gives the blank-name path the same task type as a real write, so QML handles both answers alike.
QCoro::Task<QVariant> refused()
{
    co_return QVariant(qmlanswer::outcome(false));
}

} // namespace

EquipmentListState::EquipmentListState(QObject *parent)
    : EquipmentListState(LocalDatabase::instance(), parent)
{
}

// The base is constructed before m_repository, so its page source comes from a separate
// EquipmentQueries over the same database instead of m_repository.queries().
EquipmentListState::EquipmentListState(LocalDatabase &db, QObject *parent)
    : PagedListStateOf<Equipment>(EquipmentQueries(db).pagedSource(), &EquipmentListState::toMap, kRoles,
                                  parent),
      m_repository(db)
{
}

EquipmentListState *EquipmentListState::create(QQmlEngine *, QJSEngine *)
{
    auto *state = AppStateContainer::instance().holder<EquipmentListState>();
    // The QML engine otherwise takes ownership of a singleton it gets from create() and would
    // delete an object that the container holds.
    QJSEngine::setObjectOwnership(state, QJSEngine::CppOwnership);
    return state;
}

QVariantMap EquipmentListState::toMap(const Equipment &e)
{
    return {
        {QStringLiteral("id"), e.id},
        {QStringLiteral("name"), e.name},
        {QStringLiteral("description"), e.description.value_or(QString())},
        {QStringLiteral("status"), e.status},
        {QStringLiteral("status_color"), equipment::statusColor(e.status)},
        {QStringLiteral("quantity"), e.quantity},
        {QStringLiteral("quantity_maintenance"), e.quantity_maintenance},
        {QStringLiteral("quantity_broken"), e.quantity_broken},
        {QStringLiteral("quantity_retired"), e.quantity_retired},
        {QStringLiteral("working"), equipment::workingCount(e)},
        {QStringLiteral("last_maintenance"), equipment::datePart(e.last_maintenance_at)},
        {QStringLiteral("purchase_date"), equipment::datePart(e.purchase_date)},
    };
}

// Awaits the write, rebuilds, then reports. With rowMustExist, a count of 0 becomes a failure: an
// edit of an item deleted elsewhere fails with notFoundError(), while a delete of the same item
// counts as done. An insert passes false because its result is a rowid, not a count.
QCoro::Task<void> EquipmentListState::finishWrite(QCoro::Task<qint64> write, bool rowMustExist)
{
    // Holds the error past the catch block, because C++ allows no co_await inside a handler and
    // the rebuild has to be awaited first.
    std::optional<QString> failure;
    try {
        const qint64 changed = co_await std::move(write);
        if (rowMustExist && changed == 0)
            failure = EquipmentRepository::notFoundError();
    } catch (const std::exception &e) {
        failure = trelvo::errorText(e);
    }
    // Rebuilt either way: after a failure the list shows what is stored.
    auto again = build();
    co_await std::move(again);
    if (failure) {
        // The signal goes out before the throw, so listeners hear of the failure even if nobody
        // awaits this task.
        emit writeFailed(*failure);
        throw AppError(*failure);
    }
}

QCoro::Task<void> EquipmentListState::addItemAsync(Equipment equipment)
{
    return finishWrite(m_repository.insert(std::move(equipment)), false);
}

QCoro::Task<void> EquipmentListState::editItemAsync(Equipment equipment)
{
    return finishWrite(m_repository.update(std::move(equipment)), true);
}

QCoro::Task<void> EquipmentListState::deleteItemAsync(QString equipmentId)
{
    // Deleting what another PC deleted already leaves it deleted: no failure.
    return finishWrite(m_repository.remove(std::move(equipmentId)), false);
}

// The parameters are taken by value because they must outlive the suspension while the stored row
// is read.
QCoro::Task<qint64> EquipmentListState::writeEdit(QString id, Edit edit)
{
    // A loaded record may be out of date, but that cannot revive a deleted item: the update
    // matches live rows only and then returns 0.
    std::optional<Equipment> base = loadedRecord(id);
    if (!base) {
        auto read = m_repository.find(id);
        base = co_await std::move(read);
    }
    // Returning 0 instead of throwing lets finishWrite turn it into the same error as an update
    // that matched no row.
    if (!base)
        co_return 0;
    auto write = m_repository.update(edit(*base));
    co_return co_await std::move(write);
}

QCoro::Task<void> EquipmentListState::editLoaded(QString id, Edit edit)
{
    return finishWrite(writeEdit(std::move(id), std::move(edit)), true);
}

// The edits are built here, outside any coroutine (GCC 12 mishandles lambdas
// made inside one).
QCoro::Task<void> EquipmentListState::editFieldsAsync(QString id, equipment::Input input)
{
    // The lambda owns the input, since it may run after editFieldsAsync has returned. The change
    // time is taken when the edit is applied, not when the dialog was confirmed.
    Edit edit = [input = std::move(input)](const Equipment &e) {
        return equipment::edited(e, input, Timestamp::now());
    };
    return editLoaded(std::move(id), std::move(edit));
}

QCoro::Task<void> EquipmentListState::setCountsAsync(QString id, qint64 maintenance, qint64 broken,
                                                     qint64 retired)
{
    Edit edit = [=](const Equipment &e) {
        return equipment::withCounts(e, maintenance, broken, retired, Timestamp::now());
    };
    return editLoaded(std::move(id), std::move(edit));
}

QCoro::Task<void> EquipmentListState::markMaintenanceAsync(QString id)
{
    Edit edit = [](const Equipment &e) { return equipment::maintained(e, Timestamp::now()); };
    return editLoaded(std::move(id), std::move(edit));
}

QCoro::QmlTask EquipmentListState::addEquipment(const QString &name, const QString &description,
                                                const QString &quantity, const QString &status)
{
    const equipment::Input input{name, description, quantity, status};
    if (!input.hasName())
        return refused();
    // The id is made here, before the write starts, so the repository receives a complete record.
    return qmlanswer::of(addItemAsync(equipment::created(input, newId(), Timestamp::now())));
}

QCoro::QmlTask EquipmentListState::editEquipment(const QString &id, const QString &name,
                                                 const QString &description, const QString &quantity,
                                                 const QString &status)
{
    equipment::Input input{name, description, quantity, status};
    if (!input.hasName())
        return refused();
    return qmlanswer::of(editFieldsAsync(id, std::move(input)));
}

QCoro::QmlTask EquipmentListState::setCounts(const QString &id, int maintenance, int broken, int retired)
{
    return qmlanswer::of(setCountsAsync(id, maintenance, broken, retired));
}

QCoro::QmlTask EquipmentListState::markMaintenance(const QString &id)
{
    return qmlanswer::of(markMaintenanceAsync(id));
}

QCoro::QmlTask EquipmentListState::deleteEquipment(const QString &id)
{
    return qmlanswer::of(deleteItemAsync(id));
}

} // namespace trelvo

/*
 * Serves the locker list to QML page by page and carries out changes to it. Loading and searching
 * go through m_core, which works on the repository's paged source and the row model. A change is
 * first written through the repository, then the first page is loaded again without a search text.
 * The calls meant for QML wrap that work in run, which turns its end or its exception into a
 * result map.
 */
#include "membership/lockers/LockerListState.h"

#include "app/AppStateContainer.h"
#include "common/AppError.h"
#include "data/Uuid.h"

namespace trelvo {

namespace {

// These names must match the keys that toMap fills in.
const QStringList kRoles = {
    QStringLiteral("id"),          QStringLiteral("name"),     QStringLiteral("member_id"),
    QStringLiteral("member_name"), QStringLiteral("occupied"),
};

// The "error" key is present only on failure, and is empty when no reason was given.
QVariantMap result(bool success, const QString &error = {})
{
    QVariantMap map{{QStringLiteral("success"), success}};
    if (!success)
        map.insert(QStringLiteral("error"), error);
    return map;
}

// Finishes at once, so that run answers with success for a request that has nothing to do.
QCoro::Task<void> nothing()
{
    co_return;
}

} // namespace

LockerListState::LockerListState(QObject *parent) : LockerListState(LocalDatabase::instance(), parent) {}

// m_core is built from m_repository and m_model, so both must be declared before it in the class:
// members are initialised in declaration order.
LockerListState::LockerListState(LocalDatabase &db, QObject *parent)
    : QObject(parent), m_repository(db), m_model(new MapListModel(kRoles, this)),
      m_core(m_repository.queries().pagedSource(), &LockerListState::toMap, m_model,
             [this] { emit changed(); })
{
}

LockerListState *LockerListState::create(QQmlEngine *, QJSEngine *)
{
    auto *state = AppStateContainer::instance().holder<LockerListState>();
    // The container holds this object, so the QML engine must not delete it.
    QJSEngine::setObjectOwnership(state, QJSEngine::CppOwnership);
    return state;
}

// A missing member becomes an empty text, while "occupied" keeps the difference between no member
// and a member without a name.
QVariantMap LockerListState::toMap(const Locker &l)
{
    return {
        {QStringLiteral("id"), l.id},
        {QStringLiteral("name"), l.name},
        {QStringLiteral("member_id"), l.member_id.value_or(QString())},
        {QStringLiteral("member_name"), l.member_name.value_or(QString())},
        {QStringLiteral("occupied"), l.member_id.has_value()},
    };
}

QCoro::Task<void> LockerListState::build()
{
    return m_core.loadFirst(QString());
}

QCoro::Task<void> LockerListState::searchAsync(QString text)
{
    return m_core.loadFirst(std::move(text));
}

QCoro::Task<void> LockerListState::loadMoreAsync()
{
    return m_core.loadMore();
}

QCoro::Task<void> LockerListState::addLockerAsync(Locker locker)
{
    auto write = m_repository.insert(std::move(locker));
    co_await std::move(write);
    // Reached only if the write did not throw; otherwise the exception goes on to the awaiting
    // caller and the list is not reloaded.
    auto again = build();
    co_await std::move(again);
}

QCoro::Task<void> LockerListState::updateLockerAsync(Locker locker)
{
    auto write = m_repository.update(std::move(locker));
    co_await std::move(write);
    auto again = build();
    co_await std::move(again);
}

QCoro::Task<void> LockerListState::deleteLockerAsync(QString lockerId)
{
    auto write = m_repository.remove(std::move(lockerId));
    co_await std::move(write);
    auto again = build();
    co_await std::move(again);
}

void LockerListState::ensureLoaded()
{
    // The returned task is dropped on purpose: QCoro tasks start when called and run on without
    // their handle.
    if (value() == Value::None)
        build();
}

void LockerListState::search(const QString &text)
{
    searchAsync(text);
}

void LockerListState::loadMore()
{
    loadMoreAsync();
}

void LockerListState::discard()
{
    if (m_core.discard())
        build();
}

// Looks only through the items loaded so far, so a locker on a page not yet fetched is not found.
// The result is a copy.
std::optional<Locker> LockerListState::loadedLocker(const QString &lockerId) const
{
    if (snapshot()) {
        for (const Locker &l : snapshot()->items) {
            if (l.id == lockerId)
                return l;
        }
    }
    return std::nullopt;
}

QCoro::QmlTask LockerListState::run(QCoro::Task<void> task)
{
    // The task is handed over as a parameter because parameters are moved into the coroutine's
    // frame. A capture would live in the lambda object, which is destroyed at the end of this
    // statement while the coroutine may still be suspended.
    return [](QCoro::Task<void> t) -> QCoro::Task<QVariant> {
        QString error;
        bool ok = false;
        try {
            co_await std::move(t);
            ok = true;
        } catch (const std::exception &e) {
            error = trelvo::errorText(e);
        }
        co_return QVariant(result(ok, error));
    }(std::move(task));
}

QCoro::QmlTask LockerListState::addLocker(const QString &name)
{
    const QString trimmed = name.trimmed();
    // A blank name is answered with success false and an empty error, and nothing is written.
    if (trimmed.isEmpty())
        return []() -> QCoro::Task<QVariant> { co_return QVariant(result(false)); }();
    // One clock reading serves both stamps, so a new locker has equal creation and update times.
    const Timestamp now = Timestamp::now();
    Locker locker;
    locker.id = newId();
    locker.name = trimmed;
    locker.created_at = now;
    locker.updated_at = now;
    return run(addLockerAsync(std::move(locker)));
}

QCoro::QmlTask LockerListState::assignLocker(const QString &lockerId, const QString &memberId)
{
    const std::optional<Locker> locker = loadedLocker(lockerId);
    // An unknown locker or an empty member id writes nothing and still reports success.
    if (!locker || memberId.isEmpty())
        return run(nothing());
    Locker::Changes changes;
    changes.updated_at = Timestamp::now();
    changes.member_id = memberId;
    return run(updateLockerAsync(locker->copyWith(changes)));
}

QCoro::QmlTask LockerListState::unassignLocker(const QString &lockerId)
{
    const std::optional<Locker> locker = loadedLocker(lockerId);
    if (!locker)
        return run(nothing());
    Locker::Changes changes;
    changes.updated_at = Timestamp::now();
    // Removing the member is asked for with its own flag, not with an empty member id.
    changes.clear_member_id = true;
    return run(updateLockerAsync(locker->copyWith(changes)));
}

QCoro::QmlTask LockerListState::deleteLocker(const QString &lockerId)
{
    // Unlike assigning, this does not look the locker up first, so the id need not be among the
    // loaded items.
    return run(deleteLockerAsync(lockerId));
}

} // namespace trelvo

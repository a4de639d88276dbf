/*
 * Holds the staff list for QML and refreshes it after every successful write. All reads go through
 * load, which moves the value to loading and then to loaded or failed, emitting changed at both
 * steps. Writes await the repository first and reload afterwards, so an exception from a write
 * skips the reload. For QML, save and delete wrap these tasks into an answer, so their errors
 * reach the form and not the list's value.
 */
#include "facility/staff/StaffListState.h"

#include "app/AppStateContainer.h"
#include "common/AppError.h"
#include "common/NumberText.h"
#include "facility/staff/StaffInput.h"
#include "ui/QmlAnswer.h"

namespace trelvo {

StaffListState::StaffListState(QObject *parent) : StaffListState(LocalDatabase::instance(), parent) {}

StaffListState::StaffListState(LocalDatabase &db, QObject *parent) : QObject(parent), m_repository(db) {}

StaffListState *StaffListState::create(QQmlEngine *, QJSEngine *)
{
    auto *state = AppStateContainer::instance().holder<StaffListState>();
    // Keeps the QML engine from deleting an object that the container holds.
    QJSEngine::setObjectOwnership(state, QJSEngine::CppOwnership);
    return state;
}

QStringList StaffListState::shifts() const
{
    return staffinput::shifts();
}

QVariantMap StaffListState::toMap(const StaffMember &s)
{
    return {
        {QStringLiteral("id"), s.id},
        {QStringLiteral("name"), s.name},
        {QStringLiteral("role"), s.role},
        {QStringLiteral("shift"), s.shift},
        {QStringLiteral("salary"), s.salary},
        {QStringLiteral("salary_text"), numbertext::decimalText(s.salary)},
        {QStringLiteral("phone"), s.phone.value_or(QString())},
        {QStringLiteral("photo_path"), s.photo_path.value_or(QString())},
    };
}

// Returns a copy, so a reload that replaces m_staff during an edit does not affect the caller.
std::optional<StaffMember> StaffListState::loadedStaff(const QString &staffId) const
{
    for (const StaffMember &s : m_staff) {
        if (s.id == staffId)
            return s;
    }
    return std::nullopt;
}

QCoro::Task<void> StaffListState::load(QString text)
{
    // Each read remembers its own number. If a search for "a" is read 1 and one for "ab" is read
    // 2, the answer to 1 finds m_generation at 2 and is dropped, whichever arrives first.
    const quint64 generation = ++m_generation;
    // Copied before text is moved into the query below; reloadAsync reads it later.
    m_searchText = text;
    // m_staff and m_maps are left alone here, so the previous rows stay available while the new
    // read runs.
    m_value = Value::Loading;
    m_error.clear();
    emit changed();
    std::optional<QList<StaffMember>> staff;
    QString error;
    try {
        auto task = m_repository.list(std::move(text));
        staff = co_await std::move(task);
    } catch (const std::exception &e) {
        error = trelvo::errorText(e);
    }
    // This must come before any member is changed, and it drops the errors of overtaken reads as
    // well.
    if (generation != m_generation)
        co_return; // a newer read took over
    if (staff) {
        m_value = Value::Loaded;
        m_staff = std::move(*staff);
        m_maps.clear();
        m_maps.reserve(m_staff.size());
        for (const StaffMember &s : std::as_const(m_staff))
            m_maps.append(toMap(s));
    } else {
        m_value = Value::Failed;
        m_error = error;
        // A failed read leaves no rows, so an edit answers "not found" until a later read
        // succeeds.
        m_staff.clear();
        m_maps.clear();
    }
    emit changed();
}

QCoro::Task<void> StaffListState::build()
{
    return load(QString());
}

QCoro::Task<void> StaffListState::searchAsync(QString text)
{
    return load(std::move(text));
}

QCoro::Task<void> StaffListState::reloadAsync()
{
    return load(m_searchText);
}

// The write is awaited before the reload starts, so that the read can see the new row.
QCoro::Task<void> StaffListState::addStaffAsync(StaffMember staff)
{
    auto write = m_repository.insert(std::move(staff));
    co_await std::move(write);
    auto again = reloadAsync();
    co_await std::move(again);
}

QCoro::Task<void> StaffListState::editStaffAsync(StaffMember staff)
{
    auto write = m_repository.update(std::move(staff));
    co_await std::move(write);
    auto again = reloadAsync();
    co_await std::move(again);
}

QCoro::Task<void> StaffListState::deleteStaffAsync(QString staffId)
{
    auto write = m_repository.remove(std::move(staffId));
    co_await std::move(write);
    auto again = reloadAsync();
    co_await std::move(again);
}

QCoro::Task<QVariant> StaffListState::saveStaffAsync(QVariantMap fields, QString staffId)
{
    const Timestamp now = Timestamp::now();
    if (staffId.isEmpty()) {
        // The wrapper covers the write and its reload. The reload keeps its own failure in the
        // list's value, so only a failed write makes this answer an error.
        auto add = qmlanswer::of(addStaffAsync(staffinput::newStaff(fields, now)));
        co_return co_await std::move(add);
    }
    // The edit is built on the loaded record, so a member outside the current search result cannot
    // be edited.
    const std::optional<StaffMember> staff = loadedStaff(staffId);
    if (!staff)
        co_return QVariant(qmlanswer::outcome(false, StaffRepository::notFoundError()));
    auto edit = qmlanswer::of(editStaffAsync(staffinput::editedStaff(*staff, fields, now)));
    co_return co_await std::move(edit);
}

void StaffListState::ensureLoaded()
{
    // Only the very first call reads. After a failure this does nothing; reload or search tries
    // again.
    if (m_value == Value::None)
        build();
}

void StaffListState::search(const QString &text)
{
    // Dropping the returned task does not cancel it: a QCoro coroutine runs on by itself, and its
    // outcome arrives through changed.
    searchAsync(text);
}

void StaffListState::reload()
{
    reloadAsync();
}

QCoro::QmlTask StaffListState::saveStaff(const QVariantMap &fields, const QString &staffId)
{
    return saveStaffAsync(fields, staffId);
}

QCoro::QmlTask StaffListState::deleteStaff(const QString &staffId)
{
    return qmlanswer::of(deleteStaffAsync(staffId));
}

} // namespace trelvo

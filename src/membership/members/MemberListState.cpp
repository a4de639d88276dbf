/*
 * Keeps the paged, searchable member list for QML and carries out the member form's writes. Reads
 * go through m_core, which takes its pages from the repository's source and is given toMap(), the
 * model and a callback that emits changed(). A form's fields become a Member, which passes the
 * e-mail check, is written by the repository and is followed by a reload. The awaitable C++
 * operations let errors through, while the QML ones that resolve to a value catch them and answer
 * with a map, null or an empty text.
 */
#include "membership/members/MemberListState.h"

#include "app/AppStateContainer.h"
#include "common/AppError.h"
#include "data/Uuid.h"
#include "data/queries/SubscriptionQueries.h"
#include "membership/members/MemberRules.h"
#include "settings/Formatting.h"

namespace trelvo {

namespace {

// A missing key gives an invalid variant, whose text is "", so callers cannot tell a missing field
// from an empty one.
QString field(const QVariantMap &fields, const char *key)
{
    return fields.value(QLatin1String(key)).toString();
}

QString fieldOr(const QVariantMap &fields, const char *key, const QString &fallback)
{
    const QString value = field(fields, key);
    return value.isEmpty() ? fallback : value;
}

// Absent text becomes a variant holding "", not an invalid variant, which QML would see as
// undefined.
QVariant textOrEmpty(const std::optional<QString> &text)
{
    return text ? *text : QString();
}

// A successful answer has no error key at all, so callers should look at success first.
QVariantMap result(bool success, const QString &error = {})
{
    QVariantMap map{{QStringLiteral("success"), success}};
    if (!success)
        map.insert(QStringLiteral("error"), error);
    return map;
}

// Each name must be spelled like its key in toMap(). The maps also carry health_info,
// emergency_contact, online_photo_path and join_text, which are not listed here.
const QStringList kRoles = {
    QStringLiteral("id"),        QStringLiteral("uuid"),      QStringLiteral("name"),
    QStringLiteral("email"),     QStringLiteral("phone"),     QStringLiteral("status"),
    QStringLiteral("shift"),     QStringLiteral("plan_name"), QStringLiteral("photo_path"),
    QStringLiteral("join_date"),
};

} // namespace

MemberListState::MemberListState(QObject *parent) : MemberListState(LocalDatabase::instance(), parent) {}

// m_core is built from m_repository and m_model, so both must stay declared before it in the
// class; members are initialised in declaration order.
MemberListState::MemberListState(LocalDatabase &db, QObject *parent)
    : QObject(parent), m_db(&db), m_repository(db), m_model(new MapListModel(kRoles, this)),
      m_core(m_repository.queries().pagedSource(), &MemberListState::toMap, m_model,
             [this] { emit changed(); })
{
}

MemberListState *MemberListState::create(QQmlEngine *, QJSEngine *)
{
    // QML gets the container's instance, the same one C++ code reaches through holder(). C++
    // ownership keeps the engine from deleting it.
    auto *state = AppStateContainer::instance().holder<MemberListState>();
    QJSEngine::setObjectOwnership(state, QJSEngine::CppOwnership);
    return state;
}

QVariantMap MemberListState::toMap(const Member &m)
{
    return {
        {QStringLiteral("id"), m.id},
        {QStringLiteral("uuid"), m.uuid},
        {QStringLiteral("name"), m.name},
        {QStringLiteral("email"), m.email},
        {QStringLiteral("phone"), m.phone},
        {QStringLiteral("health_info"), m.health_info},
        {QStringLiteral("emergency_contact"), m.emergency_contact},
        {QStringLiteral("status"), m.status},
        {QStringLiteral("photo_path"), textOrEmpty(m.photo_path)},
        {QStringLiteral("online_photo_path"), textOrEmpty(m.online_photo_path)},
        {QStringLiteral("shift"), textOrEmpty(m.shift)},
        {QStringLiteral("plan_name"), textOrEmpty(m.plan_name)},
        {QStringLiteral("join_date"), m.join_date.toDateTime()},
        // Formatted here, in the zone the time was read in: a JavaScript Date
        // would move it into the PC's zone first.
        {QStringLiteral("join_text"), formatMonthYear(m.join_date.toDateTime())},
    };
}

Member MemberListState::newMember(const QVariantMap &fields, const Timestamp &now)
{
    Member m;
    m.id = newId();
    m.uuid = newId();
    m.name = field(fields, "name");
    m.email = field(fields, "email").trimmed();
    m.phone = field(fields, "phone");
    m.health_info = field(fields, "health_info");
    m.emergency_contact = field(fields, "emergency_contact");
    m.status = fieldOr(fields, "status", QStringLiteral("active"));
    m.shift = fieldOr(fields, "shift", QStringLiteral("Morning"));
    // An empty field leaves photo_path unset, so "no photo" is an absent value and not an empty
    // string.
    const QString photo = field(fields, "photo_path");
    if (!photo.isEmpty())
        m.photo_path = photo;
    // One reading of the clock serves all three dates: joined on 1 March at 08:00 UTC, a member
    // expires on 31 March at 08:00 UTC.
    m.join_date = now;
    m.created_at = now;
    m.expiry_date = now.addDays(30);
    return m;
}

Member MemberListState::editedMember(const Member &member, const QVariantMap &fields)
{
    // Starts from the form, not from the old member: a missing name is passed on as "", and an
    // empty status or shift becomes the default, not the earlier value. Only an empty photo is
    // left out of the changes.
    Member::Changes changes;
    changes.name = field(fields, "name");
    changes.email = field(fields, "email").trimmed();
    changes.phone = field(fields, "phone");
    changes.health_info = field(fields, "health_info");
    changes.emergency_contact = field(fields, "emergency_contact");
    changes.status = fieldOr(fields, "status", QStringLiteral("active"));
    changes.shift = fieldOr(fields, "shift", QStringLiteral("Morning"));
    const QString photo = field(fields, "photo_path");
    if (!photo.isEmpty())
        changes.photo_path = photo;
    return member.copyWith(changes);
}

QCoro::Task<void> MemberListState::build()
{
    return m_core.loadFirst(QString());
}

QCoro::Task<void> MemberListState::searchAsync(QString text)
{
    return m_core.loadFirst(std::move(text));
}

QCoro::Task<void> MemberListState::reloadAsync()
{
    return m_core.reload();
}

QCoro::Task<void> MemberListState::loadMoreAsync()
{
    return m_core.loadMore();
}

QCoro::Task<void> MemberListState::addMemberAsync(Member member)
{
    // Checked before the repository is called, so a refused e-mail causes neither a write nor a
    // reload. As this is a coroutine, the error reaches the caller when the task is awaited.
    if (!members::emailAcceptable(member.email))
        throw AppError(members::invalidEmailError());
    auto write = m_repository.insert(std::move(member));
    co_await std::move(write);
    auto again = reloadAsync();
    co_await std::move(again);
}

QCoro::Task<void> MemberListState::editMemberAsync(Member member)
{
    if (!members::emailAcceptable(member.email))
        throw AppError(members::invalidEmailError());
    auto write = m_repository.update(std::move(member));
    co_await std::move(write);
    auto again = reloadAsync();
    co_await std::move(again);
}

QCoro::Task<void> MemberListState::deleteMemberAsync(QString memberId)
{
    // A refusal, as for a member with an active subscription, is thrown at the co_await, so the
    // reload is skipped and the shown list stays as it was.
    auto write = m_repository.remove(std::move(memberId));
    co_await std::move(write);
    auto again = reloadAsync();
    co_await std::move(again);
}

QCoro::Task<std::optional<Member>> MemberListState::memberForEdit(QString memberId)
{
    // Nothing is awaited inside the loop, so the snapshot cannot be replaced on this thread while
    // it is searched. The match is returned as a copy, which stays valid after a later reload.
    if (snapshot()) {
        for (const Member &m : snapshot()->items) {
            if (m.id == memberId)
                co_return m;
        }
    }
    auto lookup = m_repository.findById(std::move(memberId));
    co_return co_await std::move(lookup);
}

void MemberListState::ensureLoaded()
{
    // Only the None state starts a read: a call during loading adds no second one, and a failed
    // list is not retried from here. The returned task can be dropped because a QCoro task starts
    // at once and runs on without its handle.
    if (value() == Value::None)
        build();
}

void MemberListState::search(const QString &text)
{
    searchAsync(text);
}

void MemberListState::loadMore()
{
    loadMoreAsync();
}

void MemberListState::reload()
{
    reloadAsync();
}

void MemberListState::discard()
{
    if (m_core.discard())
        build();
}

bool MemberListState::emailAcceptable(const QString &email) const
{
    return members::emailAcceptable(email);
}

QCoro::QmlTask MemberListState::addMember(const QVariantMap &fields)
{
    // The lambda captures nothing and takes what it needs as parameters: those are copied into the
    // coroutine's frame, while captures would vanish with the temporary lambda at the first
    // suspension.
    return [](MemberListState *self, Member member) -> QCoro::Task<QVariant> {
        // Read before the member is moved away; the answer carries this id even when the write
        // fails.
        const QString id = member.id;
        QString error;
        bool ok = false;
        try {
            auto task = self->addMemberAsync(std::move(member));
            co_await std::move(task);
            ok = true;
        } catch (const std::exception &e) {
            // The namespace is spelled out because the class's own errorText(), which takes no
            // argument, would hide the free function.
            error = trelvo::errorText(e);
        }
        QVariantMap answer = result(ok, error);
        answer.insert(QStringLiteral("id"), id);
        co_return QVariant(answer);
    }(this, newMember(fields, Timestamp::now()));
}

QCoro::QmlTask MemberListState::editMember(const QString &memberId, const QVariantMap &fields)
{
    return [](MemberListState *self, QString id, QVariantMap fields) -> QCoro::Task<QVariant> {
        QString error;
        bool ok = false;
        try {
            auto lookup = self->memberForEdit(id);
            const std::optional<Member> member = co_await std::move(lookup);
            // Thrown inside the try, so an unknown id reaches QML as an ordinary failed answer
            // with this text.
            if (!member)
                throw AppError(QStringLiteral("Member not found"));
            auto task = self->editMemberAsync(editedMember(*member, fields));
            co_await std::move(task);
            // Reached only when both the write and the reload have returned without throwing.
            ok = true;
        } catch (const std::exception &e) {
            error = trelvo::errorText(e);
        }
        QVariantMap answer = result(ok, error);
        answer.insert(QStringLiteral("id"), id);
        co_return QVariant(answer);
    }(this, memberId, fields);
}

QCoro::QmlTask MemberListState::deleteMember(const QString &memberId)
{
    return [](MemberListState *self, QString id) -> QCoro::Task<QVariant> {
        QString error;
        bool ok = false;
        try {
            auto task = self->deleteMemberAsync(std::move(id));
            co_await std::move(task);
            ok = true;
        } catch (const std::exception &e) {
            error = trelvo::errorText(e);
        }
        co_return QVariant(result(ok, error));
    }(this, memberId);
}

QCoro::QmlTask MemberListState::findById(const QString &memberId)
{
    return [](MemberListState *self, QString id) -> QCoro::Task<QVariant> {
        std::optional<Member> member;
        try {
            auto lookup = self->m_repository.findById(std::move(id));
            member = co_await std::move(lookup);
        } catch (const std::exception &) {
            // A failed lookup is the same as none to the callers.
        }
        // A variant holding nullptr arrives in JavaScript as null; an empty variant would arrive
        // as undefined.
        co_return member ? QVariant(toMap(*member)) : QVariant::fromValue(nullptr);
    }(this, memberId);
}

QCoro::QmlTask MemberListState::currentPlanId(const QString &memberId)
{
    // Takes the database and not the state, since the lookup uses nothing else. No subscription
    // and a failed lookup both resolve to "".
    return [](LocalDatabase *db, QString id) -> QCoro::Task<QVariant> {
        QString planId;
        try {
            auto lookup = SubscriptionQueries(*db).activeOf(std::move(id));
            const std::optional<Membership> current = co_await std::move(lookup);
            if (current)
                planId = current->plan_id;
        } catch (const std::exception &) {
            // Without it the form starts at "None".
        }
        co_return QVariant(planId);
    }(m_db, memberId);
}

} // namespace trelvo

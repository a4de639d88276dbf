/*
 * Queues card codes and decides them one by one, each in a single database transaction, then
 * publishes the outcome and plays a sound. The first processCode() call to find nothing in
 * progress runs the loop that empties the queue; calls made meanwhile only add a code or count a
 * repeat. m_current marks that loop as busy, and m_last keeps the finished outcome for
 * noteRepeat(). Only decideOn() runs on the database worker; it is static and returns its verdict
 * as a value, so the queue and the result need no lock.
 */
#include "frontdesk/CheckInService.h"

#include "app/AppStateContainer.h"
#include "data/Timestamp.h"
#include "data/Uuid.h"
#include "data/records/Attendance.h"
#include "platform/SoundPlayer.h"

namespace trelvo {

namespace {

using Outcome = CheckInResult::Outcome;

// isSuccess keeps its false default; processCode() fills in the code and repeats afterwards.
CheckInResult::State denied(Outcome outcome, const QString &message,
                            std::optional<Member> member = std::nullopt)
{
    CheckInResult::State state;
    state.outcome = outcome;
    state.message = message;
    state.member = std::move(member);
    return state;
}

} // namespace

CheckInService &CheckInService::instance()
{
    return *AppStateContainer::instance().holder<CheckInService>();
}

CheckInService *CheckInService::create(QQmlEngine *, QJSEngine *)
{
    CheckInService *service = &instance();
    // Without this the QML engine would take ownership of the object create() returns and delete
    // an instance that the state container holds.
    QJSEngine::setObjectOwnership(service, QJSEngine::CppOwnership);
    return service;
}

CheckInService::CheckInService(QObject *parent) : CheckInService(LocalDatabase::instance(), parent) {}

CheckInService::CheckInService(LocalDatabase &db, QObject *parent)
    : QObject(parent), m_result(new CheckInResult(this)), m_sounds(new SoundPlayer(this)), m_writes(db)
{
}

CheckInService::~CheckInService() = default;

QUrl CheckInService::successSound()
{
    return QUrl(QStringLiteral("qrc:/qt/qml/Trelvo/assets/sounds/success.mp3"));
}

QUrl CheckInService::errorSound()
{
    return QUrl(QStringLiteral("qrc:/qt/qml/Trelvo/assets/sounds/error.mp3"));
}

// The pointer leads into m_current or m_waiting, so use it at once: a change to either, or a
// co_await, can leave it dangling.
CheckInService::Pending *CheckInService::pending(const QString &code)
{
    if (m_current && m_current->code == code)
        return &*m_current;
    for (Pending &waiting : m_waiting) {
        if (waiting.code == code)
            return &waiting;
    }
    return nullptr;
}

QCoro::Task<void> CheckInService::processCode(QString code)
{
    code = code.trimmed();
    if (Pending *same = pending(code)) {
        ++same->repeats;
        co_return;
    }
    // Appended before the busy check, so the running loop finds the code when it next tests the
    // queue.
    m_waiting.append({code, 0});
    if (m_current)
        co_return; // decided in turn by the call already running
    while (!m_waiting.isEmpty()) {
        m_current = m_waiting.takeFirst();
        // Starts from a copy of the shown state, so the previous member and message stay visible
        // while the next code is decided.
        CheckInResult::State processing = m_result->state();
        processing.isProcessing = true;
        processing.isSuccess = false;
        m_result->setState(std::move(processing));

        // Other calls can run during this wait. They may append to m_waiting or raise the repeats
        // of m_current, which therefore stays set until the outcome is back.
        CheckInResult::State outcome = co_await decide(m_current->code);
        outcome.isProcessing = false;
        outcome.code = m_current->code;
        // Read after the wait: a card seen twice more while being decided arrives with repeats at
        // 2.
        outcome.repeats = m_current->repeats;
        m_current.reset();
        // Read now because the outcome is moved away before the sound is chosen.
        const bool admitted = outcome.isSuccess;
        m_last = outcome;
        m_result->setState(std::move(outcome));
        m_sounds->play(admitted ? successSound() : errorSound());
    }
}

void CheckInService::submitCode(const QString &code)
{
    // A QCoro task starts running at once and carries on when its handle is dropped. processCode()
    // takes the code by value, so the caller's string may go away meanwhile.
    processCode(code);
}

void CheckInService::noteRepeat(const QString &text)
{
    const QString code = text.trimmed();
    if (Pending *same = pending(code)) {
        ++same->repeats;
        return;
    }
    // Only the latest outcome is remembered. After A and then B are decided, a repeat of A matches
    // nothing and is checked in anew.
    if (m_last.outcome == Outcome::None || m_last.code != code) {
        processCode(code);
        return;
    }
    ++m_last.repeats;
    // Shown again even after "Scan Next Member"; while another code (a
    // member picked by name) is decided, its outcome comes next instead.
    if (!m_current)
        m_result->setState(m_last);
}

void CheckInService::reset()
{
    m_result->reset();
}

CheckInResult::State CheckInService::decideOn(TrackedTransaction &t, const QString &code)
{
    SqlConnection &c = t.connection();
    const std::optional<Member> member = MemberQueries::byCardCode(c, code);
    if (!member)
        return denied(Outcome::UnknownCode,
                      QStringLiteral("Member not found for barcode: ") + CheckInResult::shortenedCode(code));
    // Case does not matter, so "Active" passes; a refusing status is shown as it is stored.
    if (member->status.toLower() != QLatin1String("active")) {
        CheckInResult::State state =
            denied(Outcome::MemberNotActive,
                   QStringLiteral("Member is not active. Status: ") + member->status, member);
        state.standing = member->status;
        return state;
    }
    // One instant serves the whole transaction: the membership check, the standing and both
    // attendance times agree.
    const Timestamp now = t.stamp().now;
    const std::optional<Membership> active = SubscriptionQueries::activeOf(c, member->id, now);
    if (!active) {
        CheckInResult::State state = denied(
            Outcome::NoMembership, QStringLiteral("No active membership found for ") + member->name, member);
        // Looked up only to explain the refusal; whatever it finds, the member is not admitted.
        const std::optional<Membership> latest = SubscriptionQueries::latestOf(c, member->id);
        if (!latest) {
            state.standing = QStringLiteral("noplan");
            return state;
        }
        const Membership::Standing standing = latest->standing(now);
        state.standing = standing.status;
        state.standingDate = standing.date;
        // The admission compares the stored texts of the end and of now; an
        // "active" one it refused has ended, whatever the instants say.
        if (state.standing == QLatin1String("active"))
            state.standing = QStringLiteral("expired");
        return state;
    }
    // Reached only when both checks have passed, so a refusal writes no row.
    Attendance attendance;
    attendance.id = newId();
    attendance.member_id = member->id;
    attendance.check_in = now;
    attendance.created_at = now;
    t.insert(QStringLiteral("attendance"), attendance.toRow());
    CheckInResult::State state;
    state.isSuccess = true;
    state.outcome = Outcome::Granted;
    state.message = QStringLiteral("Check-in successful for ") + member->name;
    state.member = member;
    state.standing = QStringLiteral("active");
    state.standingDate = active->end_date;
    return state;
}

QCoro::Task<CheckInResult::State> CheckInService::decide(QString code)
{
    // The lookups and the write are one job on the database worker: one trip
    // there and back per scan. The write is announced (and so synchronised)
    // after the commit, as every local write is.
    auto job = [code](TrackedTransaction &t) { return decideOn(t, code); };
    auto task = m_writes.transaction(std::move(job));
    // An exception from the worker is rethrown at the co_await and becomes a Failed outcome. If it
    // escaped, processCode() would end with m_current still set, and every later code would wait
    // in the queue undecided.
    try {
        co_return co_await std::move(task);
    } catch (const std::exception &e) {
        co_return denied(Outcome::Failed, QStringLiteral("Error: ") + errorText(e));
    }
}

} // namespace trelvo

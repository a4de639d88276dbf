#include "frontdesk/CheckInService.h"

#include "app/AppStateContainer.h"
#include "data/Timestamp.h"
#include "data/Uuid.h"
#include "data/records/Attendance.h"
#include "platform/SoundPlayer.h"

namespace trelvo {

namespace {

CheckInResult::State denied(const QString &message, std::optional<Member> member = std::nullopt)
{
    return {false, false, message, std::move(member)};
}

// No card code is this long; such a text is named only by its start, so a
// scanner's runaway burst does not fill the result card.
constexpr qsizetype kShownCodeLength = 80;

QString shownCode(const QString &code)
{
    return code.size() <= kShownCodeLength ? code : code.left(kShownCodeLength) + QChar(0x2026);
}

} // namespace

CheckInService &CheckInService::instance()
{
    return *AppStateContainer::instance().holder<CheckInService>();
}

CheckInService *CheckInService::create(QQmlEngine *, QJSEngine *)
{
    CheckInService *service = &instance();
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

QCoro::Task<void> CheckInService::processCode(QString code)
{
    if (m_result->isProcessing())
        co_return;
    code = code.trimmed();
    CheckInResult::State processing = m_result->state();
    processing.isProcessing = true;
    processing.isSuccess = false;
    m_result->setState(std::move(processing));

    CheckInResult::State outcome = co_await decide(code);
    outcome.isProcessing = false;
    const bool admitted = outcome.isSuccess;
    m_result->setState(std::move(outcome));
    m_sounds->play(admitted ? successSound() : errorSound());
}

void CheckInService::submitCode(const QString &code)
{
    processCode(code);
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
        return denied(QStringLiteral("Member not found for barcode: ") + shownCode(code));
    if (member->status.toLower() != QLatin1String("active"))
        return denied(QStringLiteral("Member is not active. Status: ") + member->status, member);
    const Timestamp now = t.stamp().now;
    if (!SubscriptionQueries::activeOf(c, member->id, now))
        return denied(QStringLiteral("No active membership found for ") + member->name, member);
    Attendance attendance;
    attendance.id = newId();
    attendance.member_id = member->id;
    attendance.check_in = now;
    attendance.created_at = now;
    t.insert(QStringLiteral("attendance"), attendance.toRow());
    return {false, true, QStringLiteral("Check-in successful for ") + member->name, member};
}

QCoro::Task<CheckInResult::State> CheckInService::decide(QString code)
{
    // The lookups and the write are one job on the database worker: one trip
    // there and back per scan. The write is announced (and so synchronised)
    // after the commit, as every local write is.
    auto job = [code](TrackedTransaction &t) { return decideOn(t, code); };
    auto task = m_writes.transaction(std::move(job));
    try {
        co_return co_await std::move(task);
    } catch (const std::exception &e) {
        co_return denied(QStringLiteral("Error: ") + errorText(e));
    }
}

} // namespace trelvo

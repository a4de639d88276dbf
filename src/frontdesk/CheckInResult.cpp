/*
 * Holds the latest check-in state and turns its optional parts into values QML can read, replacing
 * the state as a whole so that one changed() covers every property.
 */
#include "frontdesk/CheckInResult.h"

#include "settings/Formatting.h"

namespace trelvo {

QString CheckInResult::shortenedCode(const QString &code)
{
    // 80 characters pass unchanged; 81 become the first 80 and an ellipsis.
    return code.size() <= kShownCodeLength ? code : code.left(kShownCodeLength) + QChar(0x2026);
}

QString CheckInResult::standingDateText() const
{
    return m_state.standingDate ? formatDateMedium(m_state.standingDate->toDateTime()) : QString();
}

void CheckInResult::setState(State state)
{
    m_state = std::move(state);
    Q_EMIT changed();
}

QVariant CheckInResult::messageValue() const
{
    // A wrapped nullptr reaches QML as null, whereas an empty QVariant would arrive as undefined.
    return m_state.message ? QVariant(*m_state.message) : QVariant::fromValue(nullptr);
}

QVariant CheckInResult::memberValue() const
{
    return m_state.member ? QVariant(memberMap(*m_state.member)) : QVariant::fromValue(nullptr);
}

QVariantMap CheckInResult::memberMap(const Member &m)
{
    return {
        {QStringLiteral("id"), m.id},
        {QStringLiteral("uuid"), m.uuid},
        {QStringLiteral("name"), m.name},
        {QStringLiteral("email"), m.email},
        {QStringLiteral("phone"), m.phone},
        {QStringLiteral("status"), m.status},
        {QStringLiteral("photo_path"), m.photo_path ? QVariant(*m.photo_path) : QVariant()},
    };
}

} // namespace trelvo

#pragma once

#include "data/Timestamp.h"
#include "data/records/Member.h"

#include <QObject>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace trelvo {

// The outcome of the last check-in, one for the whole program (it outlives
// the check-in page). Every change is announced through changed().
//
// The message is the service's plain English sentence; the screen shows its
// own text for the outcome (in the window's language) from `outcome`, the
// member, the code and the standing.
class CheckInResult : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Reached through CheckInService.result")
    Q_PROPERTY(bool isProcessing READ isProcessing NOTIFY changed)
    Q_PROPERTY(bool isSuccess READ isSuccess NOTIFY changed)
    // The last outcome's message; null before the first scan and after a reset.
    Q_PROPERTY(QVariant message READ messageValue NOTIFY changed)
    Q_PROPERTY(bool hasMessage READ hasMessage NOTIFY changed)
    // The member the last outcome concerns, as a map of its columns; null for none.
    Q_PROPERTY(QVariant member READ memberValue NOTIFY changed)
    Q_PROPERTY(Outcome outcome READ outcome NOTIFY changed)
    // The code as decided, cut to a length a card can show.
    Q_PROPERTY(QString shownCode READ shownCode NOTIFY changed)
    // What decided entry: the subscription's standing ("active", "expired",
    // "frozen", or its stored status), "noplan" without one, or the member's
    // own status when that refused entry. Empty without a member.
    Q_PROPERTY(QString standing READ standing NOTIFY changed)
    // The standing's date as shown ("Mar 5, 2025"); empty for none.
    Q_PROPERTY(QString standingDateText READ standingDateText NOTIFY changed)
    // How often the same code came again within the repeat interval.
    Q_PROPERTY(int repeats READ repeats NOTIFY changed)

public:
    using QObject::QObject;

    enum class Outcome
    {
        None,            // nothing decided (initial state, after a reset)
        Granted,         // admitted; one attendance row written
        UnknownCode,     // no member holds the code
        MemberNotActive, // the member's own status is not active
        NoMembership,    // no subscription lets the member in (standing says why)
        Failed           // the lookup or the write failed; message holds the error
    };
    Q_ENUM(Outcome)

    struct State
    {
        bool isProcessing = false;
        bool isSuccess = false;
        std::optional<QString> message;
        std::optional<Member> member;
        Outcome outcome = Outcome::None;
        QString code;
        QString standing;
        std::optional<Timestamp> standingDate;
        int repeats = 0;
    };

    // No card code is this long; such a text is named only by its start, so a
    // scanner's runaway burst does not fill the result card.
    static constexpr qsizetype kShownCodeLength = 80;
    static QString shortenedCode(const QString &code);

    const State &state() const { return m_state; }
    bool isProcessing() const { return m_state.isProcessing; }
    bool isSuccess() const { return m_state.isSuccess; }
    const std::optional<QString> &message() const { return m_state.message; }
    bool hasMessage() const { return m_state.message.has_value(); }
    const std::optional<Member> &member() const { return m_state.member; }
    Outcome outcome() const { return m_state.outcome; }
    QString shownCode() const { return shortenedCode(m_state.code); }
    QString standing() const { return m_state.standing; }
    QString standingDateText() const;
    int repeats() const { return m_state.repeats; }

    void setState(State state);
    // The initial state.
    void reset() { setState({}); }

    QVariant messageValue() const;
    QVariant memberValue() const;
    // The fields a screen shows of a member.
    static QVariantMap memberMap(const Member &member);

Q_SIGNALS:
    void changed();

private:
    State m_state;
};

} // namespace trelvo

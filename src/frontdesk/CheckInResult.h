#pragma once

#include "data/records/Member.h"

#include <QObject>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace trelvo {

// The outcome of the last check-in, one for the whole program (it outlives
// the check-in page). Every change is announced through changed().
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

public:
    using QObject::QObject;

    struct State
    {
        bool isProcessing = false;
        bool isSuccess = false;
        std::optional<QString> message;
        std::optional<Member> member;
    };

    const State &state() const { return m_state; }
    bool isProcessing() const { return m_state.isProcessing; }
    bool isSuccess() const { return m_state.isSuccess; }
    const std::optional<QString> &message() const { return m_state.message; }
    bool hasMessage() const { return m_state.message.has_value(); }
    const std::optional<Member> &member() const { return m_state.member; }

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

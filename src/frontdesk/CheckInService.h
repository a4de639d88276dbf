#pragma once

#include "data/LocalDatabase.h"
#include "data/TrackedWrites.h"
#include "data/queries/MemberQueries.h"
#include "data/queries/SubscriptionQueries.h"
#include "frontdesk/CheckInResult.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QQmlEngine>
#include <QUrl>

namespace trelvo {

class SoundPlayer;

// Turns one scanned card code into a check-in decision: the member must be
// active and hold an active subscription; then one attendance row is written.
// The outcome goes to `result` and a success or error sound is played. Codes
// are decided one at a time in the order they come; none is dropped.
class CheckInService : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(trelvo::CheckInResult *result READ result CONSTANT)

public:
    // The program's instance (in the application's state container).
    static CheckInService &instance();
    static CheckInService *create(QQmlEngine *, QJSEngine *);

    // On the process-wide database. Not default-constructible, so that QML
    // takes the program's instance from create().
    explicit CheckInService(QObject *parent);
    CheckInService(LocalDatabase &db, QObject *parent = nullptr);
    ~CheckInService() override;

    CheckInResult *result() const { return m_result; }
    SoundPlayer *sounds() const { return m_sounds; }

    // Runs the check-in for one scanned text. A code arriving while another
    // is decided waits its turn; the same code as one waiting or being decided
    // is counted as a repeat of it instead. Completes when every code taken
    // in meanwhile has its outcome in `result` and its sound started (a call
    // that only queued or counted a code completes at once).
    QCoro::Task<void> processCode(QString code);
    // The same, for QML and the scanner: started, not awaited.
    Q_INVOKABLE void submitCode(const QString &code);
    // The code came again right after it was taken (the page's repeat
    // filter): shown as a repeat on its outcome, never a second check-in. A
    // code the service has no outcome for any more is decided after all.
    void noteRepeat(const QString &code);
    // Back to the initial state ("Reset", "Scan Next Member", a page opening).
    Q_INVOKABLE void reset();

    static QUrl successSound();
    static QUrl errorSound();

private:
    // Steps 4 to 9: the outcome, never an exception.
    QCoro::Task<CheckInResult::State> decide(QString code);
    // Steps 4 to 8 on the database worker, in one transaction.
    static CheckInResult::State decideOn(TrackedTransaction &t, const QString &code);

    struct Pending
    {
        QString code;
        int repeats = 0;
    };
    Pending *pending(const QString &code);

    CheckInResult *m_result;
    SoundPlayer *m_sounds;
    TrackedWrites m_writes;
    // The code being decided, and those waiting behind it.
    std::optional<Pending> m_current;
    QList<Pending> m_waiting;
    // The last outcome, kept through a reset so that a repeat can show it.
    CheckInResult::State m_last;
};

} // namespace trelvo

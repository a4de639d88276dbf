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
// The outcome goes to `result` and a success or error sound is played.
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

    // Runs the check-in for one scanned text; completes when the outcome is
    // in `result` and its sound has been started. A call made while another
    // code is processed is ignored.
    QCoro::Task<void> processCode(QString code);
    // The same, for QML and the scanner: started, not awaited.
    Q_INVOKABLE void submitCode(const QString &code);
    // Back to the initial state ("Reset", "Scan Next Member").
    Q_INVOKABLE void reset();

    static QUrl successSound();
    static QUrl errorSound();

private:
    // Steps 4 to 9: the outcome, never an exception.
    QCoro::Task<CheckInResult::State> decide(QString code);
    // Steps 4 to 8 on the database worker, in one transaction.
    static CheckInResult::State decideOn(TrackedTransaction &t, const QString &code);

    CheckInResult *m_result;
    SoundPlayer *m_sounds;
    TrackedWrites m_writes;
};

} // namespace trelvo

#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QQmlEngine>

namespace trelvo {

class LocalDatabase;

// Whether the program's database could be opened at start and, when not, why.
// The root window covers everything with the reason (StartupProblem.qml)
// rather than show an empty gym that nobody would find again.
class StartupState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool databaseReady READ databaseReady NOTIFY changed)
    // "" while all is well, else a FolderError reason name or "other".
    Q_PROPERTY(QString problem READ problem NOTIFY changed)
    // The folder or file the problem is about.
    Q_PROPERTY(QString place READ place NOTIFY changed)
    // The underlying error's English text (SQLite's words).
    Q_PROPERTY(QString detail READ detail NOTIFY changed)

public:
    static StartupState &instance();
    static StartupState *create(QQmlEngine *, QJSEngine *);

    bool databaseReady() const { return m_ready; }
    QString problem() const { return m_problem; }
    QString place() const { return m_place; }
    QString detail() const { return m_detail; }
    bool settled() const { return m_settled; }

    // Opens the database (on its worker) and records the outcome; logs it.
    QCoro::Task<void> openDatabase(LocalDatabase &database);

signals:
    void changed();
    // The open has finished, well or not.
    void databaseSettled();

private:
    explicit StartupState(QObject *parent = nullptr);

    bool m_ready = false;
    bool m_settled = false;
    QString m_problem;
    QString m_place;
    QString m_detail;
};

} // namespace trelvo

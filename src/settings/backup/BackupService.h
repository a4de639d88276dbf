#pragma once

#include <QCoro/QCoroQmlTask>
#include <QCoro/QCoroTask>
#include <QObject>
#include <QQmlEngine>
#include <QUrl>

namespace trelvo {

class LocalDatabase;

// Writes the backup archive: a consistent copy of the database (taken through
// SQLite, checked with integrity_check) and the photo files of members,
// products and equipment, streamed into a ZIP file in the temporary folder;
// then copies it where the user chose. One backup at a time.
class BackupService : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool busy READ isBusy NOTIFY busyChanged)
    Q_PROPERTY(int filesDone READ filesDone NOTIFY progressChanged)
    Q_PROPERTY(int filesTotal READ filesTotal NOTIFY progressChanged)

public:
    // Holds which archive entry has each row's photo, inside the archived
    // database copy only.
    static QString photoLinksTable() { return QStringLiteral("backup_photo_entries"); }

    static BackupService *create(QQmlEngine *, QJSEngine *);

    // tempFolder empty: the system's temporary folder; photoFolder empty:
    // photofolder::root(). Only pictures inside photoFolder are archived.
    explicit BackupService(LocalDatabase &database, QString tempFolder = {}, QString photoFolder = {},
                           QObject *parent = nullptr);

    bool isBusy() const { return m_busy; }
    int filesDone() const { return m_filesDone; }
    int filesTotal() const { return m_filesTotal; }

    // The archive's path in the temporary folder. Throws AppError.
    QCoro::Task<QString> createBackupArchive();
    // Copies the archive to target through a temporary file beside it, so a
    // failed copy leaves no partial file under the chosen name, then removes
    // the archive. Returns target. Throws AppError (the archive is removed
    // either way).
    QCoro::Task<QString> copyArchive(QString archive, QString target);

    // For QML. createArchive resolves with {ok, path} or {ok: false, error}
    // ({ok: false, busy: true} while a backup is under way, which then goes on
    // until saveArchive or discardArchive ends it).
    Q_INVOKABLE QCoro::QmlTask createArchive();
    Q_INVOKABLE QCoro::QmlTask saveArchive(const QString &archive, const QUrl &target);
    Q_INVOKABLE QCoro::QmlTask discardArchive(const QString &archive);
    // "gym_backup_<now in ms>.zip".
    Q_INVOKABLE static QString proposedFileName();
    Q_INVOKABLE static QUrl documentsFolder();

Q_SIGNALS:
    void busyChanged();
    void progressChanged();

private:
    QCoro::Task<QVariant> createResult();
    QCoro::Task<QVariant> saveResult(QString archive, QString target);
    QCoro::Task<QVariant> discardResult(QString archive);
    void setBusy(bool busy);
    void setProgress(int done, int total);

    LocalDatabase &m_database;
    QString m_tempFolder;
    QString m_photoFolder;
    bool m_busy = false;
    int m_filesDone = 0;
    int m_filesTotal = 0;
};

} // namespace trelvo

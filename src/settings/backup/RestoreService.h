#pragma once

#include "settings/backup/RestoreArchive.h"

#include <QCoro/QCoroQmlTask>
#include <QCoro/QCoroTask>
#include <QObject>
#include <QQmlEngine>
#include <QUrl>

namespace trelvo {

class LocalDatabase;
class SyncService;

// Puts a backup archive in place of the current data, in two steps: check
// (everything verified, the database unpacked beside the current one, nothing
// touched) and apply (photos unpacked, a safety copy of the current database,
// sync paused, the file swapped in one rename, a full sync when signed in).
// A failure at any point leaves the current data as it was.
class RestoreService : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool busy READ isBusy NOTIFY busyChanged)

public:
    static RestoreService *create(QQmlEngine *, QJSEngine *);

    // photoFolder empty: photofolder::root(); the archive's pictures go there.
    RestoreService(LocalDatabase &database, SyncService &sync, QString photoFolder = {},
                   QObject *parent = nullptr);
    ~RestoreService() override;

    bool isBusy() const { return m_busy; }

    // Throws AppError with the reason the archive was refused.
    QCoro::Task<restorearchive::Summary> check(QString zipPath);
    // Applies the archive checked last; returns the safety copy's path.
    QCoro::Task<QString> apply();
    // Drops the archive checked last.
    void discard();

    // For QML: {ok, members, payments, checkIns, newestChange} or {ok, error};
    // {ok, safetyCopy} or {ok, error}.
    Q_INVOKABLE QCoro::QmlTask checkArchive(const QUrl &file);
    Q_INVOKABLE QCoro::QmlTask applyArchive();
    Q_INVOKABLE void discardArchive() { discard(); }

Q_SIGNALS:
    void busyChanged();
    // The database was replaced: everything read from it is out of date.
    void restored();

private:
    QCoro::Task<QVariant> checkResult(QString path);
    QCoro::Task<QVariant> applyResult();
    void setBusy(bool busy);
    QString stagingFolder() const;

    LocalDatabase &m_database;
    SyncService &m_sync;
    QString m_photoFolder;
    bool m_busy = false;
    QString m_zip;
    std::optional<restorearchive::Checked> m_checked;
};

} // namespace trelvo

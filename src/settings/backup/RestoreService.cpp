/*
 * Drives a restore in two stages that QML starts one after the other. check examines the chosen
 * archive on a worker thread and keeps the result together with the ZIP's path. apply needs that
 * result; it pauses sync, writes a safety copy and swaps the staged database in. discard drops the
 * staged state after a failed check and at the end of apply, so the next restore begins with a new
 * check. The Result coroutines wrap both stages, holding the busy flag and turning exceptions into
 * an error map.
 */
#include "settings/backup/RestoreService.h"

#include "common/AppError.h"
#include "common/FutureResult.h"
#include "data/LocalDatabase.h"
#include "data/PhotoFolder.h"
#include "data/Schema.h"
#include "data/Uuid.h"
#include "settings/backup/BackupService.h"
#include "sync/SyncService.h"
#include "sync/SyncTables.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QStandardPaths>
#include <QStorageInfo>
#include <QtConcurrent>

namespace trelvo {

Q_LOGGING_CATEGORY(lcRestore, "trelvo.restore")

namespace {

QVariantMap failure(const QString &error)
{
    return {{QStringLiteral("ok"), false}, {QStringLiteral("error"), error}};
}

restorearchive::Checked runCheck(QString zip, QString staging, QString userId)
{
    // The staging folder does not exist yet, since discard removed it, so the space is asked of
    // its parent, which holds the database.
    const qint64 free = QStorageInfo(QFileInfo(staging).absolutePath()).bytesAvailable();
    return restorearchive::check(zip, staging, free, schema::currentVersion, schema::tableNames(), userId);
}

void removeFolder(const QString &path)
{
    // An empty QDir path means the current folder, which would then be deleted with all its
    // contents.
    if (!path.isEmpty())
        QDir(path).removeRecursively();
}

// unpacked is filled before relinking starts, so if relinkPhotos throws, apply still knows which
// photo files to delete. If unpackPhotos throws, it has removed its own files and the map stays
// empty.
void finishStaged(QString zip, QStringList photos, QString photoFolder, QString database,
                  std::shared_ptr<QHash<QString, QString>> unpacked)
{
    *unpacked = restorearchive::unpackPhotos(zip, photos, photoFolder);
    restorearchive::relinkPhotos(database, *unpacked, BackupService::photoLinksTable());
}

} // namespace

RestoreService *RestoreService::create(QQmlEngine *, QJSEngine *)
{
    static RestoreService *service = new RestoreService(LocalDatabase::instance(), SyncService::instance());
    QJSEngine::setObjectOwnership(service, QJSEngine::CppOwnership);
    return service;
}

RestoreService::RestoreService(LocalDatabase &database, SyncService &sync, QString photoFolder,
                               QObject *parent)
    : QObject(parent), m_database(database), m_sync(sync),
      m_photoFolder(photoFolder.isEmpty() ? photofolder::root() : photoFolder)
{
}

RestoreService::~RestoreService()
{
    discard();
}

void RestoreService::setBusy(bool busy)
{
    if (m_busy == busy)
        return;
    m_busy = busy;
    Q_EMIT busyChanged();
}

QString RestoreService::stagingFolder() const
{
    // Beside the database, so the swap is a rename within one file system.
    return QFileInfo(m_database.path()).absoluteDir().filePath(QStringLiteral("restore-staging"));
}

// Also clears what an interrupted run left, as the folder name is fixed. The user's ZIP is not
// touched; only its path is forgotten.
void RestoreService::discard()
{
    m_checked.reset();
    m_zip.clear();
    removeFolder(stagingFolder());
}

QCoro::Task<restorearchive::Summary> RestoreService::check(QString zipPath)
{
    discard();
    const std::optional<QString> userId = co_await m_sync.preferences().userId();
    // Without a known user the id is empty, and the archive's account is not compared.
    QFuture<restorearchive::Checked> checking =
        QtConcurrent::run(runCheck, zipPath, stagingFolder(), userId.value_or(QString()));
    std::exception_ptr error;
    try {
        m_checked = co_await awaitFuture(std::move(checking));
        m_zip = zipPath;
    } catch (...) {
        error = std::current_exception();
    }
    if (error) {
        discard();
        std::rethrow_exception(error);
    }
    co_return m_checked->summary;
}

QCoro::Task<QString> RestoreService::apply()
{
    if (!m_checked)
        throw AppError(QStringLiteral("Choose a backup to restore first"));
    const restorearchive::Checked checked = *m_checked;
    auto unpacked = std::make_shared<QHash<QString, QString>>();
    const QString safety = QFileInfo(m_database.path())
                               .absoluteDir()
                               .filePath(QStringLiteral("gym_management.before-restore-%1.db")
                                             .arg(QDateTime::currentMSecsSinceEpoch()));
    std::exception_ptr error;
    // Tells the cleanup what a failure means. Before the swap the new photos and the safety copy
    // are of no use and go; after it the database points at those photos and the safety copy holds
    // the old data, so both stay, even if open fails.
    bool swapped = false;
    try {
        QFuture<void> staged =
            QtConcurrent::run(finishStaged, m_zip, checked.photos, m_photoFolder, checked.database, unpacked);
        co_await awaitFuture(std::move(staged));
        // Paused before the safety copy: rows synced between the copy and the swap would be lost
        // with the old file.
        co_await m_sync.pause();
        // The current data, whole, before anything replaces it.
        const QVariantList target{safety};
        auto copied = m_database.rawQuery(QString::fromLatin1("VACUUM INTO ?"), target);
        co_await std::move(copied);
        qCInfo(lcRestore, "Safety copy of the current data written to %s", qPrintable(safety));
        co_await m_database.replaceFile(checked.database);
        swapped = true;
        qCInfo(lcRestore, "Database replaced by the backup's");
        co_await m_database.open();
    } catch (...) {
        error = std::current_exception();
    }
    // Runs after success and failure alike, so a failed restore does not leave sync paused.
    m_sync.resume();
    if (error && !swapped) {
        for (const QString &path : std::as_const(*unpacked))
            QFile::remove(path);
        QFile::remove(safety);
    }
    discard();
    if (error)
        std::rethrow_exception(error);
    // What was downloaded before belongs to the old data: start over.
    co_await m_sync.preferences().setLastSyncAt(QString());
    // Announced only once the sync mark is cleared. The full run is requested last, so it starts
    // from the empty mark.
    Q_EMIT restored();
    Q_EMIT m_sync.rowsDownloaded(synctables::all());
    m_sync.requestFullRun();
    co_return safety;
}

QCoro::QmlTask RestoreService::checkArchive(const QUrl &file)
{
    return checkResult(file.isLocalFile() ? file.toLocalFile() : file.toString());
}

QCoro::QmlTask RestoreService::applyArchive()
{
    return applyResult();
}

QCoro::Task<QVariant> RestoreService::checkResult(QString path)
{
    if (m_busy)
        co_return failure(QStringLiteral("A restore is already under way"));
    // No co_await lies between the test and this call, so a second call on the same thread finds
    // the flag set.
    setBusy(true);
    QString error;
    try {
        const restorearchive::Summary s = co_await check(path);
        setBusy(false);
        co_return QVariantMap{{QStringLiteral("ok"), true},
                              {QStringLiteral("members"), s.members},
                              {QStringLiteral("payments"), s.payments},
                              {QStringLiteral("checkIns"), s.checkIns},
                              {QStringLiteral("newestChange"), s.newestChange}};
    } catch (const std::exception &e) {
        error = errorText(e);
    }
    setBusy(false);
    co_return failure(error);
}

QCoro::Task<QVariant> RestoreService::applyResult()
{
    if (m_busy)
        co_return failure(QStringLiteral("A restore is already under way"));
    setBusy(true);
    QString error;
    try {
        const QString safety = co_await apply();
        // Needed here as well, since co_return skips the call after the try block.
        setBusy(false);
        co_return QVariantMap{{QStringLiteral("ok"), true}, {QStringLiteral("safetyCopy"), safety}};
    } catch (const std::exception &e) {
        error = errorText(e);
    }
    setBusy(false);
    co_return failure(error);
}

} // namespace trelvo

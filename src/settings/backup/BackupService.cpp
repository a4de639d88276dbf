#include "settings/backup/BackupService.h"

#include "common/AppError.h"
#include "common/FutureResult.h"
#include "data/LocalDatabase.h"
#include "data/PhotoFolder.h"
#include "data/SqlConnection.h"
#include "data/Uuid.h"
#include "settings/backup/BackupArchive.h"
#include "settings/backup/SqliteFile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QSaveFile>
#include <QStandardPaths>
#include <QtConcurrent>

namespace trelvo {

namespace {

struct PhotoSource
{
    const char *table;
    const char *column;
    const char *folder;
};

// Members first, then products, equipment and staff, each in the table's own
// order.
const PhotoSource kPhotoSources[] = {
    {"members", "photo_path", "photos/members"},
    {"inventory", "photo_path", "photos/inventory"},
    {"equipment", "photo", "photos/equipment"},
    {"staff", "photo_path", "photos/staff"},
};

struct Plan
{
    QList<zipwriter::Entry> entries;
    QList<std::pair<QString, backuparchive::PhotoLink>> links; // table, link
};

QVariantMap failure(const QString &error)
{
    return {{QStringLiteral("ok"), false}, {QStringLiteral("error"), error}};
}

SqliteFile openCopy(const QString &path, SqliteFile::Mode mode)
{
    return SqliteFile(path, mode,
                      {mode == SqliteFile::Mode::Create ? QStringLiteral("Cannot create the database copy")
                                                        : QStringLiteral("Cannot open the database copy"),
                       QStringLiteral("Cannot read the database copy"),
                       QStringLiteral("Cannot write the database copy")});
}

// A page-by-page copy of the connection's database at `to`, through SQLite's
// online backup: committed changes still in the WAL are in it, and one step
// over all pages reads one snapshot, so a write during the copy cannot tear
// it. Far quicker than VACUUM INTO, which rebuilds every table and index.
void copyDatabase(sqlite3 *from, const QString &to)
{
    SqliteFile copy = openCopy(to, SqliteFile::Mode::Create);
    copy.copyFrom(from);
    copy.close();
}

// Records the photo links in the copy, on a thread of its own, and leaves it
// one plain file: it carries the live database's WAL mode.
void recordPhotoLinks(const QString &path, const QList<std::pair<QString, backuparchive::PhotoLink>> &links)
{
    SqliteFile copy = openCopy(path, SqliteFile::Mode::ReadWrite);
    copy.column(QStringLiteral("PRAGMA journal_mode=DELETE"));
    copy.exec(QStringLiteral("BEGIN"));
    copy.exec(QStringLiteral("CREATE TABLE %1 (table_name TEXT NOT NULL, row_id TEXT NOT NULL, "
                             "entry TEXT NOT NULL)")
                  .arg(BackupService::photoLinksTable()));
    const QString insert =
        QStringLiteral("INSERT INTO %1 VALUES (?, ?, ?)").arg(BackupService::photoLinksTable());
    for (const auto &[table, link] : links)
        copy.exec(insert, {table, link.rowId, link.entry});
    copy.exec(QStringLiteral("COMMIT"));
    copy.close();
}

// PRAGMA integrity_check over the finished copy, read-only, on a thread of its
// own. It runs while the archive is written (it is the slowest step of a
// backup); a copy that fails it raises `failed`, which stops the archive.
void checkSnapshot(const QString &path, std::atomic_bool *failed)
{
    QStringList problems;
    try {
        problems =
            openCopy(path, SqliteFile::Mode::ReadOnly).column(QStringLiteral("PRAGMA integrity_check"));
    } catch (const AppError &e) {
        problems = {e.message()};
    }
    if (problems != QStringList{QStringLiteral("ok")}) {
        failed->store(true);
        throw AppError(QStringLiteral("The database copy failed its integrity check: ") +
                       problems.mid(0, 3).join(QStringLiteral("; ")));
    }
}

// The database copy at `snapshot` and the photo files its rows name. Run in
// a transaction: the first read starts the snapshot, and the copy, made in
// the same transaction, reads that same one.
Plan readPlan(SqlConnection &c, const QString &snapshot, const QString &photoRoot)
{
    Plan plan;
    for (const PhotoSource &s : kPhotoSources) {
        QList<backuparchive::PhotoRow> rows;
        const QString sql = QStringLiteral("SELECT id, %1 FROM %2 WHERE %1 IS NOT NULL AND %1 <> ''")
                                .arg(QLatin1String(s.column), QLatin1String(s.table));
        for (const Row &row : c.rawQuery(sql)) {
            const QVariantList values = row.values();
            rows.append({values.value(0).toString(), values.value(1).toString()});
        }
        backuparchive::PhotoPlan photos =
            backuparchive::photoEntries(QLatin1String(s.folder), photoRoot, rows);
        plan.entries += photos.entries;
        for (const backuparchive::PhotoLink &link : std::as_const(photos.links))
            plan.links.append({QLatin1String(s.table), link});
    }
    copyDatabase(c.handle(), snapshot);
    return plan;
}

void copyFile(const QString &from, const QString &to)
{
    QFile source(from);
    if (!source.open(QIODevice::ReadOnly))
        throw AppError(QStringLiteral("Cannot read %1: %2").arg(from, source.errorString()));
    QSaveFile target(to);
    if (!target.open(QIODevice::WriteOnly))
        throw AppError(QStringLiteral("Cannot write %1: %2").arg(to, target.errorString()));
    QByteArray chunk(1 << 20, Qt::Uninitialized);
    for (;;) {
        const qint64 read = source.read(chunk.data(), chunk.size());
        if (read < 0)
            throw AppError(QStringLiteral("Cannot read %1: %2").arg(from, source.errorString()));
        if (read == 0)
            break;
        if (target.write(chunk.constData(), read) != read)
            throw AppError(QStringLiteral("Cannot write %1: %2").arg(to, target.errorString()));
    }
    // Renamed into place only now; until then the chosen name is untouched.
    if (!target.commit())
        throw AppError(QStringLiteral("Cannot write %1: %2").arg(to, target.errorString()));
}

// A folder of its own, readable by this user only, for one archive: the
// database copy and the archive are the gym's whole data, and the temporary
// folder is shared with every user of the PC.
QString makePrivateFolder(const QString &temp)
{
    const QString folder = QDir(temp).filePath(QStringLiteral("trelvo-backup-%1").arg(newId()));
    if (!QDir().mkdir(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
        throw AppError(QStringLiteral("Cannot create the folder %1").arg(folder));
    return folder;
}

// Removes a file, and the private folder it was made in once that is empty.
void removeFile(const QString &path)
{
    QFile::remove(path);
    const QFileInfo file(path);
    if (file.dir().dirName().startsWith(QLatin1String("trelvo-backup-")))
        QDir().rmdir(file.absolutePath());
}

} // namespace

BackupService *BackupService::create(QQmlEngine *, QJSEngine *)
{
    static BackupService *service = new BackupService(LocalDatabase::instance());
    QJSEngine::setObjectOwnership(service, QJSEngine::CppOwnership);
    return service;
}

BackupService::BackupService(LocalDatabase &database, QString tempFolder, QString photoFolder,
                             QObject *parent)
    : QObject(parent), m_database(database),
      m_tempFolder(tempFolder.isEmpty() ? QDir::tempPath() : tempFolder),
      m_photoFolder(photoFolder.isEmpty() ? photofolder::root() : QDir::cleanPath(photoFolder))
{
}

QString BackupService::proposedFileName()
{
    return backuparchive::fileName(QDateTime::currentDateTime());
}

QUrl BackupService::documentsFolder()
{
    return QUrl::fromLocalFile(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
}

void BackupService::setBusy(bool busy)
{
    if (m_busy == busy)
        return;
    m_busy = busy;
    Q_EMIT busyChanged();
}

void BackupService::setProgress(int done, int total)
{
    if (m_filesDone == done && m_filesTotal == total)
        return;
    m_filesDone = done;
    m_filesTotal = total;
    Q_EMIT progressChanged();
}

QCoro::Task<QString> BackupService::createBackupArchive()
{
    QFuture<QString> made = QtConcurrent::run(makePrivateFolder, m_tempFolder);
    const QDir temp(co_await awaitFuture(std::move(made)));
    const QString snapshot = temp.filePath(QStringLiteral("trelvo-snapshot-%1.db").arg(newId()));
    const QString archive = temp.filePath(proposedFileName());
    setProgress(0, 0);

    // The copy comes from SQLite itself (see copyDatabase), in one read
    // transaction with the photo rows: the photos listed are the copy's.
    auto readSnapshot = [snapshot, root = m_photoFolder](SqlConnection &c) {
        return c.transaction([&snapshot, &root](SqlConnection &c) { return readPlan(c, snapshot, root); },
                             TransactionMode::Deferred);
    };
    std::exception_ptr error;
    try {
        const Plan plan = co_await m_database.run(std::move(readSnapshot));
        QList<zipwriter::Entry> entries{{backuparchive::databaseEntry(), snapshot}};
        entries += plan.entries;
        setProgress(0, int(entries.size()));
        // Futures named, not built inside co_await: GCC 12 destroys temporaries
        // of a co_await expression twice.
        QFuture<void> recorded = QtConcurrent::run(recordPhotoLinks, snapshot, plan.links);
        co_await awaitFuture(std::move(recorded));
        QPointer<BackupService> self(this);
        auto progress = [self](int done, int total) {
            QMetaObject::invokeMethod(
                self,
                [self, done, total] {
                    if (self)
                        self->setProgress(done, total);
                },
                Qt::QueuedConnection);
        };
        // The check and the archive side by side; the archive stops when the
        // check fails, and the check's error is the one reported.
        auto badCopy = std::make_shared<std::atomic_bool>(false);
        QFuture<void> checked =
            QtConcurrent::run([snapshot, badCopy] { checkSnapshot(snapshot, badCopy.get()); });
        QFuture<void> written = QtConcurrent::run([archive, entries, progress, badCopy] {
            zipwriter::write(archive, entries, progress, badCopy.get());
            QFile::setPermissions(archive, QFile::ReadOwner | QFile::WriteOwner);
        });
        std::exception_ptr writeError;
        try {
            co_await awaitFuture(std::move(written));
        } catch (...) {
            writeError = std::current_exception();
        }
        co_await awaitFuture(std::move(checked));
        if (writeError)
            std::rethrow_exception(writeError);
    } catch (...) {
        error = std::current_exception();
    }
    QFuture<void> cleaned = QtConcurrent::run([snapshot, archive, failed = bool(error)] {
        QFile::remove(snapshot);
        if (failed)
            removeFile(archive);
    });
    co_await awaitFuture(std::move(cleaned));
    if (error)
        std::rethrow_exception(error);
    co_return archive;
}

QCoro::Task<QString> BackupService::copyArchive(QString archive, QString target)
{
    std::exception_ptr error;
    try {
        QFuture<void> copied = QtConcurrent::run(copyFile, archive, target);
        co_await awaitFuture(std::move(copied));
    } catch (...) {
        error = std::current_exception();
    }
    // Unless the user chose the archive's own path.
    if (QFileInfo(archive).absoluteFilePath() != QFileInfo(target).absoluteFilePath()) {
        QFuture<void> removed = QtConcurrent::run(removeFile, archive);
        co_await awaitFuture(std::move(removed));
    }
    if (error)
        std::rethrow_exception(error);
    co_return target;
}

QCoro::QmlTask BackupService::createArchive()
{
    return createResult();
}

QCoro::QmlTask BackupService::saveArchive(const QString &archive, const QUrl &target)
{
    return saveResult(archive, target.isLocalFile() ? target.toLocalFile() : target.toString());
}

QCoro::QmlTask BackupService::discardArchive(const QString &archive)
{
    return discardResult(archive);
}

QCoro::Task<QVariant> BackupService::createResult()
{
    if (m_busy)
        co_return QVariantMap{{QStringLiteral("ok"), false}, {QStringLiteral("busy"), true}};
    setBusy(true);
    QString error;
    try {
        const QString path = co_await createBackupArchive();
        co_return QVariantMap{{QStringLiteral("ok"), true}, {QStringLiteral("path"), path}};
    } catch (const std::exception &e) {
        error = errorText(e);
    }
    setBusy(false);
    co_return failure(error);
}

QCoro::Task<QVariant> BackupService::saveResult(QString archive, QString target)
{
    QString error;
    try {
        const QString saved = co_await copyArchive(archive, target);
        setBusy(false);
        co_return QVariantMap{{QStringLiteral("ok"), true}, {QStringLiteral("path"), saved}};
    } catch (const std::exception &e) {
        error = errorText(e);
    }
    setBusy(false);
    co_return failure(error);
}

QCoro::Task<QVariant> BackupService::discardResult(QString archive)
{
    QFuture<void> removed = QtConcurrent::run(removeFile, archive);
    co_await awaitFuture(std::move(removed));
    setBusy(false);
    co_return QVariantMap{{QStringLiteral("ok"), true}};
}

} // namespace trelvo

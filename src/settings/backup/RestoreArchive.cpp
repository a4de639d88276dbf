/*
 * Takes a backup archive apart in three steps that the caller runs in order. check reads the ZIP's
 * directory, stops at the first thing that does not fit, and unpacks just the database into a
 * staging folder to examine it. unpackPhotos then opens the ZIP again for the photo names check
 * returned, and maps each entry name to the file it wrote. relinkPhotos uses that map to rewrite
 * the photo columns of the staged database. No state is kept between the calls.
 */
#include "settings/backup/RestoreArchive.h"

#include "data/PhotoFolder.h"

#include "common/AppError.h"
#include "settings/backup/BackupArchive.h"
#include "settings/backup/SqliteFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <zip.h>

#include <memory>

namespace trelvo::restorearchive {

namespace {

// Entries that unpack to more than this many times their packed size, above a
// few megabytes, are taken for a zip bomb.
constexpr double kMaxRatio = 200.0;
constexpr qint64 kRatioFloor = 8 << 20;
constexpr qint64 kMaxEntries = 2'000'000;

const QStringList &photoFolders()
{
    static const QStringList folders{QStringLiteral("photos/members"), QStringLiteral("photos/inventory"),
                                     QStringLiteral("photos/equipment"), QStringLiteral("photos/staff")};
    return folders;
}

struct ZipCloser
{
    void operator()(zip_t *z) const { zip_discard(z); }
};
using Zip = std::unique_ptr<zip_t, ZipCloser>;

Zip openZip(const QString &path)
{
    int error = 0;
    zip_t *archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &error);
    if (!archive)
        throw AppError(QStringLiteral("This file is not a backup archive (or it is damaged)"));
    return Zip(archive);
}

// Streams one entry to a file, reading no more than it declares.
void unpack(zip_t *archive, zip_uint64_t index, qint64 size, const QString &target)
{
    zip_file_t *file = zip_fopen_index(archive, index, 0);
    if (!file)
        throw AppError(QStringLiteral("This file is not a backup archive (or it is damaged)"));
    QFile out(target);
    if (!out.open(QIODevice::WriteOnly)) {
        zip_fclose(file);
        throw AppError(QStringLiteral("Cannot write %1: %2").arg(target, out.errorString()));
    }
    QByteArray chunk(1 << 20, Qt::Uninitialized);
    qint64 total = 0;
    for (;;) {
        const zip_int64_t read = zip_fread(file, chunk.data(), zip_uint64_t(chunk.size()));
        // Tested before the write, so the target never grows past the declared size, which check
        // used for its ratio and disk space limits. A negative count is a read or checksum error
        // from libzip.
        if (read < 0 || total + read > size) {
            zip_fclose(file);
            out.close();
            QFile::remove(target);
            throw AppError(QStringLiteral("This file is not a backup archive (or it is damaged)"));
        }
        if (read == 0)
            break;
        total += read;
        if (out.write(chunk.constData(), read) != read) {
            zip_fclose(file);
            // Fetched before close, which clears the error text.
            const QString why = out.errorString();
            out.close();
            QFile::remove(target);
            throw AppError(QStringLiteral("Cannot write %1: %2").arg(target, why));
        }
    }
    zip_fclose(file);
    // An entry that ends early is as damaged as one that runs over. flush forces out the data
    // QFile still buffers, so a full disk is noticed here and not lost in the destructor.
    if (total != size || !out.flush()) {
        out.close();
        QFile::remove(target);
        throw AppError(QStringLiteral("This file is not a backup archive (or it is damaged)"));
    }
}

SqliteFile openBackupDatabase(const QString &path, SqliteFile::Mode mode)
{
    return SqliteFile(path, mode,
                      {QStringLiteral("The backup's database cannot be opened"),
                       QStringLiteral("The backup's database cannot be read"),
                       QStringLiteral("Cannot write the restored database")});
}

QString photoFolderOf(const QString &entry)
{
    return entry.section(QLatin1Char('/'), 1, 1); // members, inventory, equipment or staff
}

} // namespace

bool isAllowedEntry(const QString &name)
{
    if (name == backuparchive::databaseEntry())
        return true;
    if (name.contains(QLatin1Char('\\')) || name.startsWith(QLatin1Char('/')) ||
        name.contains(QLatin1Char(':')))
        return false;
    const QStringList parts = name.split(QLatin1Char('/'));
    // photos/members/a/b.jpg gives four parts and is refused here. photos/../a.jpg gives three,
    // but fails the folder comparison at the end.
    if (parts.size() != 3)
        return false;
    const QString file = parts.at(2);
    if (file.isEmpty() || file == QLatin1String(".") || file == QLatin1String("..") ||
        file.startsWith(QLatin1Char('.')))
        return false;
    for (QChar c : file) {
        // Control characters are refused, among them character 31, which relinkPhotos uses as its
        // field separator.
        if (c.unicode() < 0x20)
            return false;
    }
    return photoFolders().contains(parts.at(0) + QLatin1Char('/') + parts.at(1));
}

// tables must not be empty, because the newest-change query is built from one SELECT for each of
// them. A throw can leave files in stagingFolder; removing them is up to the caller, as
// RestoreService::check does.
Checked check(const QString &zipPath, const QString &stagingFolder, qint64 freeBytes, int schemaVersion,
              const QStringList &tables, const QString &userId)
{
    const Zip archive = openZip(zipPath);
    const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    if (count <= 0 || count > kMaxEntries)
        throw AppError(QStringLiteral("This file is not a backup archive (or it is damaged)"));
    Checked checked;
    qint64 total = 0;
    qint64 databaseSize = -1;
    zip_uint64_t databaseIndex = 0;
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(archive.get(), zip_uint64_t(i), 0, &st) < 0 || !(st.valid & ZIP_STAT_NAME) ||
            !(st.valid & ZIP_STAT_SIZE) || !(st.valid & ZIP_STAT_COMP_SIZE))
            throw AppError(QStringLiteral("This file is not a backup archive (or it is damaged)"));
        const QString name = QString::fromUtf8(st.name);
        // The slash is cut off before the lookup: photos/staff/ matches photos/staff and is
        // skipped. Any other folder entry goes on to isAllowedEntry, which refuses it.
        if (name.endsWith(QLatin1Char('/')) &&
            (name == QLatin1String("photos/") || photoFolders().contains(name.chopped(1))))
            continue; // a folder entry
        if (!isAllowedEntry(name))
            throw AppError(
                QStringLiteral("The archive holds a file that is not part of a backup: %1").arg(name));
        const auto size = qint64(st.size);
        // A 10,000,000-byte entry packed into 40,000 bytes is refused, as the limit is 200 *
        // 40,000 = 8,000,000. Packed into 50,000 bytes it just passes.
        if (size > kRatioFloor && double(size) > kMaxRatio * double(std::max<zip_uint64_t>(st.comp_size, 1)))
            throw AppError(QStringLiteral("The archive unpacks to far more than its size and was refused"));
        // The database is in this sum and is added once more in the free space test: 50 MB of
        // database and 300 MB of photos need 50 + 300 + 50 = 400 MB.
        total += size;
        if (name == backuparchive::databaseEntry()) {
            databaseSize = size;
            databaseIndex = zip_uint64_t(i);
        } else {
            checked.photos << name;
        }
    }
    if (databaseSize < 0)
        throw AppError(QStringLiteral("The archive holds no database"));
    // Room for the unpacked files and the safety copy of today's database.
    if (total + databaseSize > freeBytes)
        throw AppError(QStringLiteral("Not enough free disk space to restore this backup"));

    QDir().mkpath(stagingFolder);
    checked.database = QDir(stagingFolder).filePath(backuparchive::databaseEntry());
    unpack(archive.get(), databaseIndex, databaseSize, checked.database);

    const SqliteFile db = openBackupDatabase(checked.database, SqliteFile::Mode::ReadOnly);
    // SQLite answers a sound file with the single row ok. If the query throws, the list stays
    // empty, which differs from ok as well and gives the same error.
    QStringList integrity;
    try {
        integrity = db.column(QStringLiteral("PRAGMA integrity_check"));
    } catch (const AppError &) {
        // A file too broken to read its schema: damaged as well.
    }
    if (integrity != QStringList{QStringLiteral("ok")})
        throw AppError(QStringLiteral("The backup's database is damaged"));
    if (db.column(QStringLiteral("PRAGMA user_version")).value(0).toInt() > schemaVersion)
        throw AppError(QStringLiteral("This backup comes from a newer version of the program"));
    const QStringList present =
        db.column(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'"));
    for (const QString &table : tables) {
        if (!present.contains(table))
            throw AppError(QStringLiteral("The backup's database lacks the table %1").arg(table));
    }
    if (!userId.isEmpty()) {
        // Table names come from the program's own schema.
        for (const QString &table : tables) {
            const QString owner =
                table == QLatin1String("users") ? QStringLiteral("id") : QStringLiteral("user_id");
            // One row with a different owner is enough to refuse the backup, so LIMIT 1 ends the
            // search there. Rows with a NULL or empty owner count for no account and pass.
            const QString sql =
                QStringLiteral("SELECT 1 FROM \"%1\" WHERE %2 IS NOT NULL AND %2 <> '' AND %2 <> ? LIMIT 1")
                    .arg(table, owner);
            if (!db.column(sql, {userId}).isEmpty())
                throw AppError(QStringLiteral("This backup belongs to another account"));
        }
    }
    checked.summary.members =
        db.column(QStringLiteral("SELECT COUNT(*) FROM members WHERE is_deleted = 0")).value(0).toLongLong();
    checked.summary.payments =
        db.column(QStringLiteral("SELECT COUNT(*) FROM payments WHERE is_deleted = 0")).value(0).toLongLong();
    checked.summary.checkIns =
        db.column(QStringLiteral("SELECT COUNT(*) FROM attendance WHERE is_deleted = 0"))
            .value(0)
            .toLongLong();
    // Joins one SELECT per table with UNION ALL and takes the greatest of their maxima. An empty
    // table yields NULL, which MAX ignores.
    QStringList newest;
    for (const QString &table : tables)
        newest << QStringLiteral("SELECT MAX(updated_at) AS t FROM \"%1\"").arg(table);
    checked.summary.newestChange =
        db.column(QStringLiteral("SELECT MAX(t) FROM (%1)").arg(newest.join(QStringLiteral(" UNION ALL "))))
            .value(0);
    return checked;
}

// entries must be names that passed isAllowedEntry, such as Checked::photos: the folder and file
// name are cut out of them by position.
QHash<QString, QString> unpackPhotos(const QString &zipPath, const QStringList &entries,
                                     const QString &photoFolder)
{
    const Zip archive = openZip(zipPath);
    QHash<QString, QString> paths;
    try {
        for (const QString &entry : entries) {
            const zip_int64_t index =
                zip_name_locate(archive.get(), entry.toUtf8().constData(), ZIP_FL_ENC_UTF_8);
            zip_stat_t st;
            if (index < 0 || zip_stat_index(archive.get(), zip_uint64_t(index), 0, &st) < 0)
                throw AppError(QStringLiteral("This file is not a backup archive (or it is damaged)"));
            const QDir folder(photofolder::tableFolder(photoFolder, photoFolderOf(entry)));
            folder.mkpath(QStringLiteral("."));
            const QFileInfo name(photofolder::fitName(entry.section(QLatin1Char('/'), 2)));
            QString target = folder.filePath(name.fileName());
            // If a.jpg is taken, a (2).jpg is tried, then a (3).jpg. Photos written earlier in
            // this loop count as taken too, so two entries do not end up in one file.
            for (int n = 2; QFileInfo::exists(target); ++n)
                target = folder.filePath(
                    QStringLiteral("%1 (%2).%3").arg(name.completeBaseName()).arg(n).arg(name.suffix()));
            unpack(archive.get(), zip_uint64_t(index), qint64(st.size), target);
            // Added only after a complete unpack. A failed one has already removed its own partial
            // file, so the rollback below needs just the finished ones.
            paths.insert(entry, target);
        }
    } catch (...) {
        for (const QString &written : std::as_const(paths))
            QFile::remove(written);
        throw;
    }
    return paths;
}

void relinkPhotos(const QString &database, const QHash<QString, QString> &paths, const QString &linksTable)
{
    SqliteFile db = openBackupDatabase(database, SqliteFile::Mode::ReadWrite);
    const QStringList tables = db.column(
        QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name = ?"), {linksTable});
    if (tables.isEmpty())
        return;
    static const QHash<QString, QString> columns{{QStringLiteral("members"), QStringLiteral("photo_path")},
                                                 {QStringLiteral("inventory"), QStringLiteral("photo_path")},
                                                 {QStringLiteral("equipment"), QStringLiteral("photo")},
                                                 {QStringLiteral("staff"), QStringLiteral("photo_path")}};
    // column returns one string per row, so the three fields are joined with character 31 and
    // split again below.
    const QStringList links =
        db.column(QStringLiteral("SELECT table_name || char(31) || row_id || char(31) || entry FROM \"%1\"")
                      .arg(linksTable));
    // One transaction for the updates and the DROP: the file ends up with both or, after a
    // failure, with neither.
    db.exec(QStringLiteral("BEGIN"));
    for (const QString &link : links) {
        const QStringList parts = link.split(QChar(31));
        // A link that is malformed, names another table or has no unpacked file is passed over;
        // its row keeps the path it had in the backup.
        if (parts.size() != 3 || !columns.contains(parts.at(0)) || !paths.contains(parts.at(2)))
            continue;
        // The table and column come from the fixed list above, never from the file.
        db.exec(QStringLiteral("UPDATE \"%1\" SET %2 = ? WHERE id = ?")
                    .arg(parts.at(0), columns.value(parts.at(0))),
                {paths.value(parts.at(2)), parts.at(1)});
    }
    // Must go even when some links were skipped. Once this is the live database, the next backup
    // copies it and runs CREATE TABLE under the same name, which would fail if the table were
    // still there.
    db.exec(QStringLiteral("DROP TABLE \"%1\"").arg(linksTable));
    db.exec(QStringLiteral("COMMIT"));
}

} // namespace trelvo::restorearchive

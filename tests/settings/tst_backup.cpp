// The backup archive on a real WAL database: what goes in (a consistent copy
// of the database, every photo once, under distinct names), what is left
// behind (nothing), and the copy to the chosen place that never leaves a
// partial file under the chosen name.

#include "common/AppError.h"
#include "data/LocalDatabase.h"
#include "settings/backup/BackupService.h"
#include "settings/backup/ZipWriter.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>
#include <zip.h>

using namespace trelvo;

namespace {

// The archive's entries by name, with their contents.
QMap<QString, QByteArray> readArchive(const QString &path)
{
    // QMap keeps its keys sorted, so keys() can be compared with a sorted literal list whatever
    // order the entries have in the archive.
    QMap<QString, QByteArray> entries;
    int error = 0;
    zip_t *archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error);
    // An archive that cannot be opened gives an empty map, so the caller's comparison of entry
    // names fails.
    if (!archive)
        return entries;
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        zip_stat_index(archive, zip_uint64_t(i), 0, &st);
        QByteArray bytes(qsizetype(st.size), Qt::Uninitialized);
        zip_file_t *file = zip_fopen_index(archive, zip_uint64_t(i), 0);
        zip_fread(file, bytes.data(), st.size);
        zip_fclose(file);
        entries.insert(QString::fromUtf8(st.name), bytes);
    }
    zip_close(archive);
    return entries;
}

// Runs a query on a database file and returns the first column of each row.
QStringList column(const QString &file, const char *sql)
{
    QStringList values;
    sqlite3 *db = nullptr;
    sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) == SQLITE_OK) {
        while (sqlite3_step(stmt) == SQLITE_ROW)
            values << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)));
    }
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return values;
}

// Creates the parent folders first, so a test can name a nested path directly. WriteOnly
// truncates, so an existing file is replaced.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

// init() gives each test a fresh database in WAL mode and an empty working folder, and cleanup()
// takes them away again, also between the rows of a data-driven test. Photos, database and working
// folder all lie below m_dir, so wiping that one folder resets everything but m_outside.
class BackupTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir; // also the photo folder
    // A sibling of m_dir, for files the archive must not pick up.
    QTemporaryDir m_outside;
    std::unique_ptr<LocalDatabase> m_db;
    QString m_temp;

    // filePath() joins without resolving "..", which lets a test build a path that starts inside
    // m_dir and ends outside it.
    QString path(const QString &name) const { return QDir(m_dir.path()).filePath(name); }

    // Table and column go into the SQL text because placeholders can bind only values; id, photo
    // and the deletion flag are bound. The photo column is a parameter since equipment calls it
    // photo and the other tables photo_path.
    void insertPhotoRow(const char *table, const char *column, const QString &id, const QString &photo,
                        bool deleted = false)
    {
        test::await(m_db->execute(QStringLiteral("INSERT INTO %1 (id, %2, is_deleted) VALUES (?, ?, ?)")
                                      .arg(QLatin1String(table), QLatin1String(column)),
                                  {id, photo, deleted ? 1 : 0}));
    }

private slots:
    void init()
    {
        QVERIFY(m_dir.isValid());
        m_temp = path(QStringLiteral("tmp"));
        QDir().mkpath(m_temp);
        m_db = std::make_unique<LocalDatabase>(path(QStringLiteral("db/gym_management.db")));
        test::await(m_db->open());
        // The archive test needs a commit that still sits in the WAL, so any other journal mode
        // stops here rather than making that check meaningless.
        QCOMPARE(test::await(m_db->rawQuery(QStringLiteral("PRAGMA journal_mode")))
                     .first()
                     .values()
                     .first()
                     .toString(),
                 QStringLiteral("wal"));
    }

    void cleanup()
    {
        // The database has to be closed before its files are removed.
        m_db.reset();
        QDir(m_dir.path()).removeRecursively();
        // QTemporaryDir makes its folder only once, at construction, so the path is created again
        // for the next test.
        QDir().mkpath(m_dir.path());
    }

    void archiveHoldsTheDatabaseAndEveryPhoto()
    {
        writeFile(path("a/photo.jpg"), "first member");
        writeFile(path("b/photo.jpg"), "second member");
        writeFile(path("shop/cola.png"), "cola");
        writeFile(path("shop/gone.png"), "deleted product");
        writeFile(path("gym/bike.jpg"), "bike");
        writeFile(path("team/coach.jpg"), "coach");
        QDir().mkpath(path("folder.jpg"));
        insertPhotoRow("members", "photo_path", "m1", path("a/photo.jpg"));
        insertPhotoRow("members", "photo_path", "m2", path("b/photo.jpg"));
        insertPhotoRow("members", "photo_path", "m3", path("a/photo.jpg")); // same file as m1
        insertPhotoRow("members", "photo_path", "m4", path("missing.jpg"));
        insertPhotoRow("members", "photo_path", "m5", path("folder.jpg"));
        insertPhotoRow("inventory", "photo_path", "p1", path("shop/cola.png"));
        insertPhotoRow("inventory", "photo_path", "p2", path("shop/gone.png"), true);
        insertPhotoRow("equipment", "photo", "e1", path("gym/bike.jpg"));
        insertPhotoRow("staff", "photo_path", "s1", path("team/coach.jpg"));
        // Files outside the photo folder, named by a row that came from elsewhere.
        writeFile(m_outside.filePath("id_rsa"), "private key");
        insertPhotoRow("members", "photo_path", "m6", m_outside.filePath("id_rsa"));
        insertPhotoRow("staff", "photo_path", "s2",
                       path("a/../../") + QFileInfo(m_outside.path()).fileName() + "/id_rsa");
        // Committed a moment before: it sits in the WAL, not yet in the file.
        insertPhotoRow("members", "photo_path", "latest", QString());

        // The third argument is the photo folder. The rows m6 and s2 point outside it, m6 plainly
        // and s2 through ".." after a prefix that lies inside, so comparing the start of the path
        // alone would let s2 in.
        BackupService service(*m_db, m_temp, m_dir.path());
        QSignalSpy progress(&service, &BackupService::progressChanged);
        const QString archive = test::await(service.createBackupArchive());
        // Matches for example gym_backup_2024-03-05_17-08-00.zip.
        QVERIFY2(QFileInfo(archive).fileName().contains(
                     QRegularExpression("^gym_backup_\\d{4}-\\d\\d-\\d\\d_\\d\\d-\\d\\d-\\d\\d\\.zip$")),
                 qPrintable(archive));
        // Alone in a folder of its own that only this user can enter.
        const QFileInfo folder(QFileInfo(archive).absolutePath());
        QCOMPARE(QDir(m_temp).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 QStringList{folder.fileName()});
        QCOMPARE(QDir(folder.filePath()).entryList(QDir::Files), QStringList{QFileInfo(archive).fileName()});
        // In QFile::Permissions the low two hex digits are group (0x0070) and others (0x0007);
        // zero means neither has any right.
        const auto groupAndOthers = [](QFile::Permissions p) { return int(p & 0x0077); };
        QCOMPARE(groupAndOthers(folder.permissions()), 0);
        QCOMPARE(groupAndOthers(QFileInfo(archive).permissions()), 0);
        QVERIFY(QFileInfo(archive).permissions().testFlags(QFile::ReadOwner | QFile::WriteOwner));
        QVERIFY(progress.count() > 0);
        QCOMPARE(service.filesDone(), service.filesTotal());

        const QMap<QString, QByteArray> entries = readArchive(archive);
        // An entry is named by photos, table and file name. The second photo.jpg among the members
        // would collide with the first, so it takes its row id: m2_photo.jpg. m3 shares m1's file
        // and adds no entry, the deleted product p2 is kept, and m4 (missing), m5 (a folder), m6
        // and s2 (outside) are left out: six photos plus the database.
        QCOMPARE(entries.keys(),
                 (QStringList{"gym_management.db", "photos/equipment/bike.jpg", "photos/inventory/cola.png",
                              "photos/inventory/gone.png", "photos/members/m2_photo.jpg",
                              "photos/members/photo.jpg", "photos/staff/coach.jpg"}));
        QCOMPARE(entries.value("photos/members/photo.jpg"), QByteArray("first member"));
        QCOMPARE(entries.value("photos/members/m2_photo.jpg"), QByteArray("second member"));

        // Written out alone, without a -wal file beside it, so the row "latest" can be found only
        // if the archived database itself contains it.
        const QString copy = path("copy.db");
        writeFile(copy, entries.value("gym_management.db"));
        QCOMPARE(column(copy, "PRAGMA integrity_check"), QStringList{"ok"});
        QVERIFY(column(copy, "SELECT id FROM members").contains("latest"));
        // Seven links for six photos, because m1 and m3 both point to photos/members/photo.jpg.
        // Rows whose photo was left out have no link.
        QCOMPARE(column(copy, "SELECT row_id || '=' || entry FROM backup_photo_entries ORDER BY row_id"),
                 (QStringList{"e1=photos/equipment/bike.jpg", "m1=photos/members/photo.jpg",
                              "m2=photos/members/m2_photo.jpg", "m3=photos/members/photo.jpg",
                              "p1=photos/inventory/cola.png", "p2=photos/inventory/gone.png",
                              "s1=photos/staff/coach.jpg"}));
        // The live database is untouched by the links table.
        QVERIFY(column(m_db->path(), "SELECT name FROM sqlite_master WHERE name = 'backup_photo_entries'")
                    .isEmpty());
    }

    void copyGoesThroughATemporaryFile_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("ok");
        QTest::addRow("a new file") << "out/backup.zip" << true;
        QTest::addRow("without .zip") << "out/backup" << true;
        QTest::addRow("over an old backup") << "old/backup.zip" << true;
        QTest::addRow("a folder that does not exist") << "nowhere/deeper/backup.zip" << false;
        QTest::addRow("a read-only folder") << "locked/backup.zip" << false;
    }

    // Makes an archive, copies it to the row's target and checks both ends. Whether the copy
    // succeeds or throws AppError, the archive and its folder must be gone from m_temp. The
    // target's folder must hold one file after success and none after failure.
    void copyGoesThroughATemporaryFile()
    {
        QFETCH(QString, target);
        QFETCH(bool, ok);
        QDir().mkpath(path("out"));
        writeFile(path("old/backup.zip"), "old contents");
        QDir().mkpath(path("locked"));
        // Without the owner's write right the folder can be entered and listed, but no file can be
        // created in it.
        QFile::setPermissions(path("locked"), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        // Some accounts, such as root, ignore that right; the probe tries it out, since the copy
        // would not fail as expected there.
        if (target.startsWith("locked") && QFile(path("locked/probe")).open(QIODevice::WriteOnly))
            QSKIP("running with rights that write into any folder");

        BackupService service(*m_db, m_temp);
        const QString archive = test::await(service.createBackupArchive());
        // Read before the copy, because copyArchive() removes the archive.
        const QByteArray bytes = [&] {
            QFile f(archive);
            f.open(QIODevice::ReadOnly);
            return f.readAll();
        }();
        bool failed = false;
        try {
            QCOMPARE(test::await(service.copyArchive(archive, path(target))), path(target));
        } catch (const AppError &) {
            failed = true;
        }
        // Writable again before the checks, since a failing one leaves the function at once and
        // cleanup() must be able to delete the folder.
        QFile::setPermissions(path("locked"),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QCOMPARE(failed, !ok);
        QVERIFY(!QFile::exists(archive));
        QCOMPARE(QDir(m_temp).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{});
        if (ok) {
            QFile saved(path(target));
            QVERIFY(saved.open(QIODevice::ReadOnly));
            QCOMPARE(saved.readAll(), bytes);
        } else {
            QVERIFY(!QFile::exists(path(target)));
        }
        // No stray temporary file beside the chosen one.
        QCOMPARE(QDir(QFileInfo(path(target)).absolutePath()).entryList(QDir::Files | QDir::Hidden).size(),
                 ok ? 1 : 0);
    }

    // A photo that exists but cannot be read fails the whole backup, unlike a missing one, which
    // is skipped. The working folder must be empty afterwards, so no half-written archive stays
    // behind.
    void unreadablePhotoFailsWithoutLeavingAnything()
    {
        writeFile(path("a/secret.jpg"), "x");
        QFile::setPermissions(path("a/secret.jpg"), QFileDevice::WriteOwner);
        insertPhotoRow("members", "photo_path", "m1", path("a/secret.jpg"));
        if (QFile(path("a/secret.jpg")).open(QIODevice::ReadOnly))
            QSKIP("running with rights that read any file");
        BackupService service(*m_db, m_temp, m_dir.path());
        QVERIFY_THROWS_EXCEPTION(AppError, test::await(service.createBackupArchive()));
        QCOMPARE(QDir(m_temp).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{});
    }
};

QTEST_GUILESS_MAIN(BackupTest)
#include "tst_backup.moc"

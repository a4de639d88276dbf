// Photos of members, products and staff travelling through the backend's
// object storage from one PC to another.

#include "data/PhotoFolder.h"
#include "data/Timestamp.h"
#include "settings/backup/BackupService.h"
#include "synctest.h"

#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QTest>

#include <zip.h>

using namespace trelvo;
using namespace trelvo::test;

namespace {

// Tests how member, product and staff pictures travel from one PC to another, against a running
// development backend. A test builds its own Gym, puts rows, files and stored objects in place,
// runs PC A so that they go up, then runs PC B and inspects B's rows, files and log. The order
// matters: B can only bring down what A's run has sent. Some addresses and paths are set with
// plain SQL, because the photo step would not write them itself. The tests share nothing but the
// backend client, which initTestCase creates before the first of them.
QString writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // A short write counts as a failure too, since write() then returns fewer bytes or -1. qFatal
    // ends the whole process, so no test goes on with half a picture.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened reads as empty, so comparing with a non-empty picture fails
    // without a separate check that the file exists.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Every file below the folder, relative to it.
QStringList filesBelow(const QString &folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(folder).relativeFilePath(it.next());
    files.sort();
    return files;
}

// A null QVariant as photoPath makes a member without a picture. The id is left out: most callers
// take the one that insert returns, and a caller that needs its own sets it on the row first.
Row member(const QString &name, const QVariant &photoPath)
{
    return {{QStringLiteral("name"), name},
            {QStringLiteral("status"), QStringLiteral("active")},
            {QStringLiteral("photo_path"), photoPath},
            {QStringLiteral("created_at"), Timestamp::now().toString()}};
}

// The names of an archive's entries.
QStringList archiveEntries(const QString &path)
{
    QStringList names;
    int error = 0;
    zip_t *archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error);
    // An invented entry name stands for an archive that will not open. It differs from the
    // expected list, so the comparison fails and prints the reason.
    if (!archive)
        return {QStringLiteral("<unreadable archive>")};
    for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i)
        names << QString::fromUtf8(zip_get_name(archive, zip_uint64_t(i), ZIP_FL_ENC_GUESS));
    zip_close(archive);
    return names;
}

bool anyLineStartsWith(const LogLines &log, const QString &start)
{
    return std::any_of(log.lines().begin(), log.lines().end(),
                       [&start](const QString &line) { return line.startsWith(start); });
}

} // namespace

class SyncPhotosTest : public QObject
{
    Q_OBJECT

    std::optional<DevBackendTestClient> m_backend;

    QString token(const DevBackendTestClient::User &user) { return m_backend->signIn(user).accessToken; }

private slots:
    // Qt Test calls this once before the tests. They dereference the optional without asking, so
    // it must hold a client by then.
    void initTestCase() { m_backend = DevBackendTestClient::fromEnvironment(); }

    void memberPhotoReachesASecondPc()
    {
        Gym gym(*m_backend, QStringLiteral("photo"));
        TestPc &a = gym.pc(0), &b = gym.pc(1);
        const auto &user = gym.user();
        // The length 18 covers the 4 escaped bytes, the 13 characters after them and the literal's
        // closing NUL. The picture is thus no valid UTF-8 text, and a step that treated it as text
        // would change it.
        const QByteArray picture("\xff\xd8\xff\xe0 a small jpeg", 18);
        QDir().mkpath(a.photos() + QStringLiteral("/members"));
        const QString file = writeFile(a.photos() + QStringLiteral("/members/face.jpg"), picture);
        const QString id = a.insert(QStringLiteral("members"), member(QStringLiteral("Gil"), file));
        const QString updatedAt = a.row(QStringLiteral("members"), id)->value(u"updated_at").toString();

        LogLines log;
        a.run();
        const Row uploaded = *a.row(QStringLiteral("members"), id);
        const QString url = uploaded.value(u"online_photo_path").toString();
        // The object lies under the user's id, and its name starts with the row's id and an
        // underscore. What follows the underscore is left open here, up to the extension, because
        // it changes with each upload.
        const QString prefix = m_backend->url().toString() + QStringLiteral("/storage/v1/object/public/") +
                               user.id + QLatin1Char('/') + id + QLatin1Char('_');
        QVERIFY2(url.startsWith(prefix) && url.endsWith(QStringLiteral(".jpg")), qPrintable(url));
        QVERIFY(log.contains(QStringLiteral("Image uploaded to ") + url));
        QCOMPARE(uploaded.value(u"updated_at").toString(), updatedAt); // the photo step changes nothing else
        QCOMPARE(uploaded.value(u"dirty").toLongLong(), 0);
        const QJsonObject remote = *backendRow(*m_backend, token(user), QStringLiteral("members"), id);
        QCOMPARE(remote.value("online_photo_path").toString(), url);
        QVERIFY(remote.value("photo_path").isNull()); // this PC's path stays here

        log.clear();
        b.run();
        // The last segment of the address already starts with the row's id, and the local copy
        // puts the id in front once more. B's file name therefore holds the id twice.
        const QString objectName = url.section(QLatin1Char('/'), -1);
        const QString expected =
            b.photos() + QStringLiteral("/members/") + id + QLatin1Char('_') + objectName;
        const Row downloaded = *b.row(QStringLiteral("members"), id);
        QCOMPARE(downloaded.value(u"photo_path").toString(), expected);
        QCOMPARE(readFile(expected), picture);
        QVERIFY(
            log.contains(QStringLiteral("Starting download of image for table members, record ID: ") + id));
        QVERIFY(log.contains(QStringLiteral("Image downloaded to ") + expected));

        // Uploaded again with the row, under a new name each time.
        a.update(QStringLiteral("members"), id, member(QStringLiteral("Gil 2"), file));
        QTest::qWait(2); // a new millisecond for the object name
        a.run();
        const QString second = a.row(QStringLiteral("members"), id)->value(u"online_photo_path").toString();
        QVERIFY(!second.isEmpty());
        QVERIFY(second != url);
    }

    // Rows whose picture cannot go up travel without a new address; rows
    // whose picture cannot come down keep this PC's own photo_path (none).
    void missingPictures()
    {
        Gym gym(*m_backend, QStringLiteral("nophoto"));
        TestPc &a = gym.pc(0), &b = gym.pc(1);
        const auto &user = gym.user();
        const QString gone = a.photos() + QStringLiteral("/inventory/deleted.png");
        const QString productId =
            a.insert(QStringLiteral("inventory"), {{QStringLiteral("product_name"), QStringLiteral("Shake")},
                                                   {QStringLiteral("photo_path"), gone}});
        const QString memberId =
            a.insert(QStringLiteral("members"), member(QStringLiteral("No photo"), QVariant()));
        const QString lostId = a.insert(QStringLiteral("staff"),
                                        {{QStringLiteral("name"), QStringLiteral("Lost")},
                                         {QStringLiteral("photo_path"), QStringLiteral("/elsewhere/x.jpg")}});
        // A well-formed address of an object that is not uploaded, so B has something to fetch and
        // the fetch has to fail. It is set before A's first run and therefore goes up together
        // with the new row.
        const QString address = a.cloud().publicObjectUrl(user.id, lostId + QStringLiteral("_1.jpg"));
        a.execute(QStringLiteral("UPDATE staff SET online_photo_path = ? WHERE id = ?"), {address, lostId});

        LogLines log;
        a.run();
        QVERIFY(log.contains(QStringLiteral("Image file not found at ") + gone +
                             QStringLiteral(", skipping upload")));
        QVERIFY(log.contains(QStringLiteral("Invalid image path: null")));
        QVERIFY(log.contains(QStringLiteral("Image file not found at /elsewhere/x.jpg, skipping upload")));
        QVERIFY(!std::any_of(log.lines().begin(), log.lines().end(), [](const QString &line) {
            return line.startsWith(QStringLiteral("Image uploaded"));
        }));
        // isNull() is true for a JSON null but false for a key missing from the answer, so this
        // also shows that the backend sent the column.
        QVERIFY(backendRow(*m_backend, token(user), QStringLiteral("inventory"), productId)
                    ->value("online_photo_path")
                    .isNull());
        QVERIFY(backendRow(*m_backend, token(user), QStringLiteral("members"), memberId)
                    ->value("photo_path")
                    .isNull());

        log.clear();
        b.run();
        // This line comes from the product or the member, which have no address. The failed
        // download checked next belongs to the staff row, the only one that has one.
        QVERIFY(log.contains(QStringLiteral("Invalid online URL: null")));
        QVERIFY(std::any_of(log.lines().begin(), log.lines().end(), [](const QString &line) {
            return line.startsWith(QStringLiteral("Image download failed: "));
        }));
        QVERIFY(b.row(QStringLiteral("staff"), lostId)->value(u"photo_path").isNull());
        QVERIFY(b.row(QStringLiteral("inventory"), productId)->value(u"photo_path").isNull());
    }

    // Object names and row ids holding path characters: requests carry the
    // name encoded, and the local copy stays a plain file in its folder.
    void pathCharactersStayInTheirFolder()
    {
        Gym gym(*m_backend, QStringLiteral("paths"));
        TestPc &a = gym.pc(0), &b = gym.pc(1);
        const auto &user = gym.user();
        // Unescaped, the name reads ..\..\C:evil.jpg, with parent steps, backslashes and a drive
        // colon. It holds no forward slash, so it is still a single segment of the object's
        // address.
        const QString odd = QStringLiteral("..\\..\\C:evil.jpg");
        await(a.cloud().uploadObject(user.id, odd, QByteArray("odd picture"), QStringLiteral("image/jpeg"),
                                     true));
        // The row has no picture file, so A's run uploads nothing for it. The address has to be
        // written by SQL to point at the object stored above.
        const QString oddId = a.insert(QStringLiteral("members"), member(QStringLiteral("Odd"), QVariant()));
        a.execute(QStringLiteral("UPDATE members SET online_photo_path = ? WHERE id = ?"),
                  {a.cloud().publicObjectUrl(user.id, odd), oddId});

        // An address whose name would climb out of the bucket.
        const QString climbing = m_backend->url().toString() + QStringLiteral("/storage/v1/object/public/") +
                                 user.id + QStringLiteral("/..%2F..%2F") + user.id +
                                 QStringLiteral("%2Fx.jpg");
        // Decoded, the end of this address reads ../../, then the user's id and /x.jpg. No object
        // is stored for it, and B is expected to end up without a photo_path.
        const QString climbId =
            a.insert(QStringLiteral("members"), member(QStringLiteral("Climb"), QVariant()));
        a.execute(QStringLiteral("UPDATE members SET online_photo_path = ? WHERE id = ?"),
                  {climbing, climbId});

        // A row id with separators in it, its picture stored under a plain name.
        const QString slashId = QStringLiteral("../../") + newId();
        await(a.cloud().uploadObject(user.id, QStringLiteral("p.png"), QByteArray("png bytes"),
                                     QStringLiteral("image/png"), true));
        Row slashRow = member(QStringLiteral("Slash"), QVariant());
        slashRow.set(QStringLiteral("id"), slashId);
        slashRow.set(QStringLiteral("online_photo_path"),
                     a.cloud().publicObjectUrl(user.id, QStringLiteral("p.png")));
        a.insert(QStringLiteral("members"), slashRow);
        a.run();

        LogLines log;
        b.run();
        const QString folder = QStringLiteral("photos/members/");
        const QString oddPath = b.row(QStringLiteral("members"), oddId)->value(u"photo_path").toString();
        QCOMPARE(oddPath, b.folder() + QLatin1Char('/') + folder + oddId + QStringLiteral("_____C_evil.jpg"));
        QCOMPARE(readFile(oddPath), QByteArray("odd picture"));
        QVERIFY(b.row(QStringLiteral("members"), climbId)->value(u"photo_path").isNull());
        const QString slashPath = b.row(QStringLiteral("members"), slashId)->value(u"photo_path").toString();
        QVERIFY2(slashPath.startsWith(b.folder() + QLatin1Char('/') + folder) &&
                     !slashPath.contains(QStringLiteral("..")),
                 qPrintable(slashPath));
        QCOMPARE(readFile(slashPath), QByteArray("png bytes"));

        // Nothing anywhere else in the PC's folder.
        const QStringList files = filesBelow(b.folder());
        // A file passes if it lies in photos/members/ or nowhere under photos. A copy that slipped
        // one level up, into photos itself, fails here.
        for (const QString &file : files)
            QVERIFY2(file.startsWith(folder) || !file.startsWith(QStringLiteral("photos")), qPrintable(file));
        QCOMPARE(filesBelow(b.photos()).size(), 2);
    }
    // A photo_path written into the backend by anyone (another client, the
    // REST API) names a file on some other PC, or a planted one on this PC:
    // it is never stored here, and a path that an older release did store is
    // never read, uploaded or archived.
    void serverPhotoPathsStayOutside_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("outcome");
        // "{pc}" is the downloading PC's own folder, where the secrets lie.
        const QStringList values = {
            QStringLiteral("{pc}/secret/id_rsa"),
            QStringLiteral("C:\\Users\\desk\\.ssh\\id_rsa"),
            QStringLiteral("\\\\evil-host\\share\\x.jpg"),
            QStringLiteral("{pc}/photos/members/../../secret/id_rsa"),
            QStringLiteral("{pc}/photos/members/x") + QChar(0) + QStringLiteral("/../../../secret/id_rsa"),
            QStringLiteral("{pc}/secret/") + QString(3000, QLatin1Char('x')) + QStringLiteral(".jpg"),
            QStringLiteral("{pc}/secret/عکس شخصی.png"),
        };
        // These labels follow the order of the values and are matched to them by index. They keep
        // the NUL and the 3000 characters out of the names of the test rows.
        const QStringList names = {QStringLiteral("absolute"), QStringLiteral("drive"),
                                   QStringLiteral("UNC"),      QStringLiteral("../"),
                                   QStringLiteral("NUL"),      QStringLiteral("very long"),
                                   QStringLiteral("non-Latin")};
        // Seven values times three outcomes give 21 rows. Each value is thus tried when there is
        // nothing to fetch, when the fetch fails and when the fetched picture cannot be saved, the
        // moments at which a planted path could be left standing.
        for (const QString outcome : {QStringLiteral("no address"), QStringLiteral("missing object"),
                                      QStringLiteral("unwritable name")}) {
            for (qsizetype i = 0; i < values.size(); ++i)
                QTest::addRow("%s, %s", qPrintable(names.at(i)), qPrintable(outcome))
                    << values.at(i) << outcome;
        }
    }
    void serverPhotoPathsStayOutside()
    {
        QFETCH(QString, value);
        QFETCH(QString, outcome);
        Gym gym(*m_backend, QStringLiteral("planted"));
        TestPc &a = gym.pc(0), &b = gym.pc(1);
        const auto &user = gym.user();
        // The folder is known only once the Gym exists, so the placeholder is filled here. Both
        // climbing values then point to secret/id_rsa: two steps up from photos/members reach the
        // PC's folder, and from photos/members/x it takes three.
        value.replace(QStringLiteral("{pc}"), b.folder());
        // Secrets beside the photo folder: a key, and a real picture.
        QDir().mkpath(b.folder() + QStringLiteral("/secret"));
        writeFile(b.folder() + QStringLiteral("/secret/id_rsa"), "PRIVATE KEY");
        // One of the values names this picture. The file exists and can be decoded, so a refusal
        // of that path cannot be put down to a missing or broken image.
        QImage picture(8, 8, QImage::Format_RGB32);
        picture.fill(Qt::red);
        QVERIFY(picture.save(b.folder() + QStringLiteral("/secret/عکس شخصی.png")));

        const QString id = a.insert(QStringLiteral("members"), member(QStringLiteral("Planted"), QVariant()));
        QString address;
        if (outcome != QStringLiteral("no address")) {
            const QString object = id + QStringLiteral("_1.jpg");
            address = a.cloud().publicObjectUrl(user.id, object);
            if (outcome == QStringLiteral("unwritable name")) {
                await(a.cloud().uploadObject(user.id, object, QByteArray("picture"),
                                             QStringLiteral("image/jpeg"), true));
                // A folder where the download's file would go.
                QDir().mkpath(b.photos() + QStringLiteral("/members/") + id + QLatin1Char('_') + object);
            }
        }
        // A's row has to reach the backend first. The upsert below then writes over it with a
        // later stamp, and B receives the planted version.
        a.run();
        // Written straight into the backend, newer than the row A sent.
        const QJsonObject planted{
            {QStringLiteral("id"), id},
            {QStringLiteral("user_id"), user.id},
            {QStringLiteral("name"), QStringLiteral("Planted")},
            {QStringLiteral("photo_path"), value},
            {QStringLiteral("online_photo_path"), address.isEmpty() ? QJsonValue() : QJsonValue(address)},
            {QStringLiteral("updated_at"), Timestamp::now().toString()}};
        QString refused;
        // A failed upsert comes out of await as an exception. Its text is kept because only a
        // value with a NUL may be refused. In that case the row stays as A sent it, with neither a
        // path nor an address.
        try {
            await(a.cloud().upsert(QStringLiteral("members"), QJsonArray{planted}, planted.keys()));
        } catch (const std::exception &e) {
            refused = errorText(e); // a text the database cannot hold (NUL)
        }
        QVERIFY2(refused.isEmpty() || value.contains(QChar(0)), qPrintable(refused));

        LogLines log;
        b.run();
        QVERIFY(b.row(QStringLiteral("members"), id)->value(u"photo_path").isNull());
        QVERIFY(!photofolder::isInside(b.photos(), value)); // what every screen asks before showing

        // As an older release stored it, then an ordinary edit here.
        b.execute(QStringLiteral("UPDATE members SET photo_path = ? WHERE id = ?"), {value, id});
        // The edit gives B's next run a row to send, and with it a reason for the photo step to
        // look at the stored path. Without it the run could pass the row by, and the missing
        // upload line would prove nothing.
        b.update(QStringLiteral("members"), id, {{QStringLiteral("name"), QStringLiteral("Planted 2")}});
        log.clear();
        b.run();
        QVERIFY2(!anyLineStartsWith(log, QStringLiteral("Image uploaded")),
                 qPrintable(log.lines().join('\n')));
        const QJsonObject remote = *backendRow(*m_backend, token(user), QStringLiteral("members"), id);
        QCOMPARE(remote.value("name").toString(), QStringLiteral("Planted 2"));
        // An upload by B would have put a new address here. It must still be the planted one, or
        // empty where the upsert was refused.
        QCOMPARE(remote.value("online_photo_path").toString(), refused.isEmpty() ? address : QString());

        QTemporaryDir temp;
        BackupService backup(b.db(), temp.path(), b.photos());
        const QString archive = await(backup.createBackupArchive());
        // The whole list is compared, so a single extra entry fails the test, even for a value
        // that names an existing file on B.
        QCOMPARE(archiveEntries(archive), QStringList{QStringLiteral("gym_management.db")});
    }

    // A long name in Persian letters takes two bytes a letter: the local copy
    // is cut by bytes, to a name the file system takes, extension kept.
    void longNonLatinObjectName()
    {
        Gym gym(*m_backend, QStringLiteral("longname"));
        TestPc &a = gym.pc(0), &b = gym.pc(1);
        const auto &user = gym.user();
        // 200 letters of two bytes each and the extension make 404 bytes, more than the 255 that
        // common file systems allow for one name.
        const QString object = QString(200, QChar(0x0639)) + QStringLiteral(".jpg"); // ع…ع.jpg
        await(
            a.cloud().uploadObject(user.id, object, QByteArray("long"), QStringLiteral("image/jpeg"), true));
        const QString id = a.insert(QStringLiteral("members"), member(QStringLiteral("Long"), QVariant()));
        a.execute(QStringLiteral("UPDATE members SET online_photo_path = ? WHERE id = ?"),
                  {a.cloud().publicObjectUrl(user.id, object), id});
        a.run();
        b.run();
        const QString path = b.row(QStringLiteral("members"), id)->value(u"photo_path").toString();
        QVERIFY2(!path.isEmpty(), "the photo did not come down");
        QCOMPARE(readFile(path), QByteArray("long"));
        const QString name = QFileInfo(path).fileName();
        // The limit counts UTF-8 bytes, not characters. The id and its underscore use up part of
        // the 200, and the letters and the extension share what is left.
        QVERIFY2(name.toUtf8().size() <= 200, qPrintable(name));
        QVERIFY(name.endsWith(QStringLiteral(".jpg")));
        QVERIFY(name.startsWith(id + QStringLiteral("_") + QChar(0x0639)));
    }
};

// A core application is enough: unlike QPixmap, QImage can be filled and saved without a GUI
// application.
QTEST_GUILESS_MAIN(SyncPhotosTest)
#include "tst_sync_photos.moc"

// Photos of members, products and staff travelling through the backend's
// object storage from one PC to another.

#include "data/Timestamp.h"
#include "synctest.h"

#include <QDirIterator>
#include <QFile>
#include <QTest>

using namespace trelvo;
using namespace trelvo::test;

namespace {

QString writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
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

Row member(const QString &name, const QVariant &photoPath)
{
    return {{QStringLiteral("name"), name},
            {QStringLiteral("status"), QStringLiteral("active")},
            {QStringLiteral("photo_path"), photoPath},
            {QStringLiteral("created_at"), Timestamp::now().toString()}};
}

} // namespace

class SyncPhotosTest : public QObject
{
    Q_OBJECT

    std::optional<DevBackendTestClient> m_backend;

    QString token(const DevBackendTestClient::User &user) { return m_backend->signIn(user).accessToken; }

private slots:
    void initTestCase() { m_backend = DevBackendTestClient::fromEnvironment(); }

    void memberPhotoReachesASecondPc()
    {
        Gym gym(*m_backend, QStringLiteral("photo"));
        TestPc &a = gym.pc(0), &b = gym.pc(1);
        const auto &user = gym.user();
        const QByteArray picture("\xff\xd8\xff\xe0 a small jpeg", 18);
        const QString file = writeFile(a.folder() + QStringLiteral("/face.jpg"), picture);
        const QString id = a.insert(QStringLiteral("members"), member(QStringLiteral("Gil"), file));
        const QString updatedAt = a.row(QStringLiteral("members"), id)->value(u"updated_at").toString();

        LogLines log;
        a.run();
        const Row uploaded = *a.row(QStringLiteral("members"), id);
        const QString url = uploaded.value(u"online_photo_path").toString();
        const QString prefix = m_backend->url().toString() + QStringLiteral("/storage/v1/object/public/") +
                               user.id + QLatin1Char('/') + id + QLatin1Char('_');
        QVERIFY2(url.startsWith(prefix) && url.endsWith(QStringLiteral(".jpg")), qPrintable(url));
        QVERIFY(log.contains(QStringLiteral("Image uploaded to ") + url));
        QCOMPARE(uploaded.value(u"updated_at").toString(), updatedAt); // the photo step changes nothing else
        QCOMPARE(uploaded.value(u"dirty").toLongLong(), 0);
        QCOMPARE(backendRow(*m_backend, token(user), QStringLiteral("members"), id)
                     ->value("online_photo_path")
                     .toString(),
                 url);

        log.clear();
        b.run();
        const QString objectName = url.section(QLatin1Char('/'), -1);
        const QString expected =
            b.documents() + QStringLiteral("/images/members/") + id + QLatin1Char('_') + objectName;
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
    // whose picture cannot come down keep the other PC's photo_path.
    void missingPictures()
    {
        Gym gym(*m_backend, QStringLiteral("nophoto"));
        TestPc &a = gym.pc(0), &b = gym.pc(1);
        const auto &user = gym.user();
        const QString gone = a.folder() + QStringLiteral("/deleted.png");
        const QString productId =
            a.insert(QStringLiteral("inventory"), {{QStringLiteral("product_name"), QStringLiteral("Shake")},
                                                   {QStringLiteral("photo_path"), gone}});
        const QString memberId =
            a.insert(QStringLiteral("members"), member(QStringLiteral("No photo"), QVariant()));
        const QString lostId = a.insert(QStringLiteral("staff"),
                                        {{QStringLiteral("name"), QStringLiteral("Lost")},
                                         {QStringLiteral("photo_path"), QStringLiteral("/elsewhere/x.jpg")}});
        const QString address = a.cloud().publicObjectUrl(user.id, lostId + QStringLiteral("_1.jpg"));
        a.execute(QStringLiteral("UPDATE staff SET online_photo_path = ? WHERE id = ?"), {address, lostId});

        LogLines log;
        a.run();
        QVERIFY(log.contains(QStringLiteral("Image file not found at ") + gone +
                             QStringLiteral(", skipping upload")));
        QVERIFY(log.contains(QStringLiteral("Invalid image path: null")));
        QVERIFY(log.contains(QStringLiteral("Image file not found at /elsewhere/x.jpg, skipping upload")));
        QVERIFY(backendRow(*m_backend, token(user), QStringLiteral("inventory"), productId)
                    ->value("online_photo_path")
                    .isNull());
        QVERIFY(backendRow(*m_backend, token(user), QStringLiteral("members"), memberId)
                    ->value("photo_path")
                    .isNull());

        log.clear();
        b.run();
        QVERIFY(log.contains(QStringLiteral("Invalid online URL: null")));
        QVERIFY(std::any_of(log.lines().begin(), log.lines().end(), [](const QString &line) {
            return line.startsWith(QStringLiteral("Image download failed: "));
        }));
        QCOMPARE(b.row(QStringLiteral("staff"), lostId)->value(u"photo_path").toString(),
                 QStringLiteral("/elsewhere/x.jpg"));
        QCOMPARE(b.row(QStringLiteral("inventory"), productId)->value(u"photo_path").toString(), gone);
    }

    // Object names and row ids holding path characters: requests carry the
    // name encoded, and the local copy stays a plain file in its folder.
    void pathCharactersStayInTheirFolder()
    {
        Gym gym(*m_backend, QStringLiteral("paths"));
        TestPc &a = gym.pc(0), &b = gym.pc(1);
        const auto &user = gym.user();
        const QString odd = QStringLiteral("..\\..\\C:evil.jpg");
        await(a.cloud().uploadObject(user.id, odd, QByteArray("odd picture"), QStringLiteral("image/jpeg"),
                                     true));
        const QString oddId = a.insert(QStringLiteral("members"), member(QStringLiteral("Odd"), QVariant()));
        a.execute(QStringLiteral("UPDATE members SET online_photo_path = ? WHERE id = ?"),
                  {a.cloud().publicObjectUrl(user.id, odd), oddId});

        // An address whose name would climb out of the bucket.
        const QString climbing = m_backend->url().toString() + QStringLiteral("/storage/v1/object/public/") +
                                 user.id + QStringLiteral("/..%2F..%2F") + user.id +
                                 QStringLiteral("%2Fx.jpg");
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
        const QString folder = QStringLiteral("images/members/");
        const QString oddPath = b.row(QStringLiteral("members"), oddId)->value(u"photo_path").toString();
        QCOMPARE(oddPath,
                 b.documents() + QLatin1Char('/') + folder + oddId + QStringLiteral("_____C_evil.jpg"));
        QCOMPARE(readFile(oddPath), QByteArray("odd picture"));
        QVERIFY(b.row(QStringLiteral("members"), climbId)->value(u"photo_path").isNull());
        const QString slashPath = b.row(QStringLiteral("members"), slashId)->value(u"photo_path").toString();
        QVERIFY2(slashPath.startsWith(b.documents() + QLatin1Char('/') + folder) &&
                     !slashPath.contains(QStringLiteral("..")),
                 qPrintable(slashPath));
        QCOMPARE(readFile(slashPath), QByteArray("png bytes"));

        // Nothing anywhere else in the PC's folder.
        const QStringList files = filesBelow(b.folder());
        for (const QString &file : files)
            QVERIFY2(file.startsWith(QStringLiteral("Documents/") + folder) ||
                         !file.startsWith(QStringLiteral("Documents")),
                     qPrintable(file));
        QCOMPARE(filesBelow(b.documents()).size(), 2);
    }
};

QTEST_GUILESS_MAIN(SyncPhotosTest)
#include "tst_sync_photos.moc"

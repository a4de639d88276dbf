// Pictures that rows link from outside the photo folder, brought in at start:
// a file chosen from a stick or Downloads before pictures were copied, and
// the Documents/images folder of older releases.

#include "data/LocalDatabase.h"
#include "photos/PhotoAdoption.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

using namespace trelvo;

namespace {

QString savePicture(const QString &path, const QColor &color)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QImage image(6, 6, QImage::Format_RGB32);
    image.fill(color);
    if (!image.save(path))
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

} // namespace

class PhotoAdoptionTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_root;
    QString m_old;
    std::unique_ptr<LocalDatabase> m_db;

    QString path(const QString &name) const { return m_dir.filePath(name); }
    QVariant value(const QString &sql, const QVariantList &args = {})
    {
        const QList<Row> rows = test::await(m_db->rawQuery(sql, args));
        return rows.isEmpty() ? QVariant() : rows.first().values().first();
    }
    void member(const QString &id, const QString &photo, const QString &online = {})
    {
        test::await(
            m_db->execute(QStringLiteral("INSERT INTO members (id, name, photo_path, online_photo_path, "
                                         "updated_at, dirty) VALUES (?, ?, ?, ?, ?, 0)"),
                          {id, id, photo, online.isEmpty() ? QVariant() : QVariant(online),
                           QStringLiteral("2026-01-01T10:00:00.000")}));
    }

private slots:
    void init()
    {
        m_root = path(QStringLiteral("data/photos"));
        m_old = path(QStringLiteral("home/Documents/images"));
        m_db = std::make_unique<LocalDatabase>(path(QStringLiteral("data/gym_management.db")));
        test::await(m_db->open());
    }
    void cleanup()
    {
        m_db.reset();
        QDir(m_dir.path()).removeRecursively();
        QDir().mkpath(m_dir.path());
    }

    void outsideLinksComeIn()
    {
        // Chosen from a stick, never uploaded.
        const QString stick = savePicture(path("stick/face.png"), Qt::red);
        member(QStringLiteral("picked"), stick);
        // Downloaded by an older release, with its online address.
        const QString old = savePicture(m_old + QStringLiteral("/members/m_1.png"), Qt::blue);
        member(QStringLiteral("downloaded"), old,
               QStringLiteral("https://x/storage/v1/object/public/u/m_1.png"));
        // Gone, planted, far away, and already inside.
        member(QStringLiteral("gone"), path("stick/removed.jpg"));
        QFile key(path("home/.ssh/id_rsa"));
        QDir().mkpath(path("home/.ssh"));
        QVERIFY(key.open(QIODevice::WriteOnly) && key.write("PRIVATE KEY") > 0);
        key.close();
        member(QStringLiteral("planted"), key.fileName());
        member(QStringLiteral("share"), QStringLiteral("\\\\evil-host\\share\\x.jpg"));
        const QString inside = savePicture(m_root + QStringLiteral("/members/in.jpg"), Qt::green);
        member(QStringLiteral("inside"), inside);

        QCOMPARE(test::await(adoptOutsidePhotos(*m_db, m_root, m_old)), 2);

        const QString picked =
            value(QStringLiteral("SELECT photo_path FROM members WHERE id = 'picked'")).toString();
        QVERIFY2(picked.startsWith(m_root + QStringLiteral("/members/")) && picked.endsWith(".png"),
                 qPrintable(picked));
        QCOMPARE(QImage(picked).pixelColor(0, 0), QColor(Qt::red));
        QVERIFY(QFile::exists(stick)); // the stick is the user's: left alone
        // Changed, so the picture goes up with the row at the next sync.
        QCOMPARE(value(QStringLiteral("SELECT dirty FROM members WHERE id = 'picked'")).toInt(), 1);
        QVERIFY(value(QStringLiteral("SELECT updated_at FROM members WHERE id = 'picked'")).toString() >
                QStringLiteral("2026-01-01T10:00:00.000"));

        const QString moved =
            value(QStringLiteral("SELECT photo_path FROM members WHERE id = 'downloaded'")).toString();
        QVERIFY2(moved.startsWith(m_root + QStringLiteral("/members/")), qPrintable(moved));
        QCOMPARE(QImage(moved).pixelColor(0, 0), QColor(Qt::blue));
        QVERIFY(!QFileInfo::exists(m_old)); // moved, and the emptied folders gone
        QCOMPARE(value(QStringLiteral("SELECT dirty FROM members WHERE id = 'downloaded'")).toInt(), 0);

        QCOMPARE(value(QStringLiteral("SELECT photo_path FROM members WHERE id = 'gone'")).toString(),
                 path("stick/removed.jpg")); // the stick may come back
        QVERIFY(value(QStringLiteral("SELECT photo_path FROM members WHERE id = 'planted'")).isNull());
        QCOMPARE(value(QStringLiteral("SELECT photo_path FROM members WHERE id = 'share'")).toString(),
                 QStringLiteral("\\\\evil-host\\share\\x.jpg"));
        QCOMPARE(value(QStringLiteral("SELECT photo_path FROM members WHERE id = 'inside'")).toString(),
                 inside);
        QCOMPARE(value(QStringLiteral("SELECT COUNT(*) FROM members WHERE dirty = 1")).toInt(), 1);

        // The stick is pulled out: the next start finds the copy, not the link.
        QVERIFY(QFile::remove(stick));
        QCOMPARE(test::await(adoptOutsidePhotos(*m_db, m_root, m_old)), 0);
        QCOMPARE(value(QStringLiteral("SELECT photo_path FROM members WHERE id = 'picked'")).toString(),
                 picked);
        QVERIFY(QFile::exists(picked));
    }
};

QTEST_GUILESS_MAIN(PhotoAdoptionTest)
#include "tst_photo_adoption.moc"

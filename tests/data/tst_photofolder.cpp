// Which paths count as the program's own pictures: the rule that upload,
// backup and every screen ask before they open a file.

#include "data/PhotoFolder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace trelvo;

// Covers three separate rules for picture files. isInside judges a path against a fixed root
// without any files being made, holdsFile is tried on a real folder with links that lead out of
// it, and fitName shortens a name to a number of UTF-8 bytes.
class PhotoFolderTest : public QObject
{
    Q_OBJECT

private slots:
    void isInside_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("inside");
        QTest::addRow("a picture") << "/r/photos/members/a.jpg" << true;
        QTest::addRow("with a dot segment") << "/r/photos/members/./a.jpg" << true;
        QTest::addRow("the folder itself") << "/r/photos" << false;
        // The two steps up cancel members and photos, so the path ends at /r/secret.
        QTest::addRow("climbing out") << "/r/photos/members/../../secret" << false;
        // A bare comparison of the leading characters would accept this one; the root must be
        // followed by a separator.
        QTest::addRow("a sibling with the same start") << "/r/photosX/a.jpg" << false;
        QTest::addRow("elsewhere") << "/home/desk/.ssh/id_rsa" << false;
        QTest::addRow("UNC") << "\\\\host\\share\\a.jpg" << false;
        QTest::addRow("UNC, forward slashes") << "//host/share/a.jpg" << false;
        QTest::addRow("drive") << "C:\\Users\\desk\\a.jpg" << false;
        // Refused although it names the right folders: a relative path depends on the working
        // directory.
        QTest::addRow("relative") << "photos/members/a.jpg" << false;
        QTest::addRow("empty") << "" << false;
        // A QString can hold a NUL, but C file functions stop reading there, so the path checked
        // and the path opened could differ.
        QTest::addRow("NUL") << QStringLiteral("/r/photos/members/a") + QChar(0) +
                                    QStringLiteral("/../../../x")
                             << false;
    }
    void isInside()
    {
        QFETCH(QString, path);
        QFETCH(bool, inside);
        QCOMPARE(photofolder::isInside(QStringLiteral("/r/photos"), path), inside);
    }

    // On the disk: only regular files whose real place is inside.
    void holdsFile()
    {
        QTemporaryDir dir;
        const QString root = dir.filePath(QStringLiteral("photos"));
        // Makes folder.jpg a directory despite its name, and with it the members folder that the
        // files below need.
        QVERIFY(QDir().mkpath(root + QStringLiteral("/members/folder.jpg")));
        QFile inside(root + QStringLiteral("/members/a.jpg"));
        QVERIFY(inside.open(QIODevice::WriteOnly));
        inside.close();
        QFile secret(dir.filePath(QStringLiteral("id_rsa")));
        QVERIFY(secret.open(QIODevice::WriteOnly));
        secret.close();
        // Both links lie inside the root but lead out of it: link.jpg to a file, up to the folder
        // that contains the root.
        QVERIFY(QFile::link(secret.fileName(), root + QStringLiteral("/members/link.jpg")));
        QVERIFY(QFile::link(dir.path(), root + QStringLiteral("/members/up")));

        QVERIFY(photofolder::holdsFile(root, root + QStringLiteral("/members/a.jpg")));
        QVERIFY(!photofolder::holdsFile(root, root + QStringLiteral("/members/missing.jpg")));
        QVERIFY(!photofolder::holdsFile(root, root + QStringLiteral("/members/folder.jpg")));
        QVERIFY(!photofolder::holdsFile(root, root + QStringLiteral("/members/link.jpg")));
        // Here the last part is a regular file and the link is a folder in the middle of the path,
        // so checking only the last part for a link would miss it.
        QVERIFY(!photofolder::holdsFile(root, root + QStringLiteral("/members/up/id_rsa")));
        QVERIFY(!photofolder::holdsFile(root, secret.fileName()));
    }

    void fitName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("maxBytes");
        QTest::addColumn<QString>("fitted");
        QTest::addRow("short") << "face.jpg" << 200 << "face.jpg";
        QTest::addRow("Latin, cut") << QString(300, QLatin1Char('a')) << 200
                                    << QString(200, QLatin1Char('a'));
        // Two bytes a letter: 100 letters, not 200.
        QTest::addRow("Persian") << QString(150, QChar(0x0639)) << 200 << QString(100, QChar(0x0639));
        // Five bytes hold two letters of two bytes each; the fifth byte stays unused.
        QTest::addRow("odd room for two-byte letters")
            << QString(10, QChar(0x0639)) << 5 << QString(2, QChar(0x0639));
        // A four-byte character is kept whole or left out.
        QTest::addRow("surrogate pair at the edge")
            << QStringLiteral("ab") + QString::fromUtf8("\xF0\x9F\x98\x80") << 5 << "ab";
    }
    void fitName()
    {
        QFETCH(QString, name);
        QFETCH(int, maxBytes);
        QFETCH(QString, fitted);
        // In the surrogate case "ab" takes 2 bytes and the character 4, together 6 against a limit
        // of 5. It is two QChars long, so a cut between them would leave half a character.
        const QString result = photofolder::fitName(name, maxBytes);
        QCOMPARE(result, fitted);
        // The limit counts bytes, not QChars: the fitted Persian name has 100 QChars but fills all
        // 200 bytes.
        QVERIFY(result.toUtf8().size() <= maxBytes);
    }
};

QTEST_GUILESS_MAIN(PhotoFolderTest)
#include "tst_photofolder.moc"

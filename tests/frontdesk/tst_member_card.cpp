// The member's card: the PNG that Download and Share write decodes back to
// exactly the uuid, under the file names of the card.

#include "common/AppError.h"
#include "fakeshare.h"
#include "frontdesk/BarcodeCard.h"
#include "frontdesk/QrCode.h"
#include "testsupport.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

// Has to stand before the ZXing header: it makes ZXing::Result::text() return a UTF-8 std::string,
// which QString::fromStdString() below relies on.
#define ZX_USE_UTF8 1
#include <ZXing/ReadBarcode.h>

using namespace trelvo;
using namespace trelvo::test;

namespace {

const QString kUuid = QStringLiteral("a3f1c2d4-5b6e-4f70-8a9b-0c1d2e3f4a5b");

} // namespace

class MemberCardTest : public QObject
{
    Q_OBJECT

private slots:
    // What the saved file holds is read back as the uuid, nothing more, and the
    // code is at error correction level L.
    void savedPngDecodesToTheUuid_data()
    {
        // Each row is a name and the payload the code must hold. The names vary only to show that
        // the text on the card does not disturb the code.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("uuid");
        QTest::addRow("plain") << "Karim Ahmadi" << kUuid;
        QTest::addRow("persian name") << "کریم احمدی" << kUuid;
        // 30 letters, a blank and 40 letters make a name of 71 characters. The card must still be
        // 400 pixels wide and still decode.
        QTest::addRow("very long name") << QString(30, 'N') + " " + QString(40, 'M') << kUuid;
        // The payload need not have the form of a uuid: a member without one carries the row id,
        // so a short text has to survive the round trip as well.
        QTest::addRow("id as card") << "No Uuid"
                                    << "id-7";
    }
    void savedPngDecodesToTheUuid()
    {
        QFETCH(QString, name);
        QFETCH(QString, uuid);
        // Owns the folder of the saved file and deletes it when the test function ends, so the
        // image has to be loaded before then.
        QTemporaryDir dir;
        BarcodeCard card;
        card.setMember(name, uuid);
        QCOMPARE(card.image().width(), 400);
        // saveTo() yields the path it wrote. The picture is loaded again from that path, so the
        // checks below cover the file on disk and not the image still in memory.
        const QString path = await(card.saveTo(dir.filePath("card.png")));
        QImage saved(path);
        QCOMPARE(saved.size(), card.image().size());
        // Format_RGBA8888 fixes the byte order as R, G, B, A on any machine. That fits the RGBX
        // layout named below, where the fourth byte is ignored.
        const QImage rgba = saved.convertToFormat(QImage::Format_RGBA8888);
        // The view copies no pixels, so rgba must outlive the read. The row stride is passed along
        // because QImage may pad its scan lines.
        const ZXing::ImageView view(rgba.constBits(), rgba.width(), rgba.height(), ZXing::ImageFormat::RGBX,
                                    int(rgba.bytesPerLine()));
        const ZXing::Result result = ZXing::ReadBarcode(view);
        QVERIFY(result.isValid());
        QCOMPARE(result.format(), ZXing::BarcodeFormat::QRCode);
        QCOMPARE(QString::fromStdString(result.text()), uuid);
        QCOMPARE(QString::fromStdString(result.ecLevel()), QStringLiteral("L"));
        // The scanner's own reader agrees.
        QCOMPARE(qr::read(qr::rgbaPixels(saved)), uuid);
    }

    // An empty uuid counts as none, so the card falls back to the id. The second call reuses the
    // same card and shows that a non-empty uuid wins over the id and replaces the earlier value.
    void memberMapTakesTheIdWithoutUuid()
    {
        BarcodeCard card;
        card.setMember(QVariantMap{{"name", "A"}, {"uuid", ""}, {"id", "row-id"}});
        QCOMPARE(card.uuid(), QStringLiteral("row-id"));
        card.setMember(QVariantMap{{"name", "A"}, {"uuid", "card"}, {"id", "row-id"}});
        QCOMPARE(card.uuid(), QStringLiteral("card"));
    }

    void fileNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("download");
        QTest::addColumn<QString>("share");
        QTest::addRow("three words") << "Ali Reza Karimi"
                                     << "barcode_Ali_Reza_Karimi_1700000000123.png"
                                     << "barcode_Ali_Reza_Karimi.png";
        // Quotes, brackets, hyphens and "#" stay as they are; only the two blanks turn into
        // underscores.
        QTest::addRow("other characters kept") << "O'Neil-Smith (VIP) #1"
                                               << "barcode_O'Neil-Smith_(VIP)_#1_1700000000123.png"
                                               << "barcode_O'Neil-Smith_(VIP)_#1.png";
        QTest::addRow("persian") << "کریم احمدی"
                                 << "barcode_کریم_احمدی_1700000000123.png"
                                 << "barcode_کریم_احمدی.png";
        // Each slash or backslash becomes one underscore and the dots stay, so "../..\evil/name"
        // turns into ".._.._evil_name". Without a separator left, the name cannot lead out of the
        // chosen folder.
        QTest::addRow("path characters") << "../..\\evil/name"
                                         << "barcode_.._.._evil_name_1700000000123.png"
                                         << "barcode_.._.._evil_name.png";
        // The seven characters : * ? " < > | give one underscore apiece, as Windows does not allow
        // them in a file name.
        QTest::addRow("reserved characters") << "a:b*c?d\"e<f>g|h"
                                             << "barcode_a_b_c_d_e_f_g_h_1700000000123.png"
                                             << "barcode_a_b_c_d_e_f_g_h.png";
        QTest::addRow("line break and tab") << "a\nb\tc"
                                            << "barcode_a_b_c_1700000000123.png"
                                            << "barcode_a_b_c.png";
        // "%41" would read as "A" if the name were ever percent-decoded, so this row catches an
        // unwanted decoding in the URL checks below.
        QTest::addRow("hash and percent") << "Zia #7 50%41"
                                          << "barcode_Zia_#7_50%41_1700000000123.png"
                                          << "barcode_Zia_#7_50%41.png";
    }
    void fileNames()
    {
        QFETCH(QString, name);
        QFETCH(QString, download);
        QFETCH(QString, share);
        // The number is an argument, which keeps the expected text fixed. The share name takes the
        // name alone, so sharing the same name again gives the same file name.
        QCOMPARE(BarcodeCard::downloadFileName(name, 1700000000123), download);
        QCOMPARE(BarcodeCard::shareFileName(name), share);
        // The save dialog's proposal, in a folder whose name has a "#" too:
        // every character is part of the path, none starts a fragment or an escape.
        const QString folder = QDir::tempPath() + QStringLiteral("/cards #2 100%25");
        // Were the folder read as URL text, "%25" would come back as "%" and the part from "#2" on
        // would be cut off as a fragment. The comparison with the plain path catches both.
        const QUrl proposed = BarcodeCard::fileIn(QUrl::fromLocalFile(folder), download);
        QVERIFY(proposed.isLocalFile());
        QVERIFY(!proposed.hasFragment());
        QCOMPARE(proposed.toLocalFile(), folder + QLatin1Char('/') + download);
        QCOMPARE(proposed.fileName(), download);
    }

    // Share writes the card under the share name into a private folder of
    // its own (the same file for two members of one name) and hands it to the
    // share sheet. A link planted at the old fixed path in the shared
    // temporary folder is left alone, and so is the file it points to.
    void shareWritesIntoAPrivateFolder()
    {
        const QString planted = QDir(QDir::tempPath()).filePath("barcode_Sara_Noori.png");
        QTemporaryDir victimDir;
        const QString victim = victimDir.filePath("victim.txt");
        {
            // The inner block closes the file, so its text is on disk before the card is shared
            // and before it is read back at the end.
            QFile f(victim);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("keep me");
        }
        // QFile::link() does not replace an existing entry, and a failed check further down
        // returns before the cleanup, so a link from an earlier run may still be here.
        QFile::remove(planted);
        QVERIFY(QFile::link(victim, planted));

        RecordingShareSheet sheet;
        BarcodeCard first, second;
        first.setMember("Sara Noori", kUuid);
        second.setMember("Sara Noori", "b0000000-0000-4000-8000-000000000002");
        const QString path = await(first.shareWith(sheet, "Sara Noori - Member Barcode"));
        // Both members have the same name and so the same path, and the second share overwrites
        // the first. Reading the file below must therefore give the second uuid.
        QCOMPARE(await(second.shareWith(sheet, "Sara Noori - Member Barcode")), path);
        QCOMPARE(sheet.calls,
                 (QStringList{path + "|Sara Noori - Member Barcode", path + "|Sara Noori - Member Barcode"}));
        QCOMPARE(qr::read(qr::rgbaPixels(QImage(path))),
                 QStringLiteral("b0000000-0000-4000-8000-000000000002"));

        const QFileInfo file(path);
        QCOMPARE(file.fileName(), QStringLiteral("barcode_Sara_Noori.png"));
        QVERIFY(!file.isSymLink());
        const QFileInfo folder(file.absolutePath());
        QVERIFY(folder.absoluteFilePath() != QFileInfo(QDir::tempPath()).absoluteFilePath());
        // No permission bit for group or others may be set: a folder with mode 0700 passes, one
        // with 0750 fails.
        QCOMPARE(folder.permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                         QFile::ReadOther | QFile::WriteOther | QFile::ExeOther),
                 QFile::Permissions());

        // The entry must still be a link. Had the share replaced it with a real file, the victim's
        // text would be intact and only this check would notice.
        QVERIFY(QFileInfo(planted).isSymLink());
        QFile f(victim);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("keep me"));
        // Removes the link itself, not the file it points to; that one goes with victimDir.
        QFile::remove(planted);
    }

    void writeFailuresAreErrors_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addRow("missing folder") << "no/such/folder/card.png";
        // "." resolves to the temporary folder itself, which exists but cannot be opened as a file
        // to write.
        QTest::addRow("a folder") << ".";
    }
    void writeFailuresAreErrors()
    {
        QFETCH(QString, target);
        QTemporaryDir dir;
        BarcodeCard card;
        card.setMember("A", kUuid);
        try {
            // A failed save comes out of await() as a thrown AppError, so the next line is reached
            // only if the save went through.
            await(card.saveTo(dir.filePath(target)));
            QFAIL("the save should fail");
        } catch (const AppError &e) {
            QVERIFY(!e.message().isEmpty());
        }
    }
};

int main(int argc, char *argv[])
{
    // Created before the test object and destroyed after it, because Qt's GUI classes expect a
    // running application object. QTest::qExec() returns zero only when no test failed.
    QApplication app(argc, argv);
    MemberCardTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_member_card.moc"

// The member card dialog and the photo pieces in a real Qt Quick window:
// pictures of them, and what each choice leaves behind (files, messages,
// the form's photo).

#include "common/AppError.h"
#include "fakecamera.h"
#include "fakeshare.h"
#include "frontdesk/QrCode.h"
#include "photos/CameraCapture.h"
#include "photos/PhotoFiles.h"
#include "platform/PlatformServices.h"
#include "quicktest.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtQml/qqmlextensionplugin.h>

// Plays the user's choices in the member card dialog, the photo menu and the camera page, then
// checks what they leave: files on disk, the messages the window showed, and the form's photo.
// Each test builds its own window from a piece of QML, so messages start from none, while the
// engine, the recording share sheet and the camera script are shared and are reset by the tests
// that use them. File dialogs really open, but the pick is made by setting their file and emitting
// their signal. Cards are checked by reading the QR code back from the pixels.
Q_IMPORT_QML_PLUGIN(TrelvoPlugin)

using namespace trelvo;
using namespace trelvo::test;

namespace {

// The text that the QR code on a card must give back.
const QString kUuid = QStringLiteral("a3f1c2d4-5b6e-4f70-8a9b-0c1d2e3f4a5b");

// The user's pick in a file dialog: the chosen file, then "accepted".
void choose(QObject *dialog, const QString &path)
{
    QVERIFY(dialog);
    // The file goes in before the signal, because whoever handles "accepted" looks it up then.
    // fromLocalFile() also encodes characters that mean something in a URL.
    dialog->setProperty("selectedFile", QUrl::fromLocalFile(path));
    // Calling the signal by name runs its handlers whether or not the dialog is open, so a test
    // can choose again after a cancel.
    QMetaObject::invokeMethod(dialog, "accepted");
}

// A folder that does not exist gives an empty list, so a refused picture counts as 0 files even if
// the folder was never created.
QStringList filesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files);
}

} // namespace

class DialogsTest : public QObject
{
    Q_OBJECT

    QQmlEngine m_engine;
    // The fake camera keeps its counts in this object, and camera() reads them back from it.
    FakeCameraScript m_camera;
    // Not owned: the platform services hold the share sheet, and this pointer only serves to read
    // its calls and set its failure.
    RecordingShareSheet *m_share = nullptr;
    QTemporaryDir m_files;

    // The format is passed apart from the name, so a file without an extension can still hold a
    // real PNG.
    QString picture(const QString &name, const char *format = "PNG")
    {
        QImage image(64, 48, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        const QString path = m_files.filePath(name);
        image.save(path, format);
        return path;
    }

private slots:
    void initTestCase()
    {
        // Standard folders now lead to Qt's test locations instead of the user's own.
        QStandardPaths::setTestModeEnabled(true);
        m_engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        auto share = std::make_unique<RecordingShareSheet>();
        // The pointer is taken before the move, which leaves `share` empty.
        m_share = share.get();
        platform::setShareSheet(std::move(share));
    }

    void cardPictures_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("name");
        QTest::addRow("en-500") << "en" << 500 << "Karim Ahmadi";
        QTest::addRow("en-1200") << "en" << 1200 << "Karim Ahmadi";
        QTest::addRow("fa-500") << "fa" << 500 << "کریم احمدی";
        QTest::addRow("fa-1200") << "fa" << 1200 << "کریم احمدی";
        // The long name is tried at the narrow width, where it has the least room.
        QTest::addRow("long-name-en-500")
            << "en" << 500 << "Mohammad Abdul Rahman Sayed Karimullah Ahmadzai Noorzai Stanekzai";
    }
    void cardPictures()
    {
        QFETCH(QString, language);
        QFETCH(int, width);
        QFETCH(QString, name);
        // Both values go into one arg() call, so a "%" sequence in the name could not be mistaken
        // for the second placeholder.
        QuickWindow w(m_engine,
                      QStringLiteral(R"(
            BarcodeDialog { objectName: "dialog"; member: ({ name: "%1", uuid: "%2" }); Component.onCompleted: open() }
        )")
                          .arg(name, kUuid)
                          .toUtf8(),
                      QSize(width, width < 600 ? 900 : 800));
        w.setLanguage(language);
        QObject *dialog = w.object("dialog");
        // "opened" turns true only when the opening transition is over, so the picture shows the
        // finished dialog.
        QTRY_VERIFY(dialog->property("opened").toBool());
        QCOMPARE(dialog->property("title").toString(),
                 AppLocalizations::text("%1 - Member Barcode").arg(name));
        QQuickItem *card = w.item("cardImage");
        // The card keeps its width of 400 in both the 500 and the 1200 window.
        QCOMPARE(card->width(), 400);
        // What the dialog shows is the card that is saved.
        const QImage shown = card->property("image").value<QImage>();
        QCOMPARE(qr::read(qr::rgbaPixels(shown)), kUuid);
        w.save(QStringLiteral("barcode-%1.png").arg(QString::fromLatin1(QTest::currentDataTag())));
        // Other tests compare English messages, so the language is put back.
        w.setLanguage("en");
    }

    // Cancel writes and shows nothing; a chosen path gets the PNG and the
    // green message; a failure the red one.
    void download()
    {
        QTemporaryDir out;
        QuickWindow w(m_engine,
                      QStringLiteral(R"(
            BarcodeDialog { objectName: "dialog"; member: ({ name: "Ali Reza Karimi", uuid: "%1" }); Component.onCompleted: open() }
        )")
                          .arg(kUuid)
                          .toUtf8(),
                      QSize(1200, 800));
        QObject *dialog = w.object("dialog");
        QTRY_VERIFY(dialog->property("opened").toBool());
        QObject *save = w.object("saveDialog");
        QVERIFY(save);

        w.click(w.item("downloadButton"));
        QTRY_VERIFY(save->property("visible").toBool());
        // Spaces in the name become underscores, and 13 digits follow: "barcode_Ali_Reza_Karimi_",
        // the digits, ".png".
        const QString suggested = save->property("selectedFile").toUrl().fileName();
        QVERIFY2(QRegularExpression("^barcode_Ali_Reza_Karimi_\\d{13}\\.png$").match(suggested).hasMatch(),
                 qPrintable(suggested));
        QCOMPARE(save->property("nameFilters").toStringList(), QStringList{"PNG Images (*.png)"});
        QMetaObject::invokeMethod(save, "reject");
        QTRY_VERIFY(!save->property("visible").toBool());
        // Gives a message still in the queue the chance to appear before the test claims there was
        // none.
        QCoreApplication::processEvents();
        QCOMPARE(w.shown(), QStringList{});

        const QString target = out.filePath("card.png");
        choose(save, target);
        QTRY_COMPARE(w.shown(), QStringList{"success:Barcode saved to: " + target});
        // The saved file is read back, so a success message without a readable card would fail
        // here.
        QCOMPARE(qr::read(qr::rgbaPixels(QImage(target))), kUuid);

        // The folder "missing/folder" was never created, so writing there must fail.
        choose(save, out.filePath("missing/folder/card.png"));
        // Messages add up over the test: the success from before and this error make 2. Only the
        // start of the error is compared, since the rest depends on the cause.
        QTRY_COMPARE(w.shown().size(), 2);
        QVERIFY2(w.shown().last().startsWith("error:Error saving barcode: "), qPrintable(w.shown().last()));

        // Once the dialog is closed, a late outcome shows nothing.
        dialog->setProperty("visible", false);
        choose(save, out.filePath("late.png"));
        // The file must still be written. Waiting for it shows that the late save really ran;
        // otherwise an unchanged count of 2 would prove nothing.
        QTRY_VERIFY(QFile::exists(out.filePath("late.png")));
        QCoreApplication::processEvents();
        QCOMPARE(w.shown().size(), 2);
    }

    // The proposed file keeps the whole name, "#" and "%" included.
    void downloadProposalKeepsTheName()
    {
        // In a URL "#" starts the fragment and "%41" stands for "A", so a path pasted in without
        // encoding would lose part of the name. arg() fills the lowest placeholder, here %1, and
        // so leaves the "%41" in the name alone.
        QuickWindow w(m_engine,
                      QStringLiteral(R"(
            BarcodeDialog { objectName: "dialog"; member: ({ name: "Zia #7 50%41", uuid: "%1" }); Component.onCompleted: open() }
        )")
                          .arg(kUuid)
                          .toUtf8(),
                      QSize(1200, 800));
        QObject *dialog = w.object("dialog");
        QTRY_VERIFY(dialog->property("opened").toBool());
        QObject *save = w.object("saveDialog");
        w.click(w.item("downloadButton"));
        QTRY_VERIFY(save->property("visible").toBool());
        const QUrl proposed = save->property("selectedFile").toUrl();
        QVERIFY2(
            QRegularExpression("^barcode_Zia_#7_50%41_\\d{13}\\.png$").match(proposed.fileName()).hasMatch(),
            qPrintable(proposed.toString()));
        // absolutePath() of the file is its folder, while absoluteFilePath() of the folder is the
        // folder itself, so both sides name the same place.
        QCOMPARE(QFileInfo(proposed.toLocalFile()).absolutePath(),
                 QFileInfo(save->property("currentFolder").toUrl().toLocalFile()).absoluteFilePath());
        QMetaObject::invokeMethod(save, "reject");
        QTRY_VERIFY(!save->property("visible").toBool());
    }

    void share()
    {
        // The recorder is shared, so calls from an earlier test would spoil the count of 1.
        m_share->calls.clear();
        // With an empty uuid the card falls back to the member's id, so the QR code must read
        // "row-1".
        QuickWindow w(m_engine,
                      QStringLiteral(R"(
            BarcodeDialog { objectName: "dialog"; member: ({ name: "Sara Noori", id: "row-1", uuid: "" }); Component.onCompleted: open() }
        )")
                          .toUtf8(),
                      QSize(1200, 800));
        QTRY_VERIFY(w.object("dialog")->property("opened").toBool());
        w.click(w.item("shareButton"));
        QTRY_COMPARE(m_share->calls.size(), 1);
        // A call is recorded as the file, a "|" and the text, so the part before the first "|" is
        // the path.
        const QString file = m_share->calls.first().section(QLatin1Char('|'), 0, 0);
        QCOMPARE(m_share->calls.first(), file + "|Sara Noori - Member Barcode");
        // Unlike the download proposal, the shared file's name carries no digits.
        QCOMPARE(QFileInfo(file).fileName(), QStringLiteral("barcode_Sara_Noori.png"));
        QCOMPARE(qr::read(qr::rgbaPixels(QImage(file))), QStringLiteral("row-1"));
        QCOMPARE(w.shown(), QStringList{});
        QVERIFY(w.object("dialog")->property("visible").toBool());

        // From here the fake share sheet reports this failure. The dialog must pass it on as an
        // "info" message, not as an "error".
        m_share->failure = "Sharing is not available";
        w.click(w.item("shareButton"));
        QTRY_COMPARE(w.shown(), QStringList{"info:Error: Sharing is not available"});
        // Cleared so that no later share fails, as the recorder outlives this test.
        m_share->failure.clear();
        QFile::remove(file);
    }

    // A picture file chosen for a form becomes a copy in the form's pictures
    // folder, named by a new UUID, so the photo stays when the chosen file
    // moves; a file that is no picture leaves the form alone with a message.
    void gallery_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("outcome"); // "copy", "copy-bare" or the message kind
        // "copy-jpg" is handled like "copy": the code looks at the first four letters and singles
        // out only "copy-bare". The expected suffix comes from the chosen file, here "jpg".
        QTest::addRow("member") << "member"
                                << "member.jpg"
                                << "copy-jpg";
        QTest::addRow("staff") << "staff"
                               << "staff.png"
                               << "copy";
        QTest::addRow("product") << "product"
                                 << "product.png"
                                 << "copy";
        // The content is a PNG, so it must be accepted by what it holds, and the copy has no
        // extension either.
        QTest::addRow("product, no extension") << "product"
                                               << "noextension"
                                               << "copy-bare";
        // The same bad file is reported as "info" for a member and as "error" for staff.
        QTest::addRow("member, not a picture") << "member"
                                               << "notes.txt"
                                               << "info";
        QTest::addRow("staff, not a picture") << "staff"
                                              << "notes.txt"
                                              << "error";
        QTest::addRow("product, missing file") << "product"
                                               << "gone.png"
                                               << "error";
    }
    void gallery()
    {
        QFETCH(QString, kind);
        QFETCH(QString, file);
        QFETCH(QString, outcome);
        QString path;
        if (file == "notes.txt") {
            path = m_files.filePath(file);
            // The file closes at the end of this block, so the text is on disk before the path is
            // chosen.
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("not a picture");
        } else if (file == "gone.png") {
            // Only the path is made; no such file is written.
            path = m_files.filePath(file);
        } else {
            path = picture(file, file.endsWith(".jpg") ? "JPG" : "PNG");
        }
        const QString folder = PhotoFiles::picturesFolder(PhotoFiles::kindFromName(kind));
        // Starts each row with an empty folder, so the counts of 2 and 0 below concern this row
        // alone.
        QDir(folder).removeRecursively();
        // The form starts with "kept.png": any other value means a photo was picked, and the same
        // value means the form was left alone.
        QuickWindow w(m_engine,
                      QStringLiteral(R"(
            Item {
                objectName: "form"
                property string photo: "kept.png"
                PhotoSourceMenu { objectName: "menu"; formKind: "%1"; onPhotoPicked: (path) => parent.photo = path }
            }
        )")
                          .arg(kind)
                          .toUtf8(),
                      QSize(500, 900));
        QObject *menu = w.object("menu");
        // Functions written in QML take their arguments as QVariant, so the text is wrapped in
        // one.
        QMetaObject::invokeMethod(menu, "pickPhoto", Q_ARG(QVariant, "gallery"));
        QObject *gallery = w.object("galleryDialog");
        QTRY_VERIFY(gallery->property("visible").toBool());
        choose(gallery, path);
        QObject *form = w.item("form");
        if (outcome.startsWith("copy")) {
            QTRY_VERIFY(form->property("photo").toString() != "kept.png");
            const QFileInfo copy(form->property("photo").toString());
            QCOMPARE(copy.absolutePath(), QDir(folder).absolutePath());
            QCOMPARE(copy.suffix(), outcome == "copy-bare" ? QString() : QFileInfo(path).suffix());
            // A UUID written with hyphens and without braces has 36 characters.
            QCOMPARE(copy.completeBaseName().size(), 36);
            // The user's own file must still be there: it is copied, not moved.
            QVERIFY(QFile::exists(path));
            // The same file again gives a second copy under another name.
            QMetaObject::invokeMethod(menu, "pickPhoto", Q_ARG(QVariant, "gallery"));
            QTRY_VERIFY(gallery->property("visible").toBool());
            choose(gallery, path);
            QTRY_COMPARE(filesIn(folder).size(), 2);
        } else {
            QTRY_COMPARE(w.shown().size(), 1);
            QVERIFY2(w.shown().first().startsWith(outcome + ":Error picking image: "),
                     qPrintable(w.shown().first()));
            QCOMPARE(form->property("photo").toString(), QStringLiteral("kept.png"));
            QCOMPARE(filesIn(folder).size(), 0);
        }
    }

    // "Take Photo": the camera page, then the picture's path for the form;
    // the camera is released however the page ends.
    void camera_data()
    {
        QTest::addColumn<int>("cameras");
        QTest::addColumn<QString>("initFailure");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("language");
        QTest::addRow("no camera") << 0 << ""
                                   << "noCamera"
                                   << "en";
        // The same case in Persian checks that the message on the page is translated.
        QTest::addRow("no camera, fa") << 0 << ""
                                       << "noCamera"
                                       << "fa";
        // One camera is found but cannot be started, which must end in another status and message
        // than having none.
        QTest::addRow("failing camera") << 1 << "Device busy"
                                        << "failed"
                                        << "en";
        QTest::addRow("camera") << 1 << ""
                                << "ready"
                                << "en";
    }
    void camera()
    {
        QFETCH(int, cameras);
        QFETCH(QString, initFailure);
        QFETCH(QString, status);
        QFETCH(QString, language);
        // A fresh script also clears the counts, so `pictures` and `controllersAlive` start anew
        // for each row.
        m_camera = {};
        m_camera.initFailure = initFailure;
        m_camera.still = QImage(64, 48, QImage::Format_RGB32);
        m_camera.still.fill(Qt::darkCyan);
        // The backend goes in before the page is opened, as the page looks for its cameras then.
        platform::setCameraBackend(std::make_unique<FakeCameraBackend>(m_camera, cameras));
        QuickWindow w(m_engine, R"(
            Item {
                objectName: "form"
                property string photo: "kept.png"
                PhotoSourceMenu { objectName: "menu"; formKind: "member"; onPhotoPicked: (path) => parent.photo = path }
            }
        )",
                      QSize(500, 900));
        w.setLanguage(language);
        QObject *menu = w.object("menu");
        QVariant page;
        // openCamera() returns the page it opened, and the test follows the camera's status on
        // that object.
        QMetaObject::invokeMethod(menu, "openCamera", Q_RETURN_ARG(QVariant, page));
        QObject *camera = page.value<QObject *>();
        QVERIFY(camera);
        // The camera may start up after the page is made, so the status is waited for.
        QTRY_COMPARE(camera->property("status").toString(), status);
        QTRY_VERIFY(camera->property("opened").toBool());
        if (status != "ready") {
            const QString message = w.item("cameraMessage")->property("text").toString();
            QCOMPARE(message, status == "noCamera"
                                  ? AppLocalizations::text("No cameras found")
                                  : AppLocalizations::text("Error initializing camera: %1").arg(initFailure));
        }
        // The comma is replaced first: "no camera, fa" becomes "no-camera-fa", while the other
        // order would leave "no-camera,-fa".
        w.save(QStringLiteral("camera-page-%1.png")
                   .arg(QString::fromLatin1(QTest::currentDataTag()).replace(", ", "-").replace(' ', '-')));
        if (status == "ready") {
            // Two quick presses take one picture.
            QMetaObject::invokeMethod(camera, "takePicture");
            QMetaObject::invokeMethod(camera, "takePicture");
            QTRY_VERIFY(w.item("form")->property("photo").toString() != "kept.png");
            // The form has its photo by now, so a second press that got through would show in this
            // count.
            QCOMPARE(m_camera.pictures, 1);
            const QString photo = w.item("form")->property("photo").toString();
            QCOMPARE(QFileInfo(photo).absolutePath(), QDir(CameraCapture::photoFolder()).absolutePath());
            QVERIFY(QFile::exists(photo));
        } else {
            // Closing without a picture must not touch the form's photo.
            QMetaObject::invokeMethod(camera, "close");
            QCoreApplication::processEvents();
            QCOMPARE(w.item("form")->property("photo").toString(), QStringLiteral("kept.png"));
        }
        // Waits until no controller is left, both after a picture and after a close; a page that
        // held on to the camera would fail here.
        QTRY_COMPARE(m_camera.controllersAlive, 0);
        w.setLanguage("en");
        // Takes the fake out again, so nothing after this row runs on its script.
        platform::setCameraBackend(nullptr);
    }

    void menuPicture()
    {
        // popup() gets the button and its height, which puts the menu just below the button. Apart
        // from the menu opening nothing is compared; the picture is there to look at.
        QuickWindow w(m_engine, R"(
            Item {
                Button { id: photoButton; objectName: "photoButton"; x: 24; y: 24; text: "Photo"; onClicked: menu.popup(photoButton, 0, photoButton.height) }
                PhotoSourceMenu { id: menu; objectName: "menu" }
            }
        )",
                      QSize(500, 400));
        w.click(w.item("photoButton"));
        QTRY_VERIFY(w.object("menu")->property("opened").toBool());
        w.save("photo-source-menu.png");
    }
};

int main(int argc, char *argv[])
{
    // Both the application and qExec() get the arguments, so Qt options and the names of single
    // tests can be given on the command line.
    QApplication app(argc, argv);
    trelvo::prepareApplication(app);
    DialogsTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_frontdesk_dialogs.moc"

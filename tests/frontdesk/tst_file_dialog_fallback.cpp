// A PC where Qt Quick's own file dialog cannot be built (a QML module it
// needs is missing): choosing a photo or saving a card ends with the flow's
// error message and changes nothing, instead of crashing in FileDialog.open().

#include "photos/PhotoFiles.h"
#include "platform/FileDialogSupport.h"
#include "quicktest.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLibraryInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(TrelvoPlugin)

using namespace trelvo;
using namespace trelvo::test;

namespace {

// Mirrors the folder `from` into `to` with symbolic links, leaving out the
// entry at the relative path `without`.
bool mirrorWithout(const QString &from, const QString &to, const QString &without)
{
    if (!QDir().mkpath(to))
        return false;
    const QFileInfoList entries = QDir(from).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot);
    for (const QFileInfo &entry : entries) {
        const QString name = entry.fileName();
        if (name == without)
            continue;
        const QString target = QDir(to).filePath(name);
        if (without.startsWith(name + QLatin1Char('/'))) {
            if (!mirrorWithout(entry.filePath(), target, without.mid(name.size() + 1)))
                return false;
        } else if (!QFile::link(entry.filePath(), target)) {
            return false;
        }
    }
    return true;
}

} // namespace

class FileDialogFallbackTest : public QObject
{
    Q_OBJECT

    // The engine sees the system's QML modules without the one the fallback
    // dialog imports: to QML it looks exactly like a PC without its package.
    QTemporaryDir m_imports;
    QQmlEngine m_engine;

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        const QString system = QLibraryInfo::path(QLibraryInfo::QmlImportsPath);
        QVERIFY(QFileInfo::exists(system + QStringLiteral("/Qt/labs/folderlistmodel/qmldir")));
        QVERIFY(mirrorWithout(system, m_imports.path(), QStringLiteral("Qt/labs/folderlistmodel")));
        m_engine.setImportPathList(
            {QStringLiteral("qrc:/qt/qml"), QStringLiteral("qrc:/qt-project.org/imports"), m_imports.path()});
    }

    void checkNamesTheMissingModule()
    {
        QString why;
        QVERIFY(!FileDialogSupport::canOpenIn(m_engine, &why));
        QVERIFY2(why.contains(QStringLiteral("Qt.labs.folderlistmodel")), qPrintable(why));
    }

    void galleryPick_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("messageKind");
        QTest::addRow("member") << "member"
                                << "info";
        QTest::addRow("staff") << "staff"
                               << "error";
        QTest::addRow("product") << "product"
                                 << "error";
    }
    void galleryPick()
    {
        QFETCH(QString, kind);
        QFETCH(QString, messageKind);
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
        QMetaObject::invokeMethod(w.object("menu"), "pickPhoto", Q_ARG(QVariant, "gallery"));
        QTRY_COMPARE(w.shown(), QStringList{messageKind +
                                            ":Error picking image: No file dialog can be opened on this PC"});
        QCOMPARE(w.item("form")->property("photo").toString(), QStringLiteral("kept.png"));
        QVERIFY(!w.object("galleryDialog")->property("visible").toBool());
        QCOMPARE(QDir(PhotoFiles::picturesFolder(PhotoFiles::FormKind::Product)).entryList(QDir::Files),
                 QStringList{});
    }

    void cardDownload()
    {
        QuickWindow w(m_engine, QByteArrayLiteral(R"(
            BarcodeDialog { objectName: "dialog"; member: ({ name: "Ali Reza Karimi", uuid: "a3f1c2d4-5b6e-4f70-8a9b-0c1d2e3f4a5b" }); Component.onCompleted: open() }
        )"),
                      QSize(1200, 800));
        QObject *dialog = w.object("dialog");
        QTRY_VERIFY(dialog->property("opened").toBool());
        w.click(w.item("downloadButton"));
        QTRY_COMPARE(w.shown(),
                     QStringList{"error:Error saving barcode: No file dialog can be opened on this PC"});
        QVERIFY(!w.object("saveDialog")->property("visible").toBool());
        QVERIFY(dialog->property("visible").toBool());
    }

    // The same check on an engine that sees the real modules says yes.
    void checkPassesWithTheModules()
    {
        QQmlEngine engine;
        QString why;
        QVERIFY2(FileDialogSupport::canOpenIn(engine, &why), qPrintable(why));
    }
};

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    trelvo::prepareApplication(app);
    FileDialogFallbackTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_file_dialog_fallback.moc"

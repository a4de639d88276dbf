// The settings screen driven through real Qt Quick: the tiles in order, the
// sync switch stored at once, "Sync Now" following the switch and the
// connection, the options dialog closed without a choice, a manual run that
// says why nothing moved, language and currency applied at once, and the
// backup flow through the save dialog (cancel leaves nothing behind). Renders
// in English and Persian at both widths are left in the test's folder.

#include "../membership/subscriptions/quickscene.h"
#include "app/AppStateContainer.h"
#include "app/Startup.h"
#include "data/DataFolder.h"
#include "data/LocalDatabase.h"
#include "settings/CurrencyController.h"
#include "settings/LocaleController.h"
#include "settings/backup/BackupService.h"
#include "sync/SyncService.h"

#include <QApplication>
#include <QDir>
#include <QRegularExpression>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QtQml/qqmlextensionplugin.h>

// A statically linked QML plugin has to be imported by name, or the linker may leave it out and
// the engine cannot find the SettingsScreen type.
Q_IMPORT_QML_PLUGIN(TrelvoPlugin)

using namespace trelvo;
using namespace trelvo::test;

// The slots run in the order they are declared and share one loaded screen, so each hands its
// state on to the next. Tests that switch sync off, go offline, sign out, change the language or
// resize the window put it back before they end.
class SettingsScreenTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QuickScene m_scene;

    QQuickItem *tile(const QString &name) const { return m_scene.item(name); }
    // The tiles use the same object names for their labels, so the search is limited to the
    // children of one tile. The label must exist, as the result is used without a check.
    QString textIn(const QString &tileName, const QString &label) const
    {
        return tile(tileName)->findChild<QQuickItem *>(label)->property("text").toString();
    }
    QObject *saveDialog() const { return m_scene.object(QStringLiteral("backupSaveDialog")); }

    // Runs the backup tile up to the save dialog; the archive it offers.
    QString backupUpToTheDialog()
    {
        m_scene.click(tile("backupTile"));
        // The archive is built before the dialog shows, hence the long wait. On a timeout the
        // empty string is left for the caller to fail on, since QVERIFY cannot be used in a
        // function that returns a value.
        if (!QTest::qWaitFor([&] { return saveDialog()->property("visible").toBool(); }, 20000)) {
            qWarning().noquote() << "no save dialog:" << m_scene.messageText();
            return {};
        }
        return m_scene.item("settingsScreen")->property("pendingArchive").toString();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QuickScene::outputDir();
        QDir::setCurrent(m_dir.path());
        // Moves the data folder into the temporary one before the screen is loaded, so what the
        // tests do stays out of a real data folder.
        datafolder::setLocation(m_dir.path());
        // The same account as in the JSON below, whose two member ids give the count that
        // skippedRowsAreCounted() expects.
        QSettings().setValue(QStringLiteral("userId"), QStringLiteral("settings-user"));
        // Two rows an earlier run left out as unreadable.
        QSettings().setValue(QStringLiteral("sync_skipped_rows"),
                             QByteArray(R"({"account":"settings-user","rows":{"members":["m1","m2"]}})"));
        QuickScene::setLanguage("en");
        // A known starting point: languageAndCurrencyApplyAtOnce() expects AFN to be selected
        // before it changes the currency.
        AppStateContainer::instance().currencyController()->setCurrency("AFN");
        // The connection state is set by hand, so "Sync Now" does not depend on the network of the
        // machine running the tests.
        SyncService::instance().setOnline(true);
        // The save dialog proposes a file in this folder and backupSavedWhereChosen() accepts it
        // as it is, so the folder has to exist.
        QDir().mkpath(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
        QVERIFY(m_scene.load(QStringLiteral("SettingsScreen {}")));
        // Later tests toggle the switch and expect it to start out on, so the set-up does not end
        // before it is.
        QTRY_VERIFY(m_scene.item("syncSwitch")->property("checked").toBool());
    }

    void tilesInOrder()
    {
        QStringList titles;
        for (const char *name :
             {"languageTile", "currencyTile", "syncSwitchTile", "syncNowTile", "backupTile", "aboutTile"})
            titles << textIn(name, "tileTitle");
        QCOMPARE(titles,
                 (QStringList{"Language", "Currency", "Enable Sync", "Sync Now", "Backup Data", "About"}));
        // The titles alone say nothing about the layout, since the tiles are looked up by name.
        // The positions are taken in scene coordinates, which stay comparable even if the tiles
        // have different parents.
        QList<qreal> ys;
        for (const char *name :
             {"languageTile", "currencyTile", "syncSwitchTile", "syncNowTile", "backupTile", "aboutTile"})
            ys << tile(name)->mapToScene({0, 0}).y();
        QVERIFY(std::is_sorted(ys.begin(), ys.end()));
        m_scene.snapshot("settings-en-1200");
    }

    void skippedRowsAreCounted()
    {
        QTRY_VERIFY(m_scene.tryItem("skippedRowsLabel"));
        QCOMPARE(m_scene.item("skippedRowsLabel")->property("text").toString(),
                 QStringLiteral("2 rows from the server could not be read and were skipped"));
    }

    void switchIsStoredAndGatesSyncNow()
    {
        QVERIFY(tile("syncNowTile")->isEnabled());
        // The first click turns sync off and the second turns it on again, which the later tests
        // rely on. The stored value is polled, and the tile is checked once it has arrived.
        m_scene.click(m_scene.item("syncSwitch"));
        QTRY_COMPARE(QSettings().value("isSyncEnabled").toBool(), false);
        QVERIFY(!tile("syncNowTile")->isEnabled());
        m_scene.click(m_scene.item("syncSwitch"));
        QTRY_COMPARE(QSettings().value("isSyncEnabled").toBool(), true);
        QVERIFY(tile("syncNowTile")->isEnabled());
    }

    void offlineGreysSyncNow()
    {
        SyncService::instance().setOnline(false);
        // Checked without waiting: the tile has to follow setOnline() by the time that call
        // returns.
        QVERIFY(!tile("syncNowTile")->isEnabled());
        QCOMPARE(textIn("syncNowTile", "tileSubtitle"),
                 QStringLiteral("You are offline. Connect to the internet to sync."));
        QCOMPARE(m_scene.item("syncStatusBadge")->property("syncState").toString(),
                 QStringLiteral("offline"));
        m_scene.snapshot("settings-offline-en-1200");
        SyncService::instance().setOnline(true);
        QCOMPARE(textIn("syncNowTile", "tileSubtitle"),
                 QStringLiteral("Manually trigger synchronization with server"));
        QVERIFY(tile("syncNowTile")->isEnabled());
    }

    void dismissedOptionsRunNothing()
    {
        // Clears a message left by an earlier test, so a message seen at the end can only come
        // from this one.
        m_scene.hideMessage();
        // Set up before the click, so even a run that starts and ends quickly is counted; a count
        // of 0 means that isSyncing never changed.
        QSignalSpy syncing(&SyncService::instance(), &SyncService::isSyncingChanged);
        m_scene.click(tile("syncNowTile"));
        QTRY_VERIFY(m_scene.isOpen("syncOptionsDialog"));
        m_scene.snapshot("settings-sync-options-en-1200");
        QMetaObject::invokeMethod(m_scene.object("syncOptionsDialog"), "close");
        QTRY_VERIFY(!m_scene.isShown("syncOptionsDialog"));
        // Something that must not happen cannot be polled for, so a late message or run gets 200
        // ms to show itself.
        QTest::qWait(200);
        QVERIFY(!m_scene.messageShown());
        QCOMPARE(syncing.count(), 0);
    }

    void signedOutRunSaysSo()
    {
        // Signs the user out behind the open screen. The tile can still be clicked and the dialog
        // still opens; it is the run itself that reports the missing account.
        QSettings().remove(QStringLiteral("userId"));
        m_scene.click(tile("syncNowTile"));
        QTRY_VERIFY(m_scene.isOpen("syncOptionsDialog"));
        m_scene.click(m_scene.item("fullSyncButton"));
        QTRY_COMPARE(m_scene.messageText(), QStringLiteral("Sign in to sync"));
        QCOMPARE(m_scene.messageKind(), QStringLiteral("error"));
        // Signs in again for the tests that follow, and then waits for the run to end so that it
        // does not reach into the next test.
        QSettings().setValue(QStringLiteral("userId"), QStringLiteral("settings-user"));
        QTRY_VERIFY(!SyncService::instance().isSyncing());
    }

    void languageAndCurrencyApplyAtOnce()
    {
        QQuickItem *language = m_scene.item("languageComboInput");
        language->setProperty("currentIndex", 1);
        // Setting currentIndex from code does not emit activated, which a ComboBox sends only when
        // the user picks an entry. The signal is therefore raised by hand, with the same index.
        QMetaObject::invokeMethod(language, "activated", Q_ARG(int, 1));
        QTRY_COMPARE(AppStateContainer::instance().localeController()->locale(), QStringLiteral("fa"));
        // The title is read from the loaded screen, so this shows that the texts change in place
        // without loading it again.
        QTRY_COMPARE(textIn("languageTile", "tileTitle"), QStringLiteral("زبان"));
        QTRY_COMPARE(m_scene.item("languageComboInput")->property("currentText").toString(),
                     QStringLiteral("فارسی"));
        m_scene.snapshot("settings-fa-1200");
        m_scene.resize(480, 860);
        m_scene.snapshot("settings-fa-480");
        QuickScene::setLanguage("en");
        m_scene.snapshot("settings-en-480");
        m_scene.resize(1200, 800);

        QQuickItem *currency = m_scene.item("currencyComboInput");
        // AFN comes from initTestCase(). Entry 0 is USD, so picking it is a real change.
        QCOMPARE(currency->property("currentText").toString(), QStringLiteral("AFN (؋)"));
        currency->setProperty("currentIndex", 0);
        QMetaObject::invokeMethod(currency, "activated", Q_ARG(int, 0));
        QTRY_COMPARE(AppStateContainer::instance().currencyController()->currencyCode(),
                     QStringLiteral("USD"));
    }

    void backupCancelledLeavesNothing()
    {
        m_scene.hideMessage();
        const QString archive = backupUpToTheDialog();
        QVERIFY(!archive.isEmpty());
        QVERIFY(QFile::exists(archive));
        const QString proposed = saveDialog()->property("selectedFile").toUrl().fileName();
        // The name carries date and time down to the second, for example
        // gym_backup_2026-12-03_10-00-00.zip. The anchors at both ends allow nothing before or
        // after it.
        QVERIFY2(QRegularExpression("^gym_backup_\\d{4}-\\d\\d-\\d\\d_\\d\\d-\\d\\d-\\d\\d\\.zip$")
                     .match(proposed)
                     .hasMatch(),
                 qPrintable(proposed));
        // Does what the Cancel button does. The archive was complete before the dialog opened, so
        // cancelling has to delete it.
        QMetaObject::invokeMethod(saveDialog(), "reject");
        QTRY_VERIFY(!QFile::exists(archive));
        QTest::qWait(200);
        QVERIFY(!m_scene.messageShown());
    }

    void backupSavedWhereChosen()
    {
        const QString archive = backupUpToTheDialog();
        QVERIFY(!archive.isEmpty());
        // The dialog's own proposal, in the Documents folder.
        const QString target = saveDialog()->property("selectedFile").toUrl().toLocalFile();
        // Accepted without choosing another file, so the backup must land at the proposed path,
        // which was read beforehand to compare with the message.
        QMetaObject::invokeMethod(saveDialog(), "accept");
        QTRY_COMPARE(m_scene.messageText(), QStringLiteral("Backup saved successfully to %1").arg(target));
        QCOMPARE(m_scene.messageKind(), QStringLiteral("success"));
        QVERIFY(QFileInfo(target).size() > 0);
        // The archive offered to the dialog is only an intermediate file and has to be gone once
        // the backup is at its target.
        QVERIFY(!QFile::exists(archive));
        QTRY_VERIFY(!m_scene.tryItem("backupBusy"));
    }

    void restoreShowsWhatTheBackupHoldsAndAsks()
    {
        m_scene.hideMessage();
        const QString archive = backupUpToTheDialog();
        const QString kept = QDir(m_dir.path()).filePath(QStringLiteral("to-restore.zip"));
        // Copied while the save dialog is still open, because rejecting the dialog deletes the
        // archive.
        QVERIFY(QFile::copy(archive, kept));
        QMetaObject::invokeMethod(saveDialog(), "reject");
        // The backup has to be over before the restore part begins.
        QTRY_VERIFY(!BackupService::create(nullptr, nullptr)->isBusy());

        QObject *open = m_scene.object(QStringLiteral("restoreOpenDialog"));
        m_scene.click(tile("restoreTile"));
        QTRY_VERIFY(open->property("visible").toBool());
        QMetaObject::invokeMethod(open, "reject");
        QTRY_VERIFY(!open->property("visible").toBool());
        // Cancelling the file dialog must not lead on to the confirmation.
        QVERIFY(!m_scene.isShown("restoreConfirmDialog"));

        // Straight to the check, as choosing the file in the dialog does.
        QMetaObject::invokeMethod(m_scene.item("settingsScreen"), "checkRestore",
                                  Q_ARG(QVariant, QUrl::fromLocalFile(kept)));
        QTRY_VERIFY(m_scene.isOpen("restoreConfirmDialog"));
        // No test adds members to this database, so the backup holds none; the skipped ids m1 and
        // m2 exist only in the settings.
        QCOMPARE(m_scene.item("restoreMembers")->property("text").toString(), QStringLiteral("0"));
        // What the sync does after it: with sync on, the server's newer changes come back.
        QVERIFY(m_scene.tryItem("restoreSyncOutcome"));
        QCOMPARE(
            m_scene.item("restoreSyncOutcome")->property("text").toString(),
            QStringLiteral("Sync is on: changes the server holds that are newer than this backup come back "
                           "to this computer at the next sync. The other computers keep their data."));
        m_scene.snapshot("settings-restore-confirm-en-1200");
        m_scene.click(m_scene.item("restoreCancelButton"));
        QTRY_VERIFY(!m_scene.isShown("restoreConfirmDialog"));

        // With sync off, the data stays as restored.
        m_scene.click(m_scene.item("syncSwitch"));
        QTRY_COMPARE(QSettings().value("isSyncEnabled").toBool(), false);
        // Two languages at two sizes make four rounds, each checking the same archive anew, so a
        // cancelled restore must not stand in the way of the next check.
        for (const QString &language : {QStringLiteral("en"), QStringLiteral("fa")}) {
            QuickScene::setLanguage(language);
            for (const QSize size : {QSize(500, 900), QSize(1200, 800)}) {
                m_scene.resize(size.width(), size.height());
                QMetaObject::invokeMethod(m_scene.item("settingsScreen"), "checkRestore",
                                          Q_ARG(QVariant, QUrl::fromLocalFile(kept)));
                QTRY_VERIFY(m_scene.isOpen("restoreConfirmDialog"));
                // The wording is compared in English only; the Persian rounds check that the
                // dialog opens and leave a picture.
                if (language == QLatin1String("en"))
                    QVERIFY(m_scene.item("restoreSyncOutcome")
                                ->property("text")
                                .toString()
                                .startsWith(QStringLiteral("Sync is off: the data stays as restored.")));
                m_scene.snapshot(QStringLiteral("settings-restore-confirm-sync-off-%1-%2")
                                     .arg(language)
                                     .arg(size.width()));
                m_scene.click(m_scene.item("restoreCancelButton"));
                QTRY_VERIFY(!m_scene.isShown("restoreConfirmDialog"));
            }
        }
        QuickScene::setLanguage(QStringLiteral("en"));
        m_scene.resize(1200, 800);
        m_scene.click(m_scene.item("syncSwitch"));
        QTRY_COMPARE(QSettings().value("isSyncEnabled").toBool(), true);
        // The staging folder lies next to the database file. After the last cancelled check
        // nothing of the unpacked backup may remain there.
        const QString staging =
            QFileInfo(LocalDatabase::instance().path()).absoluteDir().filePath("restore-staging");
        QTRY_VERIFY(!QFileInfo::exists(staging));

        const QString junk = QDir(m_dir.path()).filePath(QStringLiteral("junk.zip"));
        QFile file(junk);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("not a zip");
        // Closed before the check, so the bytes are in the file and not still in the buffer.
        file.close();
        QMetaObject::invokeMethod(m_scene.item("settingsScreen"), "checkRestore",
                                  Q_ARG(QVariant, QUrl::fromLocalFile(junk)));
        // The screen puts "Restore failed: " in front of the reason given by the check, and no
        // confirmation opens for a refused file.
        QTRY_COMPARE(m_scene.messageText(),
                     QStringLiteral("Restore failed: This file is not a backup archive (or it is damaged)"));
        QVERIFY(!m_scene.isShown("restoreConfirmDialog"));
    }
};

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // The application is prepared before the test object is built, as its QuickScene member is
    // constructed along with it.
    prepareApplication(app);
    SettingsScreenTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_settings_screen.moc"

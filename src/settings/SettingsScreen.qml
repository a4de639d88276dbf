import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Dialogs
import QtQuick.Layouts
import Trelvo

// The settings section: language, currency, the sync switch, "Sync Now",
// the sync status, backup and about. It stores nothing of its own; every
// choice takes effect at once.
Item {
    id: screen
    objectName: "settingsScreen"
    anchors.fill: parent

    property bool syncEnabled: true
    readonly property bool online: SyncService.isOnline
    // The archive waiting for the save dialog's answer.
    property string pendingArchive: ""

    readonly property var localeController: AppStateContainer.localeController
    readonly property var currencyController: AppStateContainer.currencyController

    Component.onCompleted: {
        SyncService.readSyncEnabled().then(function(enabled) { screen.syncEnabled = enabled })
    }

    function setSyncEnabled(enabled) {
        syncEnabled = enabled
        SyncService.storeSyncEnabled(enabled)
    }

    function startSync(fullSync) {
        if (screen.visible)
            Messages.info(qsTr("Sync started..."))
        SyncService.syncNow(fullSync).then(function(result) {
            if (!screen.visible)
                return
            if (result.status === "done")
                Messages.success(qsTr("Sync completed"))
            else if (result.status === "failed")
                Messages.error(qsTr("Sync failed: %1").arg(result.error))
            else if (result.status === "busy")
                Messages.info(qsTr("Sync already in progress"))
            else if (result.status === "offline")
                Messages.error(qsTr("You are offline. Connect to the internet to sync."))
            else if (result.status === "signedOut")
                Messages.error(qsTr("Sign in to sync"))
            else
                Messages.info(qsTr("Sync is turned off"))
        })
    }

    function backup() {
        if (BackupService.busy)
            return
        BackupService.createArchive().then(function(result) {
            if (result.busy)
                return
            if (!result.ok) {
                if (screen.visible)
                    Messages.error(qsTr("Backup failed: %1").arg(Messages.plainText(result.error)))
                return
            }
            screen.pendingArchive = result.path
            if (!FileDialogSupport.canOpen()) {
                BackupService.discardArchive(result.path)
                if (screen.visible)
                    Messages.error(qsTr("Backup failed: %1").arg(qsTr("No file dialog is available on this computer")))
                return
            }
            const folder = BackupService.documentsFolder()
            saveDialog.currentFolder = folder
            saveDialog.selectedFile = folder + "/" + BackupService.proposedFileName()
            saveDialog.open()
        })
    }

    function chooseRestore() {
        if (RestoreService.busy || BackupService.busy)
            return
        if (!FileDialogSupport.canOpen()) {
            Messages.error(qsTr("Restore failed: %1").arg(qsTr("No file dialog is available on this computer")))
            return
        }
        openDialog.currentFolder = BackupService.documentsFolder()
        openDialog.open()
    }

    function checkRestore(file) {
        RestoreService.checkArchive(file).then(function(result) {
            if (!screen.visible) {
                RestoreService.discardArchive()
                return
            }
            if (result.ok)
                restoreConfirm.ask(result)
            else
                Messages.error(qsTr("Restore failed: %1").arg(Messages.plainText(result.error)))
        })
    }

    function applyRestore() {
        RestoreService.applyArchive().then(function(result) {
            if (!screen.visible)
                return
            if (result.ok)
                Messages.success(qsTr("Backup restored"))
            else
                Messages.error(qsTr("Restore failed: %1").arg(Messages.plainText(result.error)))
        })
    }

    Flickable {
        anchors.fill: parent
        contentHeight: column.implicitHeight + 32
        clip: true
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: column
            x: Math.max(16, (parent.width - width) / 2)
            y: 16
            width: Math.min(720, screen.width - 32)
            spacing: 12

            Rectangle {
                Layout.fillWidth: true
                implicitHeight: tiles.implicitHeight
                radius: Theme.radius
                color: Theme.surface
                border.color: Theme.outline
                clip: true

                ColumnLayout {
                    id: tiles
                    width: parent.width
                    spacing: 0

                    SettingsTile {
                        objectName: "languageTile"
                        iconName: "language"
                        title: qsTr("Language")
                        subtitle: qsTr("Select Language")
                        FormComboBox {
                            objectName: "languageCombo"
                            width: 150
                            box.textRole: "label"
                            box.valueRole: "code"
                            model: [
                                { code: "en", label: qsTr("English") },
                                { code: "fa", label: qsTr("Persian") },
                                { code: "ps", label: qsTr("Pashto") }
                            ]
                            // Shown again after each change: a new language rebuilds the
                            // entries, which puts the box back on its first one.
                            readonly property string shown: screen.localeController.locale
                            function showCurrent() { box.currentIndex = Math.max(0, box.indexOfValue(shown)) }
                            // Qt 6.4's qmllint takes Qt.callLater for a property, not the method it is.
                            onShownChanged: Qt.callLater(showCurrent) // qmllint disable type
                            onModelChanged: Qt.callLater(showCurrent) // qmllint disable type
                            Component.onCompleted: showCurrent()
                            onActivated: screen.localeController.setLocale(box.currentValue)
                        }
                    }
                    SettingsTile {
                        objectName: "currencyTile"
                        iconName: "payments"
                        title: qsTr("Currency")
                        subtitle: qsTr("Select Application Currency")
                        FormComboBox {
                            objectName: "currencyCombo"
                            width: 150
                            box.textRole: "label"
                            box.valueRole: "code"
                            model: [
                                { code: "USD", label: "USD ($)" },
                                { code: "AFN", label: "AFN (؋)" }
                            ]
                            readonly property string shown: screen.currencyController.currencyCode
                            function showCurrent() { box.currentIndex = Math.max(0, box.indexOfValue(shown)) }
                            // Qt 6.4's qmllint takes Qt.callLater for a property, not the method it is.
                            onShownChanged: Qt.callLater(showCurrent) // qmllint disable type
                            Component.onCompleted: showCurrent()
                            onActivated: screen.currencyController.setCurrency(box.currentValue)
                        }
                    }
                    SettingsTile {
                        objectName: "syncSwitchTile"
                        iconName: "sync"
                        title: qsTr("Enable Sync")
                        subtitle: qsTr("Automatically sync data with the server when online")
                        onClicked: screen.setSyncEnabled(!screen.syncEnabled)
                        FlatSwitch {
                            objectName: "syncSwitch"
                            checked: screen.syncEnabled
                            onToggled: screen.setSyncEnabled(checked)
                        }
                    }
                    SettingsTile {
                        objectName: "syncNowTile"
                        iconName: "cloud_sync"
                        iconColor: screen.online ? Theme.secondary : Theme.outlineStrong
                        title: qsTr("Sync Now")
                        subtitle: screen.online ? qsTr("Manually trigger synchronization with server")
                                                : qsTr("You are offline. Connect to the internet to sync.")
                        enabled: screen.syncEnabled && screen.online
                        onClicked: syncOptions.open()
                    }
                    SettingsTile {
                        objectName: "backupTile"
                        iconName: "backup"
                        title: qsTr("Backup Data")
                        subtitle: BackupService.busy && BackupService.filesTotal > 0
                                  ? qsTr("Writing the backup: %1 of %2 files").arg(BackupService.filesDone).arg(BackupService.filesTotal)
                                  : qsTr("Save a zip file containing database and photos")
                        onClicked: screen.backup()
                        BusyIndicator {
                            objectName: "backupBusy"
                            width: 32
                            height: 32
                            visible: BackupService.busy
                            running: visible
                        }
                    }
                    SettingsTile {
                        objectName: "restoreTile"
                        iconName: "settings_backup_restore"
                        title: qsTr("Restore Data")
                        subtitle: qsTr("Replace the data on this computer with a backup")
                        onClicked: screen.chooseRestore()
                        BusyIndicator {
                            objectName: "restoreBusy"
                            width: 32
                            height: 32
                            visible: RestoreService.busy
                            running: visible
                        }
                    }
                    Rectangle {
                        Layout.fillWidth: true
                        implicitHeight: 1
                        color: Theme.outline
                    }
                    SettingsTile {
                        objectName: "aboutTile"
                        iconName: "info"
                        title: qsTr("About")
                        subtitle: qsTr("App information and developer contact")
                        onClicked: about.open()
                    }
                }
            }

            SyncStatusBlock {
                Layout.fillWidth: true
                radius: Theme.radius
                border.color: Theme.outline
            }
        }
    }

    SyncOptionsDialog {
        id: syncOptions
        onChosen: (fullSync) => screen.startSync(fullSync)
    }

    AboutDialog { id: about }

    RestoreConfirmDialog {
        id: restoreConfirm
        syncEnabled: screen.syncEnabled
        onConfirmed: screen.applyRestore()
        onDeclined: RestoreService.discardArchive()
    }

    FileDialog {
        id: openDialog
        objectName: "restoreOpenDialog"
        fileMode: FileDialog.OpenFile
        nameFilters: [qsTr("Backup archives") + " (*.zip)", qsTr("All files") + " (*)"]
        onAccepted: screen.checkRestore(selectedFile)
    }

    FileDialog {
        id: saveDialog
        objectName: "backupSaveDialog"
        fileMode: FileDialog.SaveFile
        acceptLabel: qsTr("Save")
        defaultSuffix: "zip"
        onAccepted: {
            const archive = screen.pendingArchive
            screen.pendingArchive = ""
            BackupService.saveArchive(archive, selectedFile).then(function(result) {
                if (!screen.visible)
                    return
                if (result.ok)
                    Messages.success(qsTr("Backup saved successfully to %1").arg(result.path))
                else
                    Messages.error(qsTr("Backup failed: %1").arg(Messages.plainText(result.error)))
            })
        }
        onRejected: {
            const archive = screen.pendingArchive
            screen.pendingArchive = ""
            BackupService.discardArchive(archive)
        }
    }
}

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Trelvo

// Shows what a checked backup holds and asks before it replaces the data on
// this PC, saying what the sync will do next: with sync on, the full run that
// follows a restore brings back every change the server holds that is newer
// than the backup; only this PC is rolled back. `ask(summary)` opens it;
// `confirmed` follows "Restore".
Dialog {
    id: dialog
    objectName: "restoreConfirmDialog"
    property var summary: ({})
    property bool syncEnabled: true
    signal confirmed()
    signal declined()
    property bool answered: false

    function ask(found) {
        summary = found
        answered = false
        open()
    }
    function finish(ok) {
        if (answered)
            return
        answered = true
        close()
        if (ok)
            confirmed()
        else
            declined()
    }

    modal: true
    anchors.centerIn: Overlay.overlay
    width: Math.min(460, (Overlay.overlay ? Overlay.overlay.width : 460) - 48)
    padding: 24
    topPadding: 8
    onClosed: finish(false)

    background: Rectangle {
        radius: Theme.radiusLarge
        color: Theme.surface
    }

    header: Label {
        text: qsTr("Restore Data")
        padding: 24
        bottomPadding: 8
        font.pixelSize: 20
        font.weight: Font.DemiBold
        color: Theme.text
    }

    contentItem: ColumnLayout {
        spacing: 12
        Label {
            Layout.fillWidth: true
            text: qsTr("This backup holds:")
            color: Theme.textMuted
            wrapMode: Text.Wrap
        }
        GridLayout {
            columns: 2
            columnSpacing: 16
            rowSpacing: 4
            Label { text: qsTr("Members"); color: Theme.textMuted }
            Label { objectName: "restoreMembers"; text: String(dialog.summary.members || 0); color: Theme.text; font.weight: Font.Medium }
            Label { text: qsTr("Payments"); color: Theme.textMuted }
            Label { objectName: "restorePayments"; text: String(dialog.summary.payments || 0); color: Theme.text; font.weight: Font.Medium }
            Label { text: qsTr("Check-ins"); color: Theme.textMuted }
            Label { objectName: "restoreCheckIns"; text: String(dialog.summary.checkIns || 0); color: Theme.text; font.weight: Font.Medium }
            Label { text: qsTr("Newest change"); color: Theme.textMuted }
            Label {
                objectName: "restoreNewest"
                text: dialog.summary.newestChange ? Format.formatDateTimeMedium(new Date(dialog.summary.newestChange)) : qsTr("None")
                color: Theme.text
                font.weight: Font.Medium
            }
        }
        Label {
            Layout.fillWidth: true
            text: qsTr("Restoring replaces the data on this computer with the backup. A copy of the current data is kept beside it.")
            color: Theme.error
            wrapMode: Text.Wrap
        }
        Label {
            objectName: "restoreSyncOutcome"
            Layout.fillWidth: true
            text: dialog.syncEnabled
                  ? qsTr("Sync is on: changes the server holds that are newer than this backup come back to this computer at the next sync. The other computers keep their data.")
                  : qsTr("Sync is off: the data stays as restored. When sync is turned on again, changes the server holds that are newer than this backup come back.")
            color: Theme.text
            font.weight: Font.Medium
            wrapMode: Text.Wrap
        }
    }

    footer: DialogButtonBox {
        background: Item {}
        Button {
            objectName: "restoreCancelButton"
            text: qsTr("Cancel")
            flat: true
            font.capitalization: Font.MixedCase
            Material.foreground: Theme.textMuted
            onClicked: dialog.finish(false)
        }
        Button {
            objectName: "restoreConfirmButton"
            text: qsTr("Restore")
            flat: true
            font.capitalization: Font.MixedCase
            Material.foreground: Theme.error
            onClicked: dialog.finish(true)
        }
    }
}

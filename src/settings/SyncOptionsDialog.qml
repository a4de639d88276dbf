import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Trelvo

// Asks whether "Sync Now" moves only the changes since the last run or
// everything from the start. Closing it any other way chooses nothing.
Dialog {
    id: dialog
    objectName: "syncOptionsDialog"
    signal chosen(bool fullSync)

    modal: true
    anchors.centerIn: Overlay.overlay
    width: Math.min(440, (Overlay.overlay ? Overlay.overlay.width : 440) - 48)
    title: qsTr("Sync Options")
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    padding: 24
    topPadding: 8

    background: Rectangle {
        radius: Theme.radiusLarge
        color: Theme.surface
    }

    header: Label {
        text: dialog.title
        padding: 24
        bottomPadding: 8
        font.pixelSize: 20
        font.weight: Font.DemiBold
        color: Theme.text
        wrapMode: Text.Wrap
    }

    contentItem: Label {
        text: qsTr("Do you want to sync only changes since the last sync, or perform a full sync from the start?")
        wrapMode: Text.Wrap
        color: Theme.textMuted
    }

    footer: DialogButtonBox {
        background: Item {}
        Button {
            objectName: "incrementalSyncButton"
            text: qsTr("Incremental Sync")
            flat: true
            font.capitalization: Font.MixedCase
            Material.foreground: Theme.primaryDark
            onClicked: { dialog.close(); dialog.chosen(false) }
        }
        Button {
            objectName: "fullSyncButton"
            text: qsTr("Full Sync")
            flat: true
            font.capitalization: Font.MixedCase
            Material.foreground: Theme.primaryDark
            onClicked: { dialog.close(); dialog.chosen(true) }
        }
    }
}

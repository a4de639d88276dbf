import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Trelvo

// Asks before signing out, a click away from Check-in, and says how many
// changes made here have not reached the server yet: they stay in this
// computer's database, and only a signed-in run uploads them. `confirmed`
// follows "Logout".
Dialog {
    id: dialog
    objectName: "logoutConfirmDialog"
    signal confirmed()
    readonly property int pending: SyncHealth.pendingChanges

    modal: true
    anchors.centerIn: Overlay.overlay
    width: Math.min(440, (Overlay.overlay ? Overlay.overlay.width : 440) - 48)
    padding: 24
    topPadding: 8

    background: Rectangle {
        radius: Theme.radiusLarge
        color: Theme.surface
    }

    header: Label {
        text: qsTr("Logout")
        padding: 24
        bottomPadding: 8
        font.pixelSize: 20
        font.weight: Font.DemiBold
        color: Theme.text
        horizontalAlignment: Text.AlignLeft
    }

    contentItem: ColumnLayout {
        spacing: 16
        Label {
            Layout.fillWidth: true
            text: qsTr("Are you sure you want to log out?")
            color: Theme.textMuted
            font.pixelSize: 15
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignLeft
        }
        Rectangle {
            Layout.fillWidth: true
            visible: dialog.pending > 0
            implicitHeight: pendingRow.implicitHeight + 24
            radius: Theme.radiusSmall
            color: Theme.secondaryContainer
            RowLayout {
                id: pendingRow
                anchors.fill: parent
                anchors.margins: 12
                spacing: 10
                Icon {
                    name: "cloud_upload"
                    size: 22
                    color: Theme.secondary
                    Layout.alignment: Qt.AlignTop
                }
                Label {
                    objectName: "logoutPending"
                    Layout.fillWidth: true
                    text: qsTr("Changes waiting to upload: %1. They stay on this computer and are uploaded at the next sync after signing in again.").arg(dialog.pending)
                    color: Theme.text
                    wrapMode: Text.Wrap
                    horizontalAlignment: Text.AlignLeft
                }
            }
        }
    }

    footer: Item {
        implicitHeight: buttons.implicitHeight + 32
        RowLayout {
            id: buttons
            anchors.right: parent.right
            anchors.rightMargin: 24
            anchors.verticalCenter: parent.verticalCenter
            spacing: 8
            Button {
                objectName: "logoutCancelButton"
                text: qsTr("Cancel")
                flat: true
                font.capitalization: Font.MixedCase
                font.weight: Font.DemiBold
                Material.foreground: Theme.primaryDark
                onClicked: dialog.close()
            }
            PrimaryButton {
                objectName: "logoutConfirmButton"
                text: qsTr("Logout")
                iconName: "logout"
                onClicked: {
                    dialog.close()
                    dialog.confirmed()
                }
            }
        }
    }
}

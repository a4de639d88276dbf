pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Trelvo

// The program's name, logo, version and who to contact.
Dialog {
    id: dialog
    objectName: "aboutDialog"
    modal: true
    anchors.centerIn: Overlay.overlay
    width: Math.min(420, (Overlay.overlay ? Overlay.overlay.width : 420) - 48)
    padding: 24

    background: Rectangle {
        radius: Theme.radiusLarge
        color: Theme.surface
    }

    contentItem: ColumnLayout {
        spacing: 12

        RowLayout {
            spacing: 16
            Image {
                objectName: "aboutLogo"
                source: "../assets/images/logo.png"
                Layout.preferredWidth: 48
                Layout.preferredHeight: 48
                sourceSize.width: 96
                sourceSize.height: 96
                fillMode: Image.PreserveAspectFit
            }
            ColumnLayout {
                spacing: 2
                Label {
                    text: qsTr("Trelvo App")
                    font.pixelSize: 20
                    font.weight: Font.DemiBold
                    color: Theme.text
                }
                Label {
                    objectName: "aboutVersion"
                    text: qsTr("Version %1").arg(AboutInfo.version)
                    color: Theme.textMuted
                }
            }
        }

        Label {
            Layout.topMargin: 8
            Layout.fillWidth: true
            objectName: "aboutDeveloper"
            textFormat: Text.StyledText
            text: qsTr("Developed by") + ": <b>" + AboutInfo.developerName.replace(/&/g, "&amp;").replace(/</g, "&lt;") + "</b>"
            wrapMode: Text.Wrap
            color: Theme.text
        }
        Label {
            text: qsTr("Contact") + ":"
            color: Theme.text
        }
        Repeater {
            model: [
                { icon: "email", text: AboutInfo.email },
                { icon: "phone", text: AboutInfo.phone1 },
                { icon: "phone", text: AboutInfo.phone2 }
            ]
            RowLayout {
                id: contact
                required property var modelData
                visible: modelData.text.length > 0
                spacing: 10
                Icon { name: contact.modelData.icon; size: 18; color: Theme.primary }
                TextEdit {
                    text: contact.modelData.text
                    readOnly: true
                    selectByMouse: true
                    color: Theme.text
                    font.pixelSize: 14
                    // Addresses and numbers read left to right in every
                    // language ("+93 …" would be reordered in a mirrored field).
                    LayoutMirroring.enabled: false
                }
            }
        }
    }

    footer: DialogButtonBox {
        background: Item {}
        Button {
            objectName: "aboutCloseButton"
            text: qsTr("Close")
            flat: true
            font.capitalization: Font.MixedCase
            Material.foreground: Theme.primaryDark
            onClicked: dialog.close()
        }
    }
}

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Trelvo

// One staff member: a blue band with the job title and the shift, then the
// round photo (or the first letter of the name), the name, the phone and
// the salary. Tapping it edits the staff member.
Rectangle {
    id: card
    property var staff: ({})
    property string currencyCode: AppStateContainer.currencyController.currencyCode

    signal editRequested()
    signal deleteRequested()

    readonly property Gradient bandGradient: Gradient {
        orientation: Gradient.Horizontal
        GradientStop { position: 0; color: "#2196F3" }
        GradientStop { position: 1; color: "#1565C0" }
    }

    radius: Theme.radius
    color: Theme.surface
    border.color: Theme.outline
    border.width: 1
    clip: true

    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: card.editRequested()
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        Rectangle {
            objectName: "staffBand"
            Layout.fillWidth: true
            Layout.preferredHeight: 60
            radius: Theme.radius
            gradient: card.bandGradient
            // Only the top corners are round: the card's radius shows through.
            Rectangle {
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                height: Theme.radius
                gradient: card.bandGradient
            }
            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: 16
                anchors.rightMargin: 4
                spacing: 8
                Label {
                    objectName: "staffRole"
                    Layout.fillWidth: true
                    text: card.staff.role || ""
                    color: "white"
                    font.pixelSize: 16
                    font.weight: Font.DemiBold
                    elide: Text.ElideRight
                    horizontalAlignment: Text.AlignLeft
                }
                Rectangle {
                    Layout.preferredHeight: 26
                    Layout.preferredWidth: shiftLabel.implicitWidth + 20
                    radius: 13
                    color: Qt.rgba(1, 1, 1, 0.2)
                    Label {
                        id: shiftLabel
                        objectName: "staffShift"
                        anchors.centerIn: parent
                        text: Format.localizeShift(card.staff.shift || "", LocaleSwitcher.language)
                        color: "white"
                        font.pixelSize: 13
                    }
                }
                IconButton {
                    id: menuButton
                    objectName: "staffMenuButton"
                    iconName: "more_vert"
                    iconColor: "white"
                    onClicked: menu.popup(menuButton, menuButton.mirrored ? 0 : menuButton.width - menu.width, menuButton.height)
                    Menu {
                        id: menu
                        objectName: "staffMenu"
                        // A plain surface: the raised one needs a shader the software renderer lacks.
                        background: Rectangle {
                            implicitWidth: 200
                            implicitHeight: 48
                            radius: Theme.radiusSmall
                            color: Theme.surface
                            border.color: Theme.outline
                        }
                        MenuItem {
                            objectName: "staffEdit"
                            text: qsTr("Edit")
                            onTriggered: card.editRequested()
                        }
                        MenuItem {
                            objectName: "staffDelete"
                            text: qsTr("Delete")
                            Material.foreground: Theme.error
                            onTriggered: card.deleteRequested()
                        }
                    }
                }
            }
        }

        RowLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.margins: 16
            spacing: 16

            PersonAvatar {
                objectName: "staffAvatar"
                size: 80
                color: Theme.surfaceVariant
                name: card.staff.name || ""
                photoPath: card.staff.photo_path || ""
            }

            ColumnLayout {
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignVCenter
                spacing: 6
                Label {
                    objectName: "staffName"
                    Layout.fillWidth: true
                    text: card.staff.name || ""
                    font.pixelSize: 17
                    font.bold: true
                    color: Theme.text
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    horizontalAlignment: Text.AlignLeft
                }
                RowLayout {
                    objectName: "staffPhoneRow"
                    Layout.fillWidth: true
                    visible: (card.staff.phone || "").length > 0
                    spacing: 6
                    Icon { name: "phone"; size: 16; color: Theme.textMuted }
                    Label {
                        objectName: "staffPhone"
                        Layout.fillWidth: true
                        text: card.staff.phone || ""
                        color: Theme.textMuted
                        font.pixelSize: 14
                        elide: Text.ElideRight
                        horizontalAlignment: Text.AlignLeft
                    }
                }
                Label {
                    objectName: "staffSalary"
                    Layout.fillWidth: true
                    text: qsTr("Salary") + ": " + Format.formatAmount(card.currencyCode, card.staff.salary || 0)
                    color: Theme.text
                    font.pixelSize: 14
                    elide: Text.ElideRight
                    horizontalAlignment: Text.AlignLeft
                }
            }
        }
    }
}

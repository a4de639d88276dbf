import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Trelvo

// One member in the members grid: a band in the plan's colour with the plan,
// the shift and the status; the photo or initial, name, join month and phone
// below. Tapping opens the member for editing; the menu holds the rest.
Rectangle {
    id: card
    required property var member

    signal editRequested(var member)
    signal barcodeRequested(var member)
    signal paymentsRequested(var member)
    signal attendanceRequested(var member)
    signal deleteRequested(var member)

    readonly property string planText: member.plan_name || ""
    readonly property bool active: member.status === "active"

    radius: Theme.radius
    color: Theme.surface
    border.color: Theme.outline
    border.width: 1
    clip: true

    TapHandler {
        onTapped: card.editRequested(card.member)
    }

    Rectangle {
        id: band
        objectName: "memberBand"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        height: 44
        radius: card.radius
        color: CardColors.forText(card.planText)
        // Square lower corners under the rounded card top.
        Rectangle {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: parent.radius
            color: parent.color
        }
        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 14
            anchors.rightMargin: 4
            spacing: 8
            Label {
                Layout.fillWidth: true
                Layout.minimumWidth: 40
                text: card.planText.length > 0 ? card.planText : qsTr("No Plan")
                color: "white"
                font.pixelSize: 14
                font.weight: Font.DemiBold
                elide: Text.ElideRight
                horizontalAlignment: Text.AlignLeft
            }
            Label {
                visible: (card.member.shift || "").length > 0
                text: Format.localizeShift(card.member.shift || "", LocaleSwitcher.language)
                color: "white"
                opacity: 0.92
                font.pixelSize: 12
            }
            Rectangle {
                Layout.preferredHeight: 24
                Layout.preferredWidth: statusRow.implicitWidth + 16
                radius: 12
                color: Qt.rgba(1, 1, 1, 0.9)
                Row {
                    id: statusRow
                    anchors.centerIn: parent
                    spacing: 6
                    Rectangle {
                        width: 8
                        height: 8
                        radius: 4
                        anchors.verticalCenter: parent.verticalCenter
                        color: card.active ? Theme.success : Theme.error
                    }
                    Label {
                        objectName: "memberStatus"
                        text: card.active ? qsTr("Active") : qsTr("Inactive")
                        font.pixelSize: 12
                        font.weight: Font.Medium
                        color: Theme.text
                    }
                }
            }
            // The menu at the far end of the band, as on the other cards.
            IconButton {
                id: menuButton
                objectName: "memberMenuButton"
                iconName: "more_vert"
                iconColor: "white"
                onClicked: menu.popup(menuButton, menuButton.mirrored ? 0 : menuButton.width - menu.width, menuButton.height)
            }
        }
    }

    RowLayout {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: band.bottom
        anchors.bottom: parent.bottom
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        anchors.topMargin: 8
        anchors.bottomMargin: 8
        spacing: 14

        PersonAvatar {
            Layout.alignment: Qt.AlignVCenter
            size: Math.max(40, Math.min(72, card.height - band.height - 48))
            name: card.member.name
            photoPath: card.member.photo_path
        }

        ColumnLayout {
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignVCenter
            spacing: 3
            Label {
                objectName: "memberName"
                Layout.fillWidth: true
                text: card.member.name
                font.pixelSize: 17
                font.weight: Font.Bold
                color: Theme.text
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
                horizontalAlignment: Text.AlignLeft
            }
            Label {
                objectName: "memberJoined"
                Layout.fillWidth: true
                text: qsTr("Joined %1").arg(card.member.join_text)
                font.pixelSize: 13
                color: Theme.textMuted
                elide: Text.ElideRight
                horizontalAlignment: Text.AlignLeft
            }
            Label {
                Layout.fillWidth: true
                text: card.member.phone
                font.pixelSize: 13
                color: Theme.textMuted
                elide: Text.ElideRight
                horizontalAlignment: Text.AlignLeft
            }
        }

    }

    Menu {
        id: menu
        objectName: "memberMenu"
        // A plain surface with an outline: the style's raised one is drawn
        // through a shader effect, which the software renderer leaves out
        // (the entries would float over the card without a background).
        background: Rectangle {
            implicitWidth: 200
            implicitHeight: 48
            radius: Theme.radiusSmall
            color: Theme.surface
            border.color: Theme.outline
        }
        MenuItem {
            objectName: "menuBarcode"
            text: qsTr("Show Barcode")
            onTriggered: card.barcodeRequested(card.member)
        }
        MenuItem {
            objectName: "menuPayments"
            text: qsTr("Payments")
            onTriggered: card.paymentsRequested(card.member)
        }
        MenuItem {
            objectName: "menuAttendance"
            text: qsTr("Attendance")
            onTriggered: card.attendanceRequested(card.member)
        }
        MenuItem {
            objectName: "menuEdit"
            text: qsTr("Edit")
            onTriggered: card.editRequested(card.member)
        }
        MenuItem {
            id: deleteItem
            objectName: "menuDelete"
            text: qsTr("Delete")
            // Red through the style's own text colour: same font and padding as the others.
            Material.foreground: Theme.error
            onTriggered: card.deleteRequested(card.member)
        }
    }
}

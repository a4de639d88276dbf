import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Trelvo

// One locker: an orange band when it is taken, a green one when it is free,
// the lock and who holds it below. Tapping a free locker starts assigning it.
Rectangle {
    id: card
    required property var locker
    readonly property bool occupied: locker.occupied

    signal assignRequested(var locker)
    signal unassignRequested(var locker)
    signal deleteRequested(var locker)

    radius: Theme.radius
    color: Theme.surface
    border.color: Theme.outline
    border.width: 1
    clip: true

    TapHandler {
        onTapped: if (!card.occupied) card.assignRequested(card.locker)
    }

    Rectangle {
        id: band
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        height: 44
        radius: card.radius
        color: card.occupied ? "#FF9800" : "#4CAF50"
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
                objectName: "lockerName"
                Layout.fillWidth: true
                text: card.locker.name
                color: "white"
                font.pixelSize: 15
                font.weight: Font.Bold
                elide: Text.ElideRight
                horizontalAlignment: Text.AlignLeft
            }
            Rectangle {
                Layout.preferredHeight: 24
                Layout.preferredWidth: chipText.implicitWidth + 18
                radius: 12
                color: Qt.rgba(1, 1, 1, 0.9)
                Label {
                    id: chipText
                    objectName: "lockerChip"
                    anchors.centerIn: parent
                    text: card.occupied ? qsTr("Occupied") : qsTr("Available")
                    font.pixelSize: 12
                    font.weight: Font.Medium
                    color: card.occupied ? "#E65100" : "#1B5E20"
                }
            }
            IconButton {
                id: menuButton
                objectName: "lockerMenuButton"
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
        anchors.margins: 16
        spacing: 14

        Rectangle {
            Layout.alignment: Qt.AlignVCenter
            width: 48
            height: 48
            radius: 24
            color: card.occupied ? "#FFF3E0" : "#E8F5E9"
            Icon {
                anchors.centerIn: parent
                name: card.occupied ? "lock" : "lock_open"
                size: 26
                color: card.occupied ? "#EF6C00" : "#2E7D32"
            }
        }

        ColumnLayout {
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignVCenter
            spacing: 2
            Label {
                visible: card.occupied
                Layout.fillWidth: true
                text: qsTr("Assigned Member")
                font.pixelSize: 12
                color: Theme.textMuted
                horizontalAlignment: Text.AlignLeft
            }
            Label {
                objectName: "lockerHolder"
                Layout.fillWidth: true
                // A free locker's chip already says "Available": the body
                // invites the action instead of saying it twice.
                text: !card.occupied ? qsTr("Assign to Member")
                      : card.locker.member_name.length > 0 ? card.locker.member_name : qsTr("Unknown Member")
                font.pixelSize: 16
                font.weight: card.occupied ? Font.Bold : Font.Normal
                color: card.occupied ? Theme.text : Theme.textMuted
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
                horizontalAlignment: Text.AlignLeft
            }
        }
    }

    Menu {
        id: menu
        objectName: "lockerMenu"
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
            objectName: "menuAssign"
            text: qsTr("Assign to Member")
            visible: !card.occupied
            height: visible ? implicitHeight : 0
            onTriggered: card.assignRequested(card.locker)
        }
        MenuItem {
            objectName: "menuUnassign"
            text: qsTr("Unassign")
            visible: card.occupied
            height: visible ? implicitHeight : 0
            onTriggered: card.unassignRequested(card.locker)
        }
        MenuItem {
            id: deleteItem
            objectName: "menuDelete"
            text: qsTr("Delete")
            // Red through the style's own text colour: same font and padding as the others.
            Material.foreground: Theme.error
            onTriggered: card.deleteRequested(card.locker)
        }
    }
}

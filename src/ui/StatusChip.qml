import QtQuick
import QtQuick.Controls

// A small rounded label in a tint of its colour, with an optional leading icon.
Rectangle {
    id: chip
    property alias text: label.text
    property color chipColor: Theme.primary
    property color textColor: chipColor
    property bool filled: false
    property alias font: label.font
    property string iconName
    readonly property color contentColor: filled ? "white" : Qt.darker(textColor, 1.25)

    implicitWidth: content.implicitWidth + 20
    implicitHeight: label.implicitHeight + 8
    radius: height / 2
    color: filled ? chipColor : Qt.rgba(chipColor.r, chipColor.g, chipColor.b, 0.14)
    border.color: Qt.rgba(chipColor.r, chipColor.g, chipColor.b, 0.5)
    border.width: filled ? 0 : 1

    Row {
        id: content
        anchors.centerIn: parent
        spacing: 4
        Icon {
            visible: chip.iconName.length > 0
            name: chip.iconName
            size: label.font.pixelSize + 2
            color: chip.contentColor
            anchors.verticalCenter: parent.verticalCenter
        }
        Label {
            id: label
            color: chip.contentColor
            font.pixelSize: 12
            font.weight: Font.DemiBold
            anchors.verticalCenter: parent.verticalCenter
        }
    }
}

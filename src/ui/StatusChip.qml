import QtQuick
import QtQuick.Controls

// A small rounded label in a tint of its colour.
Rectangle {
    id: chip
    property alias text: label.text
    property color chipColor: Theme.primary
    property color textColor: chipColor
    property bool filled: false
    property alias font: label.font

    implicitWidth: label.implicitWidth + 20
    implicitHeight: label.implicitHeight + 8
    radius: height / 2
    color: filled ? chipColor : Qt.rgba(chipColor.r, chipColor.g, chipColor.b, 0.14)
    border.color: Qt.rgba(chipColor.r, chipColor.g, chipColor.b, 0.5)
    border.width: filled ? 0 : 1

    Label {
        id: label
        anchors.centerIn: parent
        color: chip.filled ? "white" : Qt.darker(chip.textColor, 1.25)
        font.pixelSize: 12
        font.weight: Font.DemiBold
    }
}

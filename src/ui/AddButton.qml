import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Trelvo

// The floating add button of the list screens: the icon alone in narrow
// windows, the icon and its label from 600 pixels on.
Button {
    id: control
    property string iconName: "add"
    property bool showLabel: true

    implicitHeight: 56
    implicitWidth: showLabel ? Math.max(56, content.implicitWidth + 40) : 56
    padding: 0
    hoverEnabled: true
    Accessible.name: text

    background: Rectangle {
        radius: 16
        color: control.down ? Qt.darker(Theme.secondary, 1.1)
               : control.hovered ? Qt.lighter(Theme.secondary, 1.06) : Theme.secondary
        Rectangle {
            z: -1
            anchors.fill: parent
            anchors.topMargin: 3
            anchors.bottomMargin: -3
            radius: parent.radius
            color: "#33000000"
        }
    }

    contentItem: Item {
        RowLayout {
            id: content
            anchors.centerIn: parent
            spacing: 8
            Icon {
                name: control.iconName
                size: 24
                color: "white"
            }
            Label {
                visible: control.showLabel
                text: control.text
                color: "white"
                font.pixelSize: 15
                font.weight: Font.DemiBold
            }
        }
    }
}

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material

// A filled button in the primary colour with an optional leading icon and a
// busy state that shows a progress indicator in place of the label.
Button {
    id: control
    property string iconName
    property bool busy: false
    property color fillColor: Theme.primary
    property color labelColor: Theme.textOnPrimary
    property real cornerRadius: Theme.radiusSmall

    implicitHeight: 44
    // The icon side is the start side, which is the right in right-to-left.
    leftPadding: !mirrored && iconName ? 14 : 20
    rightPadding: mirrored && iconName ? 14 : 20
    font.weight: Font.DemiBold
    hoverEnabled: true

    background: Rectangle {
        radius: control.cornerRadius
        color: !control.enabled && !control.busy ? "#BDBDBD"
               : control.down ? Qt.darker(control.fillColor, 1.15)
               : control.hovered ? Qt.lighter(control.fillColor, 1.08) : control.fillColor
        opacity: control.busy ? 0.85 : 1
    }

    contentItem: Item {
        implicitWidth: row.implicitWidth
        implicitHeight: Math.max(row.implicitHeight, 24)
        BusyIndicator {
            anchors.centerIn: parent
            visible: control.busy
            running: visible
            width: 28
            height: 28
            Material.accent: control.labelColor
        }
        Row {
            id: row
            anchors.centerIn: parent
            visible: !control.busy
            spacing: 8
            Icon {
                visible: control.iconName.length > 0
                name: control.iconName
                size: 20
                color: control.labelColor
                anchors.verticalCenter: parent.verticalCenter
            }
            Label {
                text: control.text
                font: control.font
                color: control.labelColor
                anchors.verticalCenter: parent.verticalCenter
            }
        }
    }
}

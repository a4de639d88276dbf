import QtQuick
import QtQuick.Controls

// A round tool button showing one Material icon, with an optional tooltip.
ToolButton {
    id: control
    property string iconName
    property int iconSize: 24
    property color iconColor: Theme.text
    property string tooltip

    hoverEnabled: true
    ToolTip.visible: tooltip.length > 0 && hovered
    ToolTip.text: tooltip
    ToolTip.delay: 400
    Accessible.name: tooltip

    contentItem: Icon {
        name: control.iconName
        size: control.iconSize
        color: control.enabled ? control.iconColor : Theme.outlineStrong
    }
}

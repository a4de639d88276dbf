import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Trelvo

// A drop-down with its label above, styled like LabeledField.
ColumnLayout {
    id: root
    property string label
    property alias model: box.model
    property alias currentIndex: box.currentIndex
    property alias currentText: box.currentText
    property alias box: box
    signal activated(int index)

    spacing: 6

    Label {
        objectName: root.objectName ? root.objectName + "Label" : ""
        // Full width with an explicit alignment, so it follows the mirroring
        // when the language changes while the field exists.
        Layout.fillWidth: true
        horizontalAlignment: Text.AlignLeft
        text: root.label
        visible: text.length > 0
        font.pixelSize: 13
        font.weight: Font.Medium
        color: Theme.textMuted
    }
    ComboBox {
        id: box
        objectName: root.objectName ? root.objectName + "Input" : ""
        Layout.fillWidth: true
        Layout.preferredHeight: 48
        onActivated: (index) => root.activated(index)
        // The list's surface: the style's raised one is drawn through a
        // shader effect, which the software renderer leaves out.
        popup.background: Rectangle {
            radius: Theme.radiusSmall
            color: Theme.surface
            border.color: Theme.outline
        }
        background: Rectangle {
            radius: Theme.radiusSmall
            color: Theme.surface
            border.width: box.activeFocus ? 2 : 1
            border.color: box.activeFocus ? Theme.primary : Theme.outline
        }
    }
}

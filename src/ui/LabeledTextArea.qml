import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts

// A multi-line text field `lines` lines high with its label above, styled
// like LabeledField.
ColumnLayout {
    id: root
    property string label
    property int lines: 3
    property alias text: area.text
    property alias area: area

    spacing: 6

    Label {
        objectName: root.objectName ? root.objectName + "Label" : ""
        // Full width with an explicit alignment, so it follows the mirroring
        // when the language changes while the field exists.
        Layout.fillWidth: true
        horizontalAlignment: Text.AlignLeft
        text: root.label
        font.pixelSize: 13
        font.weight: Font.Medium
        color: Theme.textMuted
    }
    TextArea {
        id: area
        objectName: root.objectName ? root.objectName + "Input" : ""
        Layout.fillWidth: true
        Layout.preferredHeight: root.lines * font.pixelSize * 1.45 + topPadding + bottomPadding
        wrapMode: TextEdit.Wrap
        selectByMouse: true
        leftPadding: 12
        rightPadding: 12
        topPadding: 10
        bottomPadding: 10
        horizontalAlignment: TextEdit.AlignLeft
        background: Rectangle {
            radius: Theme.radiusSmall
            color: Theme.surface
            border.width: area.activeFocus ? 2 : 1
            border.color: area.activeFocus ? Theme.primary : Theme.outline
        }
    }
}

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts

// An outlined text field with a leading icon, its label above and a
// validation message below. The message's line is kept free while there is
// no message, so one appearing moves nothing: the field under it stays where
// the person was about to click or type.
ColumnLayout {
    id: root
    property string label
    property string iconName
    property string errorText
    property alias text: input.text
    property alias echoMode: input.echoMode
    property alias field: input
    property alias placeholderText: input.placeholderText
    property alias inputMethodHints: input.inputMethodHints
    property alias readOnly: input.readOnly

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
        color: root.errorText.length > 0 ? Theme.error : Theme.textMuted
    }

    TextField {
        id: input
        objectName: root.objectName ? root.objectName + "Input" : ""
        Layout.fillWidth: true
        Layout.preferredHeight: 48
        // Padding is not mirrored by itself: the icon side swaps in right-to-left.
        readonly property int iconSide: root.iconName ? 44 : 12
        leftPadding: LayoutMirroring.enabled ? 12 : iconSide
        rightPadding: LayoutMirroring.enabled ? iconSide : 12
        verticalAlignment: TextInput.AlignVCenter
        selectByMouse: true
        // Start-aligned (mirrored in fa/ps), so an empty field's caret sits
        // where the placeholder and the label begin.
        horizontalAlignment: TextInput.AlignLeft
        background: Rectangle {
            radius: Theme.radiusSmall
            color: Theme.surface
            border.width: input.activeFocus || root.errorText.length > 0 ? 2 : 1
            border.color: root.errorText.length > 0 ? Theme.error
                         : input.activeFocus ? Theme.primary : Theme.outline
        }
        Icon {
            visible: root.iconName.length > 0
            name: root.iconName
            size: 20
            color: input.activeFocus ? Theme.primary : Theme.textMuted
            anchors.verticalCenter: parent.verticalCenter
            anchors.left: parent.left
            anchors.leftMargin: 12
        }
    }

    ErrorLine {
        Layout.fillWidth: true
        name: root.objectName ? root.objectName + "Error" : ""
        text: root.errorText
    }
}

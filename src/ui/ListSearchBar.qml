import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts

// The search row at the top of every list screen. Each change of the text is
// handed over at once; trailing action buttons go in as children.
// `settledText` is the search the list last loaded with (undefined while it
// loads): when the list is reset elsewhere (refresh, a sync, a write that
// reads the first page again), the field follows it without handing that
// change over, so it never shows a search the list is not showing.
RowLayout {
    id: root
    property alias hint: field.placeholderText
    property alias text: field.text
    default property alias actions: trailing.data
    // The window width decides how much of the row the field takes.
    property real windowWidth: ApplicationWindow.window ? ApplicationWindow.window.width : width
    property var settledText: undefined
    property bool following: false

    signal searchChanged(string text)

    spacing: 8

    onSettledTextChanged: {
        if (typeof settledText !== "string" || settledText === field.text)
            return
        following = true
        field.text = settledText
        following = false
    }

    TextField {
        id: field
        objectName: "searchField"
        Layout.preferredWidth: root.windowWidth > 800 ? root.windowWidth / 2 : -1
        Layout.fillWidth: root.windowWidth <= 800
        Layout.preferredHeight: 48
        // Padding is not mirrored by itself: the icon side swaps in right-to-left.
        readonly property bool rtl: LayoutMirroring.enabled
        readonly property int iconSide: 44
        readonly property int clearSide: clearButton.visible ? 44 : 12
        leftPadding: rtl ? clearSide : iconSide
        rightPadding: rtl ? iconSide : clearSide
        verticalAlignment: TextInput.AlignVCenter
        selectByMouse: true
        // Start-aligned (mirrored in fa/ps), so an empty field's caret sits
        // where the placeholder and the label begin.
        horizontalAlignment: TextInput.AlignLeft
        background: Rectangle {
            radius: Theme.radius
            color: Theme.surface
            border.width: field.activeFocus ? 2 : 1
            border.color: field.activeFocus ? Theme.primary : Theme.outline
        }
        onTextChanged: if (!root.following) root.searchChanged(text)

        Icon {
            name: "search"
            size: 22
            color: Theme.textMuted
            anchors.verticalCenter: parent.verticalCenter
            anchors.left: parent.left
            anchors.leftMargin: 12
        }
        IconButton {
            id: clearButton
            objectName: "searchClear"
            visible: field.text.length > 0
            anchors.verticalCenter: parent.verticalCenter
            anchors.right: parent.right
            anchors.rightMargin: 2
            iconName: "clear"
            iconSize: 20
            iconColor: Theme.textMuted
            onClicked: field.clear()
        }
    }

    Item { Layout.fillWidth: root.windowWidth > 800 }

    RowLayout {
        id: trailing
        spacing: 4
    }
}

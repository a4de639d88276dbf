pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts

// A drop-down whose menu starts with a search field. Items are maps (a JS
// array or a QVariantList of QVariantMaps); `textRole` is shown and searched,
// `valueRole` identifies the item. Typing keeps the items whose text contains
// the typed text, ignoring letter case. `searchable: false` leaves the search
// field out, for short lists that look the same beside a searchable one.
//
//   SearchableComboBox {
//       label: qsTr("Member"); searchHint: qsTr("Search Members")
//       model: MemberListState.members; textRole: "name"; valueRole: "id"
//       onActivated: (value) => chosen = value
//   }
//
// For members, give it a MemberSearchSource's results and its filter text,
// so the search runs in the database rather than over a loaded page.
ColumnLayout {
    id: root

    property var model: []
    property string textRole: "name"
    property string valueRole: "id"
    // The chosen item's value; undefined when nothing is chosen. Setting it
    // selects the item with that value.
    property var currentValue: undefined
    // The item last chosen, kept for a model that changes under the choice
    // (a search source answering the next query).
    property var chosenItem: null
    readonly property var currentItem: itemOf(currentValue)
                                       || (chosenItem && currentValue !== undefined
                                           && chosenItem[valueRole] === currentValue ? chosenItem : null)
    readonly property string currentText: currentItem ? String(currentItem[textRole]) : ""

    property string label
    property string placeholderText
    property string searchHint
    property string emptyText: qsTr("No matches found")
    // False while the model is not yet the answer to the search shown (a
    // source still searching): the menu then says nothing rather than
    // emptyText.
    property bool answered: true
    property string errorText
    // Keeps the message's line free under the field, as LabeledField does,
    // for pickers whose message may appear while the form is filled in.
    property bool reserveErrorLine: false
    property int maxPopupHeight: 350
    property bool searchable: true
    // Shows a clear button while something is chosen; clearing activates
    // with undefined.
    property bool clearable: false
    readonly property alias popup: menu
    readonly property alias filterText: searchField.text
    // What the open menu lists, in model order.
    readonly property var filteredItems: filter(model, searchField.text)

    signal activated(var value)

    function itemOf(value) {
        if (value === undefined || value === null || !model)
            return null
        for (let i = 0; i < model.length; ++i) {
            if (model[i] && model[i][valueRole] === value)
                return model[i]
        }
        return null
    }

    function filter(items, text) {
        if (!items)
            return []
        const needle = text.toLowerCase()
        const out = []
        for (let i = 0; i < items.length; ++i) {
            const item = items[i]
            if (!item)
                continue
            if (needle.length === 0 || String(item[textRole]).toLowerCase().indexOf(needle) >= 0)
                out.push(item)
        }
        return out
    }

    function choose(item) {
        chosenItem = item
        currentValue = item[valueRole]
        menu.close()
        activated(currentValue)
    }

    function clear() {
        chosenItem = null
        currentValue = undefined
        activated(undefined)
    }

    function open() {
        searchField.clear()
        menu.open()
    }

    spacing: 6

    Label {
        // Full width with an explicit alignment, so it follows the mirroring
        // even when the language changes while the control exists.
        Layout.fillWidth: true
        horizontalAlignment: Text.AlignLeft
        visible: root.label.length > 0
        text: root.label
        font.pixelSize: 13
        font.weight: Font.Medium
        color: root.errorText.length > 0 ? Theme.error : Theme.textMuted
    }

    // The closed field: the chosen text (or the placeholder) and an arrow.
    AbstractButton {
        id: field
        objectName: root.objectName ? root.objectName + "Field" : "searchableComboField"
        Layout.fillWidth: true
        implicitHeight: 48
        opacity: enabled ? 1 : 0.5
        hoverEnabled: true
        focusPolicy: Qt.StrongFocus
        Accessible.name: root.currentText || root.placeholderText
        onClicked: menu.visible ? menu.close() : root.open()
        Keys.onSpacePressed: root.open()
        Keys.onReturnPressed: root.open()

        background: Rectangle {
            radius: Theme.radiusSmall
            color: Theme.surface
            border.width: field.activeFocus || menu.visible || root.errorText.length > 0 ? 2 : 1
            border.color: root.errorText.length > 0 ? Theme.error
                         : field.activeFocus || menu.visible ? Theme.primary
                         : field.hovered ? Theme.outlineStrong : Theme.outline
        }

        contentItem: RowLayout {
            spacing: 8
            Label {
                objectName: root.objectName ? root.objectName + "Text" : ""
                Layout.fillWidth: true
                Layout.leftMargin: 12
                text: root.currentText || root.placeholderText
                color: root.currentText ? Theme.text : Theme.textMuted
                elide: Text.ElideRight
                horizontalAlignment: Text.AlignLeft
                font.pixelSize: 15
            }
            IconButton {
                objectName: root.objectName ? root.objectName + "Clear" : "searchableComboClear"
                visible: root.clearable && root.currentValue !== undefined
                Layout.preferredWidth: 36
                Layout.preferredHeight: 36
                iconName: "close"
                iconSize: 18
                iconColor: Theme.textMuted
                tooltip: qsTr("Clear")
                onClicked: root.clear()
            }
            Icon {
                Layout.rightMargin: 8
                name: menu.visible ? "arrow_drop_up" : "arrow_drop_down"
                color: Theme.textMuted
            }
        }
    }

    ErrorLine {
        Layout.fillWidth: true
        visible: root.reserveErrorLine || root.errorText.length > 0
        name: root.objectName ? root.objectName + "Error" : ""
        text: root.errorText
    }

    Popup {
        id: menu
        objectName: root.objectName ? root.objectName + "Menu" : "searchableComboMenu"
        parent: field
        y: field.height + 4
        width: field.width
        height: Math.min(root.maxPopupHeight, (root.searchable ? searchField.implicitHeight + 16 + 1 : 0)
                         + Math.max(list.contentHeight, empty.implicitHeight + 24))
        padding: 0
        focus: true
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutsideParent
        onOpened: root.searchable ? searchField.forceActiveFocus() : list.forceActiveFocus()

        background: Rectangle {
            radius: Theme.radiusSmall
            color: Theme.surface
            border.color: Theme.outline
        }

        contentItem: ColumnLayout {
            spacing: 0

            TextField {
                id: searchField
                objectName: root.objectName ? root.objectName + "Search" : "searchableComboSearch"
                visible: root.searchable
                Layout.fillWidth: true
                Layout.margins: 8
                Layout.preferredHeight: 44
                placeholderText: root.searchHint
                selectByMouse: true
                // Padding is not mirrored by itself: the icon side swaps in right-to-left.
                leftPadding: LayoutMirroring.enabled ? 12 : 40
                rightPadding: LayoutMirroring.enabled ? 40 : 12
                verticalAlignment: TextInput.AlignVCenter
                // Start-aligned (mirrored in fa/ps), so an empty field's caret sits
                // where the placeholder and the label begin.
                horizontalAlignment: TextInput.AlignLeft
                background: Rectangle {
                    radius: Theme.radiusSmall
                    color: Theme.background
                    border.width: searchField.activeFocus ? 2 : 1
                    border.color: searchField.activeFocus ? Theme.primary : Theme.outline
                }
                Icon {
                    name: "search"
                    size: 20
                    color: Theme.textMuted
                    anchors.verticalCenter: parent.verticalCenter
                    anchors.left: parent.left
                    anchors.leftMargin: 10
                }
                Keys.onDownPressed: list.forceActiveFocus()
                Keys.onReturnPressed: if (root.filteredItems.length === 1) root.choose(root.filteredItems[0])
            }

            Rectangle {
                Layout.fillWidth: true
                visible: root.searchable
                implicitHeight: 1
                color: Theme.outline
            }

            ListView {
                id: list
                objectName: root.objectName ? root.objectName + "List" : "searchableComboList"
                Layout.fillWidth: true
                Layout.fillHeight: true
                clip: true
                model: root.filteredItems
                boundsBehavior: Flickable.StopAtBounds
                ScrollBar.vertical: ScrollBar {}
                delegate: ItemDelegate {
                    id: entry
                    required property var modelData
                    required property int index
                    objectName: "searchableComboItem"
                    width: ListView.view.width
                    text: String(modelData[root.textRole])
                    highlighted: root.currentValue !== undefined && modelData[root.valueRole] === root.currentValue
                    contentItem: Label {
                        text: entry.text
                        elide: Text.ElideRight
                        horizontalAlignment: Text.AlignLeft
                        verticalAlignment: Text.AlignVCenter
                        color: Theme.text
                        font.weight: entry.highlighted ? Font.DemiBold : Font.Normal
                    }
                    onClicked: root.choose(modelData)
                }

                Label {
                    id: empty
                    objectName: root.objectName ? root.objectName + "Empty" : "searchableComboEmpty"
                    anchors.centerIn: parent
                    visible: list.count === 0 && root.answered
                    text: root.emptyText
                    color: Theme.textMuted
                    font.pixelSize: 14
                }
            }
        }
    }
}

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Trelvo

// "Add Equipment" (openForAdd) and "Edit Equipment" (openForEdit with a map
// of EquipmentListState.items). A blank name does nothing; otherwise the
// write is started and the dialog closes without waiting for it.
Dialog {
    id: dialog
    objectName: "equipmentForm"
    property var equipment: null
    readonly property bool editing: equipment !== null
    // The stored status of the item being edited ("" when adding).
    property string storedStatus: ""

    // The eight statuses, stored lower case, offered in this order.
    readonly property var statuses: [
        { value: "active", label: qsTr("Active") },
        { value: "available", label: qsTr("Available") },
        { value: "good", label: qsTr("Good") },
        { value: "in use", label: qsTr("In Use") },
        { value: "maintenance", label: qsTr("Maintenance") },
        { value: "repair", label: qsTr("Repair") },
        { value: "broken", label: qsTr("Broken") },
        { value: "retired", label: qsTr("Retired") }
    ]
    // A stored value outside the eight (written elsewhere and synchronised)
    // is offered as it is, so saving keeps it unless another is picked.
    readonly property var statusOptions: {
        const known = statuses.some(s => s.value === storedStatus)
        return known || storedStatus.length === 0
                ? statuses : statuses.concat([{ value: storedStatus, label: storedStatus }])
    }
    property string chosenStatus: "active"

    function indexOfStatus(value) {
        for (let i = 0; i < statusOptions.length; ++i) {
            if (statusOptions[i].value === value)
                return i
        }
        return 0
    }

    function fill(item) {
        equipment = item || null
        storedStatus = item ? String(item.status) : ""
        chosenStatus = item ? storedStatus : "active"
        nameField.text = item ? item.name : ""
        descriptionField.text = item ? item.description : ""
        quantityField.text = item ? String(item.quantity) : "1"
        statusField.currentIndex = indexOfStatus(chosenStatus)
    }

    function openForAdd() {
        fill(null)
        open()
        nameField.field.forceActiveFocus()
    }

    function openForEdit(item) {
        fill(item)
        open()
    }

    function save() {
        if (nameField.text.trim().length === 0)
            return
        const status = statusOptions[statusField.currentIndex].value
        if (editing)
            EquipmentListState.editEquipment(equipment.id, nameField.text, descriptionField.text, quantityField.text, status)
        else
            EquipmentListState.addEquipment(nameField.text, descriptionField.text, quantityField.text, status)
        close()
    }

    // A change of language rebuilds the list: keep the chosen entry.
    onStatusOptionsChanged: statusField.currentIndex = indexOfStatus(chosenStatus)

    title: editing ? qsTr("Edit Equipment") : qsTr("Add Equipment")
    modal: true
    anchors.centerIn: Overlay.overlay
    width: Math.min(460, (Overlay.overlay ? Overlay.overlay.width : 460) - 32)
    height: Math.min(implicitHeight, (Overlay.overlay ? Overlay.overlay.height : implicitHeight) - 24)
    padding: 0
    closePolicy: Popup.CloseOnEscape

    background: Rectangle {
        radius: Theme.radiusLarge
        color: Theme.surface
    }

    header: Label {
        objectName: "equipmentFormTitle"
        text: dialog.title
        padding: 24
        bottomPadding: 8
        font.pixelSize: 20
        font.weight: Font.DemiBold
        color: Theme.text
        elide: Text.ElideRight
        horizontalAlignment: Text.AlignLeft
    }

    contentItem: Flickable {
        id: scroller
        clip: true
        implicitHeight: fields.implicitHeight + 24
        contentWidth: width
        contentHeight: fields.implicitHeight + 24
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: fields
            x: 24
            y: 12
            width: scroller.width - 48
            spacing: 14

            LabeledField {
                id: nameField
                objectName: "equipmentNameField"
                Layout.fillWidth: true
                label: qsTr("Name")
                iconName: "fitness_center"
                field.onAccepted: dialog.save()
            }

            LabeledTextArea {
                id: descriptionField
                objectName: "equipmentDescriptionField"
                Layout.fillWidth: true
                label: qsTr("Description")
                lines: 3
            }

            LabeledField {
                id: quantityField
                objectName: "equipmentQuantityField"
                Layout.fillWidth: true
                label: qsTr("Quantity")
                iconName: "numbers"
                inputMethodHints: Qt.ImhDigitsOnly
            }

            FormComboBox {
                id: statusField
                objectName: "equipmentStatusField"
                Layout.fillWidth: true
                label: qsTr("Status")
                model: dialog.statusOptions
                box.textRole: "label"
                box.valueRole: "value"
                onActivated: (index) => dialog.chosenStatus = dialog.statusOptions[index].value
            }
        }
    }

    footer: Item {
        implicitHeight: buttons.implicitHeight + 32
        RowLayout {
            id: buttons
            anchors.right: parent.right
            anchors.rightMargin: 24
            anchors.verticalCenter: parent.verticalCenter
            spacing: 8
            Button {
                objectName: "equipmentFormCancel"
                text: qsTr("Cancel")
                flat: true
                font.capitalization: Font.MixedCase
                font.weight: Font.DemiBold
                Material.foreground: Theme.primaryDark
                onClicked: dialog.close()
            }
            PrimaryButton {
                objectName: "equipmentFormSave"
                text: dialog.editing ? qsTr("Update") : qsTr("Add Equipment")
                onClicked: dialog.save()
            }
        }
    }
}

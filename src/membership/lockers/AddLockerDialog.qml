import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Trelvo

// "Add Locker": one name; a blank name does nothing, a taken one keeps the
// dialog open with its text and says so in the message bar.
Dialog {
    id: dialog
    objectName: "addLockerDialog"
    property bool saving: false

    function openEmpty() {
        nameField.text = ""
        saving = false
        open()
        nameField.field.forceActiveFocus()
    }

    function add() {
        if (nameField.text.trim().length === 0 || saving)
            return
        saving = true
        LockerListState.addLocker(nameField.text).then(function(result) {
            if (!dialog)
                return
            dialog.saving = false
            if (!dialog.visible)
                return
            if (result.success) {
                dialog.close()
            } else if (result.error === "Locker name already exists.") {
                Messages.error(qsTr("Locker name already exists."))
            } else {
                Messages.error(qsTr("Error: %1").arg(result.error))
            }
        })
    }

    title: qsTr("Add Locker")
    modal: true
    anchors.centerIn: Overlay.overlay
    width: Math.min(420, (Overlay.overlay ? Overlay.overlay.width : 420) - 32)
    padding: 24
    topPadding: 8

    background: Rectangle {
        radius: Theme.radiusLarge
        color: Theme.surface
    }

    header: Label {
        text: dialog.title
        padding: 24
        bottomPadding: 8
        font.pixelSize: 20
        font.weight: Font.DemiBold
        color: Theme.text
        horizontalAlignment: Text.AlignLeft
    }

    contentItem: LabeledField {
        id: nameField
        objectName: "lockerNameField"
        label: qsTr("Locker Name")
        iconName: "lock"
        field.onAccepted: dialog.add()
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
                objectName: "addLockerCancel"
                text: qsTr("Cancel")
                flat: true
                font.capitalization: Font.MixedCase
                font.weight: Font.DemiBold
                Material.foreground: Theme.primaryDark
                onClicked: dialog.close()
            }
            PrimaryButton {
                objectName: "addLockerConfirm"
                text: qsTr("Add Locker")
                busy: dialog.saving
                onClicked: dialog.add()
            }
        }
    }
}

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Trelvo

// Adding (no staff member) or editing a staff member, always as a 600 x 700
// dialog (smaller windows: the window less a margin) whose content scrolls.
// "Save" validates, waits for the write and closes; a failed write keeps the
// form open with its input and says why.
Dialog {
    id: dialog
    objectName: "staffFormDialog"
    property var staff: null
    readonly property bool editing: !!staff && !!staff.id
    property string photoPath: ""
    property string nameError
    property string roleError
    property string salaryError
    property bool saving: false

    function openFor(staffMap) {
        staff = staffMap || null
        fill()
        open()
        scroller.contentY = 0
    }

    function fill() {
        const s = staff && staff.id ? staff : null
        nameField.text = s ? s.name : ""
        phoneField.text = s ? s.phone : ""
        roleField.text = s ? s.role : ""
        salaryField.text = s ? s.salary_text : ""
        photoPath = s ? s.photo_path : ""
        const shift = s && s.shift ? s.shift : "Morning"
        shiftBox.extraValue = StaffListState.shifts.indexOf(shift) >= 0 ? "" : shift
        shiftBox.currentIndex = shiftBox.values.indexOf(shift)
        nameError = ""
        roleError = ""
        salaryError = ""
        saving = false
    }

    function fields() {
        return {
            name: nameField.text,
            phone: phoneField.text,
            role: roleField.text,
            shift: shiftBox.values[shiftBox.currentIndex] || "Morning",
            salary: salaryField.text,
            photo_path: photoPath
        }
    }

    // Only empty fields are refused; a salary that is no number is saved as 0.
    function validate() {
        nameError = nameField.text.length === 0 ? qsTr("Please enter name") : ""
        roleError = roleField.text.length === 0 ? qsTr("Please enter name") : ""
        salaryError = salaryField.text.length === 0 ? qsTr("Please enter price") : ""
        return nameError.length === 0 && roleError.length === 0 && salaryError.length === 0
    }

    function save() {
        if (saving || !validate())
            return
        saving = true
        StaffListState.saveStaff(fields(), editing ? staff.id : "").then(function(result) {
            saving = false
            if (result.success)
                dialog.close()
            else if (dialog.visible)
                Messages.error(Messages.plainText(result.error))
        })
    }

    modal: true
    anchors.centerIn: Overlay.overlay
    width: Math.min(600, Overlay.overlay ? Overlay.overlay.width - 24 : 600)
    height: Math.min(700, Overlay.overlay ? Overlay.overlay.height - 24 : 700)
    padding: 0
    closePolicy: Popup.CloseOnEscape

    background: Rectangle {
        radius: Theme.radiusLarge
        color: Theme.surface
    }

    header: RowLayout {
        spacing: 8
        Label {
            objectName: "staffFormTitle"
            Layout.fillWidth: true
            Layout.leftMargin: 24
            Layout.topMargin: 12
            text: dialog.editing ? qsTr("Edit Staff") : qsTr("Add Staff")
            font.pixelSize: 20
            font.weight: Font.DemiBold
            color: Theme.text
            elide: Text.ElideRight
            horizontalAlignment: Text.AlignLeft
        }
        IconButton {
            objectName: "staffFormClose"
            Layout.rightMargin: 8
            Layout.topMargin: 12
            iconName: "close"
            tooltip: qsTr("Close")
            onClicked: dialog.close()
        }
    }

    contentItem: Flickable {
        id: scroller
        clip: true
        contentWidth: width
        contentHeight: column.implicitHeight + 40
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: column
            x: 24
            y: 16
            width: scroller.width - 48
            spacing: 14

            AvatarPhotoField {
                Layout.alignment: Qt.AlignHCenter
                size: 100
                name: ""
                photoPath: dialog.photoPath
                iconName: "person"
                formKind: "staff"
                onPhotoPicked: (path) => dialog.photoPath = path
            }

            LabeledField {
                id: nameField
                objectName: "staffNameField"
                Layout.fillWidth: true
                label: qsTr("Name")
                iconName: "person"
                errorText: dialog.nameError
            }

            LabeledField {
                id: phoneField
                objectName: "staffPhoneField"
                Layout.fillWidth: true
                label: qsTr("Phone")
                iconName: "phone"
                inputMethodHints: Qt.ImhDialableCharactersOnly
            }

            LabeledField {
                id: roleField
                objectName: "staffRoleField"
                Layout.fillWidth: true
                label: qsTr("Job Title")
                iconName: "work"
                errorText: dialog.roleError
            }

            FormComboBox {
                id: shiftBox
                objectName: "staffShiftBox"
                Layout.fillWidth: true
                label: qsTr("Shift")
                // A shift stored outside the five (it came by sync) stays offered, so a save keeps it.
                property string extraValue: ""
                // Qt 6.4's qmllint sees a list here as QVariantList without JavaScript's array methods; the engine gives a JS array.
                readonly property var values: extraValue.length > 0 ? StaffListState.shifts.concat([extraValue]) : StaffListState.shifts // qmllint disable type
                model: values.map((s) => Format.localizeShift(s, LocaleSwitcher.language))
            }

            LabeledField {
                id: salaryField
                objectName: "staffSalaryField"
                Layout.fillWidth: true
                label: qsTr("Salary")
                iconName: "payments"
                inputMethodHints: Qt.ImhFormattedNumbersOnly
                errorText: dialog.salaryError
            }

            PrimaryButton {
                objectName: "saveStaffButton"
                Layout.fillWidth: true
                Layout.topMargin: 4
                text: qsTr("Save")
                iconName: "save"
                enabled: !dialog.saving
                onClicked: dialog.save()
            }
        }
    }
}

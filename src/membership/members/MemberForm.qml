import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Trelvo

// Adding (member null) or editing a member: photo, texts, status, shift and
// an optional plan that starts a subscription when it differs from the one
// the form started with. `finished` asks the host (dialog or page) to close.
Item {
    id: form
    objectName: "memberForm"

    property var member: null
    readonly property bool editing: member !== null && member !== undefined
    property bool submitted: false
    property bool saving: false
    property string photoPath: ""
    // The plan chosen in "Plan" ("" for None) and the one the form started with.
    property string selectedPlanId: ""
    property string initialPlanId: ""
    readonly property string currencyCode: AppStateContainer.currencyController.currencyCode

    signal finished()

    readonly property var statusValues: ["active", "inactive"]
    readonly property var shiftValues: ["Morning", "Afternoon", "Evening", "Night", "Full Day"]
    // A stored status or shift the lists do not offer (synced from elsewhere)
    // becomes one more entry, shown as stored, so an edit of another field
    // never rewrites it. "" when the stored value maps onto a listed entry.
    property string extraStatus: ""
    property string extraShift: ""
    readonly property var statusChoices: extraStatus ? statusValues.concat([extraStatus]) : statusValues
    readonly property var shiftChoices: extraShift ? shiftValues.concat([extraShift]) : shiftValues
    property int statusIndex: 0
    property int shiftIndex: 0
    // What the form started with: saved as stored while the entry stays picked.
    property string storedStatus: "active"
    property string storedShift: "Morning"
    property int initialStatusIndex: 0
    property int initialShiftIndex: 0

    readonly property bool nameInvalid: submitted && nameField.text.length === 0
    // The e-mail may be left out; one given must have the shape of one.
    readonly property bool emailInvalid: submitted && !MemberListState.emailAcceptable(emailField.text)
    readonly property bool phoneInvalid: submitted && phoneField.text.length === 0

    implicitHeight: column.implicitHeight + 48

    // Fills the fields for `member` (null: a new member).
    function reset(m) {
        member = m
        submitted = false
        saving = false
        nameField.text = m ? m.name : ""
        emailField.text = m ? (m.email || "") : ""
        phoneField.text = m ? m.phone : ""
        healthField.text = m ? (m.health_info || "") : ""
        emergencyField.text = m ? (m.emergency_contact || "") : ""
        storedStatus = m && m.status ? m.status : "active"
        storedShift = m && m.shift ? m.shift : "Morning"
        // Statuses are matched without regard to case: "Inactive" is the inactive entry.
        const statusAt = statusValues.indexOf(storedStatus.toLowerCase())
        extraStatus = statusAt < 0 ? storedStatus : ""
        statusIndex = statusAt < 0 ? statusValues.length : statusAt
        const shiftAt = shiftValues.indexOf(storedShift)
        extraShift = shiftAt < 0 ? storedShift : ""
        shiftIndex = shiftAt < 0 ? shiftValues.length : shiftAt
        initialStatusIndex = statusIndex
        initialShiftIndex = shiftIndex
        showChoices()
        photoPath = m ? (m.photo_path || "") : ""
        selectedPlanId = ""
        initialPlanId = ""
        flick.contentY = 0
        if (!m)
            return
        const id = m.id
        MemberListState.currentPlanId(id).then(function(planId) {
            // Dropped when the form has moved on to another member (or none);
            // not tied to visibility, which may follow the answer.
            if (!form || !form.member || form.member.id !== id)
                return
            form.selectedPlanId = planId
            form.initialPlanId = planId
        })
    }

    function showChoices() {
        statusBox.currentIndex = statusIndex
        shiftBox.currentIndex = shiftIndex
    }

    function fields() {
        return {
            name: nameField.text,
            email: emailField.text,
            phone: phoneField.text,
            health_info: healthField.text,
            emergency_contact: emergencyField.text,
            status: statusIndex === initialStatusIndex ? storedStatus : statusChoices[statusIndex],
            shift: shiftIndex === initialShiftIndex ? storedShift : shiftChoices[shiftIndex],
            photo_path: photoPath
        }
    }

    // Brings the first invalid field into view (the form may be scrolled
    // down to Save) and gives it the keyboard.
    function showFirstInvalid() {
        const field = nameField.text.length === 0 ? nameField
                    : !MemberListState.emailAcceptable(emailField.text) ? emailField : phoneField
        const top = field.mapToItem(flick.contentItem, 0, 0).y - 16
        const bottom = top + field.height + 32
        if (top < flick.contentY)
            flick.contentY = Math.max(0, top)
        else if (bottom > flick.contentY + flick.height)
            flick.contentY = Math.min(Math.max(0, flick.contentHeight - flick.height), bottom - flick.height)
        field.field.forceActiveFocus()
    }

    function save() {
        submitted = true
        if (nameField.text.length === 0 || !MemberListState.emailAcceptable(emailField.text)
                || phoneField.text.length === 0) {
            showFirstInvalid()
            return
        }
        if (saving)
            return
        saving = true
        const planId = selectedPlanId
        const startPlan = initialPlanId
        const write = editing ? MemberListState.editMember(member.id, fields())
                              : MemberListState.addMember(fields())
        write.then(function(result) {
            if (!form)
                return
            if (!result.success) {
                form.saving = false
                if (form.visible)
                    Messages.error(String(result.error).replace("Exception: ", ""))
                return
            }
            if (planId.length === 0 || planId === startPlan) {
                form.saving = false
                if (form.visible)
                    form.finished()
                return
            }
            SubscriptionActions.createForPlan(result.id, planId).then(function(created) {
                if (created && created.success)
                    MemberListState.discard()
                if (!form)
                    return
                form.saving = false
                if (!form.visible)
                    return
                if (!created || !created.success)
                    Messages.error(qsTr("Error creating membership: %1").arg(created ? created.error : ""))
                form.finished()
            })
        })
    }

    Flickable {
        id: flick
        objectName: "memberFormFlick"
        anchors.fill: parent
        contentHeight: column.implicitHeight + 48
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        // Shown while the form runs past the bottom, so the Save button is found.
        ScrollBar.vertical: ScrollBar { policy: flick.contentHeight > flick.height ? ScrollBar.AlwaysOn : ScrollBar.AsNeeded }

        ColumnLayout {
            id: column
            x: 24
            y: 24
            width: flick.width - 48
            spacing: 14

            AvatarPhotoField {
                Layout.alignment: Qt.AlignHCenter
                size: 96
                name: nameField.text
                photoPath: form.photoPath
                formKind: "member"
                onPhotoPicked: (path) => form.photoPath = path
            }

            LabeledField {
                id: nameField
                objectName: "nameField"
                Layout.fillWidth: true
                label: qsTr("Name")
                iconName: "person"
                errorText: form.nameInvalid ? qsTr("Please enter name") : ""
            }
            LabeledField {
                id: emailField
                objectName: "emailField"
                Layout.fillWidth: true
                label: qsTr("Email (optional)")
                iconName: "email"
                errorText: form.emailInvalid ? qsTr("Please enter a valid email") : ""
            }
            LabeledField {
                id: phoneField
                objectName: "phoneField"
                Layout.fillWidth: true
                label: qsTr("Phone")
                iconName: "phone"
                errorText: form.phoneInvalid ? qsTr("Please enter phone") : ""
            }
            LabeledField {
                id: healthField
                objectName: "healthField"
                Layout.fillWidth: true
                label: qsTr("Health Info")
                iconName: "medical_services"
            }
            LabeledField {
                id: emergencyField
                objectName: "emergencyField"
                Layout.fillWidth: true
                label: qsTr("Emergency Contact")
                iconName: "contact_phone"
            }

            FormComboBox {
                id: statusBox
                objectName: "statusBox"
                Layout.fillWidth: true
                label: qsTr("Status")
                // Qt 6.4's qmllint sees a list here as QVariantList without JavaScript's array methods; the engine gives a JS array.
                model: [qsTr("Active"), qsTr("Inactive")].concat(form.extraStatus ? [form.extraStatus] : []) // qmllint disable type
                // New entries (a language switch, another member) put the box
                // back on its first one: the form's choice is shown again.
                // Qt 6.4's qmllint takes Qt.callLater for a property, not the method it is.
                onModelChanged: Qt.callLater(form.showChoices) // qmllint disable type
                onActivated: (index) => form.statusIndex = index
            }
            FormComboBox {
                id: shiftBox
                objectName: "shiftBox"
                Layout.fillWidth: true
                label: qsTr("Shift")
                // An unknown value comes back from localizeShift as stored.
                model: form.shiftChoices.map((s) => Format.localizeShift(s, LocaleSwitcher.language))
                // Qt 6.4's qmllint takes Qt.callLater for a property, not the method it is.
                onModelChanged: Qt.callLater(form.showChoices) // qmllint disable type
                onActivated: (index) => form.shiftIndex = index
            }

            // "Plan": None, then every loaded plan; a bar while the plans load,
            // nothing when they failed to load.
            ProgressBar {
                objectName: "planLoading"
                Layout.fillWidth: true
                visible: PlanListState.loading
                indeterminate: true
            }
            FormComboBox {
                id: planBox
                objectName: "planBox"
                Layout.fillWidth: true
                visible: !PlanListState.loading && !PlanListState.hasError
                label: qsTr("Plan")
                readonly property var plans: PlanListState.plans || []
                // Qt 6.4's qmllint sees a list here as QVariantList without JavaScript's array methods; the engine gives a JS array.
                model: [qsTr("None")].concat(plans.map((p) => PlanListState.choiceText(p.name, p.price, form.currencyCode))) // qmllint disable type
                currentIndex: {
                    const i = plans.findIndex((p) => p.id === form.selectedPlanId)
                    return i < 0 ? 0 : i + 1
                }
                onActivated: (index) => form.selectedPlanId = index === 0 ? "" : plans[index - 1].id
            }

            PrimaryButton {
                objectName: "saveMemberButton"
                Layout.fillWidth: true
                Layout.topMargin: 8
                text: qsTr("Save")
                iconName: "save"
                busy: form.saving
                onClicked: form.save()
            }
        }
    }

    Component.onCompleted: PlanListState.ensureLoaded()
}

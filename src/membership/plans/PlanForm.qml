import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Trelvo

// The fields of a plan, for adding (no `plan`) or editing (`plan` set to a
// map of PlanListState.plans). "Save Plan" validates, hands the plan to
// PlanListState without waiting for the write, and emits `finished`.
ColumnLayout {
    id: form
    property var plan: null
    readonly property bool editing: !!plan && !!plan.id
    property string nameError
    property string priceError

    signal finished()

    function fields() {
        return {
            name: nameField.text,
            description: descriptionField.text,
            price: priceField.text,
            duration: durationField.text,
            features: featuresField.text,
            is_active: activeSwitch.checked,
            recommended: recommendedSwitch.checked
        }
    }

    // A required field only has to be non-empty.
    function validate() {
        nameError = nameField.text.length === 0 ? qsTr("Please enter name") : ""
        priceError = priceField.text.length === 0 ? qsTr("Please enter price") : ""
        return nameError.length === 0 && priceError.length === 0
    }

    function save() {
        if (!validate())
            return
        // Not awaited: the form closes at once and a failed write shows nothing.
        PlanListState.savePlan(fields(), editing ? plan.id : "")
        finished()
    }

    function fill() {
        // Read here, not through `editing`: this runs before that binding follows `plan`.
        const p = plan && plan.id ? plan : null
        nameField.text = p ? p.name : ""
        descriptionField.text = p ? p.description : ""
        priceField.text = p ? p.price_text : ""
        durationField.text = p ? String(p.duration) : "30"
        featuresField.text = p ? p.features_text : ""
        activeSwitch.checked = p ? p.is_active : true
        recommendedSwitch.checked = p ? p.recommended : false
        nameError = ""
        priceError = ""
    }

    Component.onCompleted: fill()
    onPlanChanged: fill()

    spacing: 14

    LabeledField {
        id: nameField
        objectName: "planNameField"
        Layout.fillWidth: true
        label: qsTr("Name")
        iconName: "label"
        errorText: form.nameError
    }

    LabeledTextArea {
        id: descriptionField
        objectName: "planDescriptionField"
        Layout.fillWidth: true
        label: qsTr("Description")
    }

    // "Price" and "Duration" side by side, in two equal halves. Anchors,
    // not a row layout: a layout does not rearrange by itself when only the
    // direction changes (the language switched while the form exists), while
    // anchors follow the mirroring at once.
    Item {
        Layout.fillWidth: true
        implicitHeight: Math.max(priceField.implicitHeight, durationField.implicitHeight)
        LabeledField {
            id: priceField
            objectName: "planPriceField"
            anchors.left: parent.left
            anchors.top: parent.top
            width: (parent.width - 12) / 2
            label: qsTr("Price")
            iconName: "payments"
            inputMethodHints: Qt.ImhFormattedNumbersOnly
            errorText: form.priceError
        }
        LabeledField {
            id: durationField
            objectName: "planDurationField"
            anchors.right: parent.right
            anchors.top: parent.top
            width: (parent.width - 12) / 2
            label: qsTr("Duration")
            iconName: "schedule"
            inputMethodHints: Qt.ImhDigitsOnly
        }
    }

    LabeledField {
        id: featuresField
        objectName: "planFeaturesField"
        Layout.fillWidth: true
        label: qsTr("Features (comma separated)")
        iconName: "checklist"
    }

    FlatSwitch {
        id: activeSwitch
        objectName: "planActiveSwitch"
        text: qsTr("Active")
    }

    FlatSwitch {
        id: recommendedSwitch
        objectName: "planRecommendedSwitch"
        text: qsTr("Recommended")
    }

    PrimaryButton {
        objectName: "savePlanButton"
        Layout.fillWidth: true
        Layout.topMargin: 4
        text: qsTr("Save Plan")
        iconName: "save"
        onClicked: form.save()
    }
}

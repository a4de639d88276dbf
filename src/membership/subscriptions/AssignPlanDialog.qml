import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Trelvo

// Gives a member a plan: a member found by name in the database (any member
// of the gym, not only those a list has loaded) and a plan from
// PlanListState. "Assign" starts the subscription's creation without waiting
// and closes; nothing is shown.
Dialog {
    id: dialog
    objectName: "assignPlanDialog"
    property var memberId: undefined
    property var planId: undefined
    readonly property string currencyCode: AppStateContainer.currencyController.currencyCode

    function openFresh() {
        memberId = undefined
        planId = undefined
        memberPicker.currentValue = undefined
        planPicker.currentValue = undefined
        memberSearch.refresh()
        PlanListState.ensureLoaded()
        open()
    }

    function assign() {
        if (memberId === undefined || planId === undefined)
            return
        SubscriptionActions.createForPlan(memberId, planId)
        close()
    }

    function planLabel(plan) {
        return PlanListState.choiceText(plan.name, plan.price, currencyCode)
    }

    modal: true
    anchors.centerIn: Overlay.overlay
    width: Math.min(480, Overlay.overlay ? Overlay.overlay.width - 24 : 480)
    padding: 24
    topPadding: 8
    title: qsTr("Assign Plan to Member")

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
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignLeft
    }

    contentItem: ColumnLayout {
        spacing: 16

        MemberSearchSource {
            id: memberSearch
            query: memberPicker.filterText
        }
        SearchableComboBox {
            id: memberPicker
            objectName: "memberPicker"
            Layout.fillWidth: true
            label: qsTr("Member")
            placeholderText: qsTr("Select Member")
            searchHint: qsTr("Search Members")
            emptyText: qsTr("No members found.")
            model: memberSearch.results
            answered: memberSearch.answered
            textRole: "name"
            valueRole: "id"
            maxPopupHeight: 350
            onActivated: (value) => dialog.memberId = value
        }

        ProgressBar {
            objectName: "plansLoadingBar"
            Layout.fillWidth: true
            visible: PlanListState.loading
            indeterminate: true
        }
        SearchableComboBox {
            id: planPicker
            objectName: "planPicker"
            Layout.fillWidth: true
            visible: !PlanListState.loading
            searchable: false
            label: qsTr("Plan")
            placeholderText: qsTr("Select Plan")
            emptyText: qsTr("No plans found.")
            // Qt 6.4's qmllint sees a list here as QVariantList without JavaScript's array methods; the engine gives a JS array.
            model: PlanListState.plans.map((plan) => ({ id: plan.id, label: dialog.planLabel(plan) })) // qmllint disable type
            textRole: "label"
            valueRole: "id"
            onActivated: (value) => dialog.planId = value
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
                objectName: "assignCancel"
                text: qsTr("Cancel")
                flat: true
                font.capitalization: Font.MixedCase
                font.weight: Font.DemiBold
                Material.foreground: Theme.primaryDark
                onClicked: dialog.close()
            }
            PrimaryButton {
                objectName: "assignButton"
                text: qsTr("Assign")
                onClicked: dialog.assign()
            }
        }
    }
}

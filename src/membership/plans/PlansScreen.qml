pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Trelvo

// The plans section: search, refresh, the grid of plan cards (the whole list,
// no paging) and the add button. The list lives in PlanListState, so coming
// back shows the same plans and search.
Item {
    id: screen
    objectName: "plansScreen"
    anchors.fill: parent

    readonly property real windowWidth: ApplicationWindow.window ? ApplicationWindow.window.width : width
    readonly property bool wide: windowWidth >= Theme.wideBreakpoint
    // Set while the field is filled from the state, so that is no new search.
    property bool restoring: false

    function editPlan(plan) {
        formDialog.dialog().openFor(plan)
    }

    function deletePlan(plan) {
        confirm.dialog().ask(qsTr("Delete Plan"), confirm.dialog().defaultMessage(plan.name), function(ok) {
            if (!ok)
                return
            PlanListState.deletePlan(plan.id).then(function(result) {
                if (result.success || !screen.visible)
                    return
                const text = String(result.error)
                if (text.indexOf("Cannot delete plan with active memberships") >= 0)
                    Messages.error(qsTr("Cannot delete plan with active memberships"))
                else
                    Messages.error(text.replace("Exception: ", ""))
            })
        })
    }

    Component.onCompleted: {
        restoring = true
        searchBar.text = PlanListState.searchText
        restoring = false
        PlanListState.ensureLoaded()
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        ListSearchBar {
            id: searchBar
            objectName: "planSearchBar"
            Layout.fillWidth: true
            Layout.margins: 16
            hint: qsTr("Search Plans")
            onSearchChanged: (text) => { if (!screen.restoring) PlanListState.search(text) }
            IconButton {
                objectName: "refreshButton"
                iconName: "refresh"
                tooltip: qsTr("Refresh")
                onClicked: PlanListState.discard()
            }
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            BusyIndicator {
                objectName: "plansLoading"
                anchors.centerIn: parent
                visible: running
                running: PlanListState.loading
            }

            Label {
                objectName: "plansError"
                anchors.centerIn: parent
                width: Math.min(implicitWidth, parent.width - 32)
                visible: PlanListState.hasError
                text: qsTr("Error: %1").arg(Messages.plainText(PlanListState.errorText))
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignHCenter
                color: Theme.error
            }

            EmptyState {
                objectName: "plansEmpty"
                anchors.centerIn: parent
                visible: PlanListState.loaded && PlanListState.plans.length === 0
                text: qsTr("No plans found.")
                iconName: "card_membership"
            }

            TileGrid {
                id: grid
                objectName: "plansGrid"
                anchors.fill: parent
                anchors.leftMargin: 16
                anchors.rightMargin: 16
                bottomMargin: 88 // room under the last row for the add button
                visible: PlanListState.loaded && count > 0
                wide: screen.wide
                maxTileWidth: 400
                aspect: 1.8
                model: PlanListState.plans
                // The tile sits in its cell by the grid's offset, so the
                // outer tiles are flush with both edges (mirrored in fa/ps).
                delegate: Item {
                    id: cell
                    required property var modelData
                    required property int index
                    width: grid.cellWidth
                    height: grid.cellHeight
                    PlanCard {
                        objectName: "planCard"
                        anchors.left: parent.left
                        anchors.leftMargin: grid.tileOffset(cell.index)
                        width: grid.tileWidth
                        height: grid.tileHeight
                        plan: cell.modelData
                        onEditRequested: screen.editPlan(cell.modelData)
                        onDeleteRequested: screen.deletePlan(cell.modelData)
                    }
                }
            }
        }
    }

    AddButton {
        objectName: "addPlanButton"
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 24
        showLabel: screen.wide
        text: qsTr("Add Plan")
        onClicked: formDialog.dialog().openFor(null)
    }

    // Built when first opened, not with the screen on every visit.
    DialogLoader { id: formDialog; file: Qt.resolvedUrl("PlanFormDialog.qml"); initial: ({ parent: screen }) }
    DialogLoader { id: confirm; file: Qt.resolvedUrl("../../ui/ConfirmDeleteDialog.qml"); initial: ({ parent: screen, objectName: "confirmDialog" }) }
}

pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Trelvo

// The equipment section: search, a paged grid of equipment cards loaded near
// the end of the scroll, the add button and the dialogs the cards open.
Item {
    id: screen
    objectName: "equipmentScreen"

    readonly property real windowWidth: ApplicationWindow.window ? ApplicationWindow.window.width : width
    readonly property bool wide: windowWidth >= Theme.wideBreakpoint
    property bool ready: false

    function confirmDelete(item) {
        confirm.dialog().ask(qsTr("Delete Equipment"), confirm.dialog().defaultMessage(item.name), function(ok) {
            if (ok)
                EquipmentListState.deleteEquipment(item.id)
        })
    }

    // A failure is told by writeFailed below.
    function markMaintenance(item) {
        EquipmentListState.markMaintenance(item.id).then(function(result) {
            if (result.success)
                Messages.success(qsTr("Maintenance recorded for %1").arg(item.name))
        })
    }

    Component.onCompleted: {
        searchBar.text = EquipmentListState.searchText
        ready = true
        EquipmentListState.ensureLoaded()
    }

    // The dialogs close before their write ends: a failure is told here.
    Connections {
        target: EquipmentListState
        function onWriteFailed(error) {
            Messages.error(qsTr("Error: %1").arg(qsTranslate("Trelvo", error)))
        }
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 16
        spacing: 16

        ListSearchBar {
            id: searchBar
            Layout.fillWidth: true
            hint: qsTr("Search Equipment")
            onSearchChanged: (text) => { if (screen.ready) EquipmentListState.search(text) }
            IconButton {
                objectName: "refreshButton"
                iconName: "refresh"
                tooltip: qsTr("Refresh")
                onClicked: EquipmentListState.discard()
            }
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            BusyIndicator {
                anchors.centerIn: parent
                running: EquipmentListState.loading
                visible: running
            }
            Label {
                objectName: "equipmentError"
                anchors.centerIn: parent
                width: Math.min(parent.width, 600)
                visible: EquipmentListState.hasError
                text: qsTr("Error: %1").arg(Messages.plainText(EquipmentListState.errorText))
                color: Theme.error
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignHCenter
            }
            EmptyState {
                objectName: "equipmentEmpty"
                anchors.centerIn: parent
                visible: EquipmentListState.loaded && EquipmentListState.model.count === 0
                text: qsTr("No equipment found.")
                iconName: "fitness_center"
            }

            TileGrid {
                id: grid
                objectName: "equipmentGrid"
                anchors.fill: parent
                visible: EquipmentListState.loaded && EquipmentListState.model.count > 0
                wide: screen.wide
                maxTileWidth: 400
                aspect: 1.8
                bottomMargin: 88
                model: EquipmentListState.model
                loadingMore: EquipmentListState.loadingMore
                onNearEnd: EquipmentListState.loadMore()
                delegate: Item {
                    id: cell
                    required property var item
                    required property int index
                    width: grid.cellWidth
                    height: grid.cellHeight
                    EquipmentCard {
                        anchors.left: parent.left
                        anchors.leftMargin: grid.tileOffset(cell.index)
                        width: grid.tileWidth
                        height: grid.tileHeight
                        equipment: cell.item
                        onEditRequested: (e) => form.dialog().openForEdit(e)
                        onStatusRequested: (e) => statusDialog.dialog().openFor(e)
                        onMaintenanceRequested: (e) => screen.markMaintenance(e)
                        onDeleteRequested: (e) => screen.confirmDelete(e)
                    }
                }
            }
        }
    }

    AddButton {
        objectName: "addEquipmentButton"
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 24
        iconName: "add"
        text: qsTr("Add Equipment")
        showLabel: screen.wide
        onClicked: form.dialog().openForAdd()
    }

    // Built when first opened, not with the screen on every visit.
    DialogLoader { id: form; file: Qt.resolvedUrl("EquipmentForm.qml"); initial: ({ parent: screen }) }
    DialogLoader { id: statusDialog; file: Qt.resolvedUrl("ManageStatusDialog.qml"); initial: ({ parent: screen }) }
    DialogLoader { id: confirm; file: Qt.resolvedUrl("../../ui/ConfirmDeleteDialog.qml"); initial: ({ parent: screen, objectName: "equipmentDeleteConfirm" }) }
}

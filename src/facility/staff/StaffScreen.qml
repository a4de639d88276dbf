pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Trelvo

// The staff section: search, refresh, the grid of staff cards (every match at
// once, no paging) and the add button. The list lives in StaffListState, so
// coming back shows the same staff and search.
Item {
    id: screen
    objectName: "staffScreen"
    anchors.fill: parent

    readonly property real windowWidth: ApplicationWindow.window ? ApplicationWindow.window.width : width
    readonly property bool wide: windowWidth >= Theme.wideBreakpoint
    // Set while the field is filled from the state, so that is no new search.
    property bool restoring: false

    function edit(staff) {
        form.dialog().openFor(staff)
    }

    function deleteStaff(staff) {
        confirm.dialog().ask(qsTr("Delete Staff"), confirm.dialog().defaultMessage(staff.name), function(ok) {
            if (!ok)
                return
            StaffListState.deleteStaff(staff.id).then(function(result) {
                if (!result.success && screen.visible)
                    Messages.error(Messages.plainText(result.error))
            })
        })
    }

    Component.onCompleted: {
        restoring = true
        searchBar.text = StaffListState.searchText
        restoring = false
        StaffListState.ensureLoaded()
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        ListSearchBar {
            id: searchBar
            objectName: "staffSearchBar"
            Layout.fillWidth: true
            Layout.margins: 16
            hint: qsTr("Search")
            onSearchChanged: (text) => { if (!screen.restoring) StaffListState.search(text) }
            IconButton {
                objectName: "refreshButton"
                iconName: "refresh"
                tooltip: qsTr("Refresh")
                onClicked: StaffListState.reload()
            }
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            BusyIndicator {
                objectName: "staffLoading"
                anchors.centerIn: parent
                visible: running
                running: StaffListState.loading
            }

            Label {
                objectName: "staffError"
                anchors.centerIn: parent
                width: Math.min(implicitWidth, parent.width - 32)
                visible: StaffListState.hasError
                text: qsTr("Error: %1").arg(Messages.plainText(StaffListState.errorText))
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignHCenter
                color: Theme.error
            }

            EmptyState {
                objectName: "staffEmpty"
                anchors.centerIn: parent
                visible: StaffListState.loaded && StaffListState.staff.length === 0
                text: qsTr("No staff members found.")
                iconName: "supervisor_account"
            }

            TileGrid {
                id: grid
                objectName: "staffGrid"
                anchors.fill: parent
                anchors.leftMargin: 16
                anchors.rightMargin: 16
                bottomMargin: 88 // room under the last row for the add button
                visible: StaffListState.loaded && count > 0
                wide: screen.wide
                maxTileWidth: 400
                aspect: 1.7
                model: StaffListState.staff
                delegate: Item {
                    id: cell
                    required property var modelData
                    required property int index
                    width: grid.cellWidth
                    height: grid.cellHeight
                    StaffCard {
                        objectName: "staffCard"
                        anchors.left: parent.left
                        anchors.leftMargin: grid.tileOffset(cell.index)
                        width: grid.tileWidth
                        height: grid.tileHeight
                        staff: cell.modelData
                        onEditRequested: screen.edit(cell.modelData)
                        onDeleteRequested: screen.deleteStaff(cell.modelData)
                    }
                }
            }
        }
    }

    AddButton {
        objectName: "addStaffButton"
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 24
        showLabel: screen.wide
        text: qsTr("Add Staff")
        onClicked: screen.edit(null)
    }

    // Built when first opened, not with the screen on every visit.
    DialogLoader { id: form; file: Qt.resolvedUrl("StaffForm.qml"); initial: ({ parent: screen }) }
    DialogLoader { id: confirm; file: Qt.resolvedUrl("../../ui/ConfirmDeleteDialog.qml"); initial: ({ parent: screen, objectName: "confirmDialog" }) }
}

pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Trelvo

// The lockers section: search, a paged grid of lockers loaded near the end
// of the scroll, and the add button.
Item {
    id: screen
    objectName: "lockersScreen"

    readonly property real windowWidth: ApplicationWindow.window ? ApplicationWindow.window.width : width
    readonly property bool wide: windowWidth >= Theme.wideBreakpoint
    property bool ready: false

    function confirmDelete(locker) {
        confirm.dialog().ask(qsTr("Delete Locker"), confirm.dialog().defaultMessage(locker.name), function(ok) {
            if (ok)
                LockerListState.deleteLocker(locker.id)
        })
    }

    Component.onCompleted: {
        searchBar.text = LockerListState.searchText
        ready = true
        LockerListState.ensureLoaded()
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 16
        spacing: 16

        ListSearchBar {
            id: searchBar
            Layout.fillWidth: true
            hint: qsTr("Search Lockers")
            onSearchChanged: (text) => { if (screen.ready) LockerListState.search(text) }
            IconButton {
                objectName: "refreshButton"
                iconName: "refresh"
                tooltip: qsTr("Refresh")
                onClicked: LockerListState.discard()
            }
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            BusyIndicator {
                anchors.centerIn: parent
                running: LockerListState.loading
                visible: running
            }
            Label {
                objectName: "lockersError"
                anchors.centerIn: parent
                width: Math.min(parent.width, 600)
                visible: LockerListState.hasError
                text: qsTr("Error: %1").arg(LockerListState.errorText)
                color: Theme.error
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignHCenter
            }
            EmptyState {
                objectName: "lockersEmpty"
                anchors.centerIn: parent
                visible: LockerListState.loaded && LockerListState.model.count === 0
                text: qsTr("No lockers found.")
                iconName: "lock_open"
            }

            TileGrid {
                id: grid
                objectName: "lockersGrid"
                anchors.fill: parent
                visible: LockerListState.loaded && LockerListState.model.count > 0
                wide: screen.wide
                maxTileWidth: 400
                aspect: 1.8
                bottomMargin: 88
                model: LockerListState.model
                loadingMore: LockerListState.loadingMore
                onNearEnd: LockerListState.loadMore()
                delegate: Item {
                    id: cell
                    required property var item
                    required property int index
                    width: grid.cellWidth
                    height: grid.cellHeight
                    LockerCard {
                        anchors.left: parent.left
                        anchors.leftMargin: grid.tileOffset(cell.index)
                        width: grid.tileWidth
                        height: grid.tileHeight
                        locker: cell.item
                        onAssignRequested: (l) => assignDialog.dialog().openFor(l)
                        onUnassignRequested: (l) => LockerListState.unassignLocker(l.id)
                        onDeleteRequested: (l) => screen.confirmDelete(l)
                    }
                }
            }
        }
    }

    AddButton {
        objectName: "addLockerButton"
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 24
        iconName: "add"
        text: qsTr("Add Locker")
        showLabel: screen.wide
        onClicked: addDialog.dialog().openEmpty()
    }

    // Built when first opened, not with the screen on every visit.
    DialogLoader { id: addDialog; file: Qt.resolvedUrl("AddLockerDialog.qml"); initial: ({ parent: screen }) }
    DialogLoader { id: assignDialog; file: Qt.resolvedUrl("AssignLockerDialog.qml"); initial: ({ parent: screen }) }
    DialogLoader { id: confirm; file: Qt.resolvedUrl("../../ui/ConfirmDeleteDialog.qml"); initial: ({ parent: screen, objectName: "lockerDeleteConfirm" }) }
}

pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Trelvo

// One tab of the subscriptions screen over its own list state: search,
// refresh, the card grid with a progress tile while more pages may come.
Item {
    id: tab
    property SubscriptionListState listState: null
    property bool wide: true
    // Set while the field is filled from the state, so that is no new search.
    property bool restoring: false

    signal viewMemberRequested(var subscription)
    signal renewRequested(var subscription)
    signal statusRequested(var subscription, string status)
    signal deleteRequested(var subscription)

    function start() {
        restoring = true
        searchBar.text = listState.searchText
        restoring = false
        listState.ensureLoaded()
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        ListSearchBar {
            id: searchBar
            objectName: "subscriptionSearchBar"
            Layout.fillWidth: true
            Layout.margins: 16
            hint: qsTr("Search Memberships")
            onSearchChanged: (text) => { if (!tab.restoring && tab.listState) tab.listState.search(text) }
            IconButton {
                objectName: "refreshButton"
                iconName: "refresh"
                tooltip: qsTr("Refresh")
                onClicked: tab.listState.discard()
            }
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            BusyIndicator {
                objectName: "subscriptionsLoading"
                anchors.centerIn: parent
                visible: running
                running: !!tab.listState && tab.listState.loading
            }

            Label {
                objectName: "subscriptionsError"
                anchors.centerIn: parent
                width: Math.min(implicitWidth, parent.width - 32)
                visible: !!tab.listState && tab.listState.hasError
                text: qsTr("Error: %1").arg(tab.listState ? tab.listState.errorText : "")
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignHCenter
                color: Theme.error
            }

            EmptyState {
                objectName: "subscriptionsEmpty"
                anchors.centerIn: parent
                visible: !!tab.listState && tab.listState.loaded && tab.listState.count === 0
                text: qsTr("No subscriptions found.")
                iconName: "event"
            }

            TileGrid {
                id: grid
                objectName: "subscriptionsGrid"
                anchors.fill: parent
                anchors.leftMargin: 16
                anchors.rightMargin: 16
                bottomMargin: 88 // room under the last row for the add button
                visible: !!tab.listState && tab.listState.loaded && tab.listState.count > 0
                wide: tab.wide
                maxTileWidth: 350
                aspect: 1.4
                // The progress tile stays while more pages may come.
                loadingMore: !!tab.listState && tab.listState.hasMore
                model: tab.listState ? tab.listState.model : null
                onNearEnd: tab.listState.loadMore()
                // The tile sits in its cell by the grid's offset, so the
                // outer tiles are flush with both edges (mirrored in fa/ps).
                delegate: Item {
                    id: cell
                    required property var item
                    required property int index
                    width: grid.cellWidth
                    height: grid.cellHeight
                    SubscriptionCard {
                        objectName: "subscriptionCard"
                        anchors.left: parent.left
                        anchors.leftMargin: grid.tileOffset(cell.index)
                        width: grid.tileWidth
                        height: grid.tileHeight
                        subscription: cell.item
                        onViewMemberRequested: tab.viewMemberRequested(cell.item)
                        onRenewRequested: tab.renewRequested(cell.item)
                        onStatusRequested: (status) => tab.statusRequested(cell.item, status)
                        onDeleteRequested: tab.deleteRequested(cell.item)
                    }
                }
            }
        }
    }
}

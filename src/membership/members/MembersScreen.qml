pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Trelvo

// The members section: search, a paged grid of member cards that loads the
// next page near the end of the scroll, and the add button.
Item {
    id: screen
    objectName: "membersScreen"

    readonly property real windowWidth: ApplicationWindow.window ? ApplicationWindow.window.width : width
    readonly property bool wide: windowWidth >= Theme.wideBreakpoint
    // The search field is filled from the state before it starts reporting.
    property bool ready: false

    function openBarcode(member) {
        const dialog = barcode.dialog()
        dialog.member = member
        dialog.open()
    }

    function confirmDelete(member) {
        confirm.dialog().ask(qsTr("Delete Member"), confirm.dialog().defaultMessage(member.name), function(ok) {
            if (!ok)
                return
            MemberListState.deleteMember(member.id).then(function(result) {
                if (!screen || !screen.visible || result.success)
                    return
                const error = String(result.error)
                if (error.indexOf("Cannot delete member with active membership") >= 0)
                    Messages.error(qsTr("Cannot delete member with active membership"))
                else
                    Messages.error(error.replace("Exception: ", ""))
            })
        })
    }

    Component.onCompleted: {
        searchBar.text = MemberListState.searchText
        ready = true
        MemberListState.ensureLoaded()
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 16
        spacing: 16

        ListSearchBar {
            id: searchBar
            Layout.fillWidth: true
            hint: qsTr("Search Members")
            settledText: MemberListState.loaded ? MemberListState.searchText : undefined
            onSearchChanged: (text) => { if (screen.ready) MemberListState.search(text) }
            IconButton {
                objectName: "refreshButton"
                iconName: "refresh"
                tooltip: qsTr("Refresh")
                onClicked: MemberListState.discard()
            }
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            BusyIndicator {
                objectName: "membersLoading"
                anchors.centerIn: parent
                running: MemberListState.loading
                visible: running
            }

            Label {
                objectName: "membersError"
                anchors.centerIn: parent
                width: Math.min(parent.width, 600)
                visible: MemberListState.hasError
                text: qsTr("Error: %1").arg(MemberListState.errorText)
                color: Theme.error
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignHCenter
            }

            EmptyState {
                objectName: "membersEmpty"
                anchors.centerIn: parent
                visible: MemberListState.loaded && MemberListState.model.count === 0
                text: qsTr("No members found.")
                iconName: "people"
            }

            TileGrid {
                id: grid
                objectName: "membersGrid"
                anchors.fill: parent
                visible: MemberListState.loaded && MemberListState.model.count > 0
                wide: screen.wide
                maxTileWidth: 400
                aspect: 1.7
                model: MemberListState.model
                bottomMargin: 88
                loadingMore: MemberListState.loadingMore
                onNearEnd: MemberListState.loadMore()
                delegate: Item {
                    id: cell
                    required property var item
                    required property int index
                    width: grid.cellWidth
                    height: grid.cellHeight
                    MemberCard {
                        anchors.left: parent.left
                        anchors.leftMargin: grid.tileOffset(cell.index)
                        width: grid.tileWidth
                        height: grid.tileHeight
                        member: cell.item
                        onEditRequested: (m) => formDialog.dialog().openFor(m)
                        onBarcodeRequested: (m) => screen.openBarcode(m)
                        onPaymentsRequested: (m) => payments.dialog().show(m.id, m.name)
                        onAttendanceRequested: (m) => attendance.dialog().show(m.id, m.name)
                        onDeleteRequested: (m) => screen.confirmDelete(m)
                    }
                }
            }
        }
    }

    AddButton {
        objectName: "addMemberButton"
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 24
        iconName: "person_add"
        text: qsTr("Add Member")
        showLabel: screen.wide
        onClicked: formDialog.dialog().openFor(null)
    }

    // Built when first opened, not with the screen on every visit.
    DialogLoader { id: formDialog; file: Qt.resolvedUrl("MemberFormDialog.qml"); initial: ({ parent: screen }) }
    DialogLoader { id: confirm; file: Qt.resolvedUrl("../../ui/ConfirmDeleteDialog.qml"); initial: ({ parent: screen, objectName: "memberDeleteConfirm" }) }
    DialogLoader { id: payments; file: Qt.resolvedUrl("../../reports/history/PaymentHistoryDialog.qml"); initial: ({ parent: screen }) }
    DialogLoader { id: attendance; file: Qt.resolvedUrl("../../reports/history/AttendanceHistoryDialog.qml"); initial: ({ parent: screen }) }
    DialogLoader { id: barcode; file: Qt.resolvedUrl("../../frontdesk/BarcodeDialog.qml"); initial: ({ parent: screen }) }
}

pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Trelvo

// "Sync Status": when the data last reached the backend, what still waits
// for upload, table by table, the rows from the server that could not be
// read, and the last failure with its time.
Rectangle {
    id: block
    objectName: "syncStatusBlock"
    // Repeated here so the tables read as the sections that hold them.
    readonly property var tableTitles: ({
        users: qsTr("Account"), clubs: qsTr("Gym"), plans: qsTr("Plans"), members: qsTr("Members"),
        memberships: qsTr("Member Subscriptions"), inventory: qsTr("Inventory"), invoices: qsTr("Invoices"),
        payments: qsTr("Payments"), attendance: qsTr("Attendance"), staff: qsTr("Staff"), lockers: qsTr("Lockers"),
        equipment: qsTr("Equipment"), notifications: qsTr("Notifications"), product_sales: qsTr("Sales")
    })

    implicitHeight: column.implicitHeight + 32
    color: Theme.surface

    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.margins: 16
        spacing: 10

        RowLayout {
            Layout.fillWidth: true
            spacing: 12
            Label {
                Layout.fillWidth: true
                text: qsTr("Sync Status")
                font.pixelSize: 16
                font.weight: Font.Medium
                color: Theme.text
            }
            SyncStatusBadge {}
        }

        GridLayout {
            Layout.fillWidth: true
            columns: 2
            columnSpacing: 16
            rowSpacing: 6

            Label { text: qsTr("Last successful sync"); color: Theme.textMuted }
            Label {
                objectName: "lastSuccessLabel"
                Layout.fillWidth: true
                text: isNaN(SyncHealth.lastSuccessAt) || !SyncHealth.lastSuccessAt ? qsTr("Never")
                      : Format.formatDateTimeMedium(SyncHealth.lastSuccessAt)
                color: Theme.text
                wrapMode: Text.Wrap
            }

            Label { text: qsTr("Changes waiting"); color: Theme.textMuted }
            Label {
                objectName: "pendingTotalLabel"
                Layout.fillWidth: true
                text: SyncHealth.pendingChanges > 0 ? String(SyncHealth.pendingChanges) : qsTr("None")
                color: SyncHealth.pendingChanges > 0 ? Theme.text : Theme.success
            }

            Label {
                objectName: "skippedRowsLabel"
                Layout.columnSpan: 2
                Layout.fillWidth: true
                visible: SyncHealth.skippedRows > 0
                text: SyncHealth.skippedRows === 1
                      ? qsTr("1 row from the server could not be read and was skipped")
                      : qsTr("%1 rows from the server could not be read and were skipped").arg(SyncHealth.skippedRows)
                color: Theme.error
                wrapMode: Text.Wrap
            }

            Label {
                text: qsTr("Last error")
                color: Theme.textMuted
                visible: SyncHealth.lastError.length > 0
            }
            Label {
                objectName: "lastErrorLabel"
                Layout.fillWidth: true
                visible: SyncHealth.lastError.length > 0
                text: SyncHealth.lastError + (SyncHealth.lastErrorAt && !isNaN(SyncHealth.lastErrorAt)
                      ? " (" + Format.formatDateTimeMedium(SyncHealth.lastErrorAt) + ")" : "")
                color: SyncHealth.state === "failing" ? Theme.error : Theme.textMuted
                wrapMode: Text.Wrap
            }
        }

        Flow {
            objectName: "pendingTables"
            Layout.fillWidth: true
            spacing: 8
            visible: SyncHealth.pendingByTable.length > 0
            Repeater {
                model: SyncHealth.pendingByTable
                Label {
                    required property var modelData
                    text: (block.tableTitles[modelData.table] || modelData.table) + ": " + modelData.count
                    color: Theme.text
                    font.pixelSize: 13
                    leftPadding: 10
                    rightPadding: 10
                    topPadding: 4
                    bottomPadding: 4
                    background: Rectangle { radius: height / 2; color: Theme.surfaceVariant }
                }
            }
        }
    }
}

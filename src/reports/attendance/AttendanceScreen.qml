pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Dialogs
import QtQuick.Layouts
import Trelvo

// The attendance log: the filter card, one page of check-ins (one column
// when narrow, tiles when wide) and the paging bar.
Item {
    id: screen
    objectName: "attendanceScreen"
    anchors.fill: parent

    readonly property bool wide: width >= Theme.wideBreakpoint
    readonly property var log: AttendanceLogState

    Component.onCompleted: AttendanceLogState.ensureLoaded()

    function applyFilters() {
        AttendanceLogState.applyFilters(filters.memberId === undefined ? "" : filters.memberId,
                                        filters.firstDay, filters.lastDay)
    }

    function startExport() {
        if (!FileDialogSupport.canOpen()) {
            Messages.error(qsTr("Export failed: %1").arg(qsTr("No file dialog can be opened on this PC")))
            return
        }
        saveDialog.selectedFile = saveDialog.currentFolder + "/" + AttendanceLogState.suggestedExportName()
        saveDialog.open()
    }

    FileDialog {
        id: saveDialog
        objectName: "exportSaveDialog"
        fileMode: FileDialog.SaveFile
        acceptLabel: qsTr("Save")
        defaultSuffix: "csv"
        nameFilters: [qsTr("CSV Files") + " (*.csv)"]
        currentFolder: AttendanceLogState.documentsFolder()
        onAccepted: screen.exportTo(selectedFile)
    }

    function exportTo(file) {
        const headers = [qsTr("Date"), qsTr("Time"), qsTr("Member Name"), qsTr("Member ID")]
        AttendanceLogState.exportCsv(file, headers, qsTr("Unknown Member")).then(function(result) {
            if (result.success)
                Messages.success(qsTr("Exported to: %1").arg(result.path))
            else
                Messages.error(qsTr("Export failed: %1").arg(result.error))
        })
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: screen.wide ? 24 : 12
        spacing: 16

        AttendanceFilterCard {
            id: filters
            objectName: "attendanceFilters"
            Layout.fillWidth: true
            narrow: !screen.wide
            exporting: AttendanceLogState.exporting
            exportProgress: AttendanceLogState.exportProgress
            onFiltersChanged: screen.applyFilters()
            onRefreshRequested: AttendanceLogState.reset()
            onExportRequested: screen.startExport()
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            BusyIndicator {
                anchors.centerIn: parent
                running: AttendanceLogState.loading
                visible: running
            }

            Label {
                objectName: "attendanceError"
                anchors.centerIn: parent
                width: Math.min(implicitWidth, parent.width - 24)
                visible: AttendanceLogState.hasError
                text: qsTr("Error: %1").arg(AttendanceLogState.errorText)
                color: Theme.error
                wrapMode: Text.Wrap
            }

            EmptyState {
                objectName: "attendanceEmpty"
                anchors.centerIn: parent
                visible: AttendanceLogState.loaded && AttendanceLogState.model.count === 0
                iconName: "event_busy"
                text: qsTr("No attendance records found.")
            }

            ListView {
                id: narrowList
                objectName: "attendanceList"
                anchors.fill: parent
                visible: !screen.wide && AttendanceLogState.loaded && AttendanceLogState.model.count > 0
                clip: true
                spacing: 8
                model: screen.wide ? null : AttendanceLogState.model
                boundsBehavior: Flickable.StopAtBounds
                ScrollBar.vertical: ScrollBar {}
                delegate: AttendanceCard {
                    required property var item
                    objectName: "attendanceCard"
                    width: ListView.view.width
                    entry: item
                }
            }

            TileGrid {
                id: grid
                objectName: "attendanceGrid"
                anchors.fill: parent
                visible: screen.wide && AttendanceLogState.loaded && AttendanceLogState.model.count > 0
                wide: true
                maxTileWidth: 300
                aspect: 2.5
                model: screen.wide ? AttendanceLogState.model : null
                delegate: Item {
                    id: cell
                    required property var item
                    required property int index
                    width: grid.cellWidth
                    height: grid.cellHeight
                    AttendanceCard {
                        objectName: "attendanceCard"
                        anchors.left: parent.left
                        // Whole pixels: the last column's border stays inside the clip.
                        anchors.leftMargin: Math.floor(grid.tileOffset(cell.index))
                        width: Math.floor(grid.tileWidth)
                        height: grid.tileHeight
                        entry: cell.item
                    }
                }
            }
        }

        PagingBar {
            objectName: "pagingBar"
            Layout.fillWidth: true
            visible: AttendanceLogState.loaded && AttendanceLogState.model.count > 0
            page: AttendanceLogState.page
            pageCount: AttendanceLogState.pageCount
            pageSize: AttendanceLogState.pageSize
            totalCount: AttendanceLogState.totalCount
            onPageRequested: (page) => AttendanceLogState.goToPage(page)
            onPageSizeRequested: (size) => AttendanceLogState.setPageSize(size)
        }
    }
}

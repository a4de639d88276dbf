pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Trelvo

// Picks a range of whole days on a month calendar: the first tap sets the
// start, the second the end (an earlier day starts over). Days outside
// `minimumDate` … `maximumDate` cannot be chosen. `chosen(first, last)`
// fires on OK; a single day gives first = last.
Dialog {
    id: dialog
    objectName: "dateRangeDialog"
    property date minimumDate: new Date(2020, 0, 1)
    property date maximumDate: new Date()
    property var startDate: null
    property var endDate: null
    property int shownMonth: new Date().getMonth()
    property int shownYear: new Date().getFullYear()

    signal chosen(date first, date last)

    function dayValue(d) { return d.getFullYear() * 10000 + d.getMonth() * 100 + d.getDate() }
    function selectable(d) {
        return dayValue(d) >= dayValue(minimumDate) && dayValue(d) <= dayValue(maximumDate)
    }
    function inRange(d) {
        if (!startDate)
            return false
        const last = endDate || startDate
        return dayValue(d) >= dayValue(startDate) && dayValue(d) <= dayValue(last)
    }
    function pick(d) {
        if (!selectable(d))
            return
        if (!startDate || endDate || dayValue(d) < dayValue(startDate)) {
            startDate = d
            endDate = null
        } else {
            endDate = d
        }
    }
    // Opens on the given range (or on none), showing its last month.
    function openWith(first, last) {
        startDate = first && last ? first : null
        endDate = first && last ? last : null
        const shown = endDate || maximumDate
        shownMonth = shown.getMonth()
        shownYear = shown.getFullYear()
        open()
    }
    function step(months) {
        const d = new Date(shownYear, shownMonth + months, 1)
        shownMonth = d.getMonth()
        shownYear = d.getFullYear()
    }
    readonly property bool canGoBack: shownYear * 12 + shownMonth > minimumDate.getFullYear() * 12 + minimumDate.getMonth()
    readonly property bool canGoOn: shownYear * 12 + shownMonth < maximumDate.getFullYear() * 12 + maximumDate.getMonth()

    modal: true
    anchors.centerIn: Overlay.overlay
    width: Math.min(380, (Overlay.overlay ? Overlay.overlay.width : 400) - 24)
    padding: 16
    title: qsTr("Date Range")
    standardButtons: Dialog.Cancel | Dialog.Ok
    Component.onCompleted: standardButton(Dialog.Ok).enabled = Qt.binding(() => dialog.startDate !== null)
    onAccepted: chosen(startDate, endDate || startDate)

    background: Rectangle {
        radius: Theme.radiusLarge
        color: Theme.surface
    }

    contentItem: ColumnLayout {
        spacing: 8

        Label {
            objectName: "dateRangeSummary"
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignLeft
            text: dialog.startDate
                  ? Format.formatDateMedium(dialog.startDate) + " - "
                    + (dialog.endDate ? Format.formatDateMedium(dialog.endDate) : "…")
                  : qsTr("All Dates")
            font.pixelSize: 16
            font.weight: Font.DemiBold
            color: Theme.primaryDark
        }

        RowLayout {
            Layout.fillWidth: true
            // The calendar reads as a US calendar in every language.
            LayoutMirroring.enabled: false
            LayoutMirroring.childrenInherit: true
            IconButton {
                objectName: "previousMonth"
                iconName: "chevron_left"
                enabled: dialog.canGoBack
                onClicked: dialog.step(-1)
            }
            Label {
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                text: Format.formatMonthYear(new Date(dialog.shownYear, dialog.shownMonth, 15))
                font.weight: Font.DemiBold
                color: Theme.text
            }
            IconButton {
                objectName: "nextMonth"
                iconName: "chevron_right"
                enabled: dialog.canGoOn
                onClicked: dialog.step(1)
            }
        }

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 4
            LayoutMirroring.enabled: false
            LayoutMirroring.childrenInherit: true

            DayOfWeekRow {
                Layout.fillWidth: true
                // Qt 6.4's qmllint does not know the locale type of these controls.
                locale: Qt.locale("en_US") // qmllint disable type
                delegate: Label {
                    required property string shortName
                    text: shortName
                    horizontalAlignment: Text.AlignHCenter
                    font.pixelSize: 12
                    color: Theme.textMuted
                }
            }

            MonthGrid {
                id: grid
                objectName: "dateRangeMonth"
                Layout.fillWidth: true
                month: dialog.shownMonth
                year: dialog.shownYear
                // Qt 6.4's qmllint does not know the locale type of these controls.
                locale: Qt.locale("en_US") // qmllint disable type
                delegate: Rectangle {
                    id: cell
                    required property var model
                    readonly property bool ours: model.month === grid.month
                    // Built from its parts: the model's date may sit at UTC midnight.
                    readonly property date day: new Date(model.year, model.month, model.day)
                    readonly property bool allowed: ours && dialog.selectable(day)
                    readonly property bool chosen: ours && dialog.inRange(day)
                    objectName: allowed ? "day_" + model.day : ""
                    implicitWidth: 40
                    implicitHeight: 36
                    radius: 18
                    color: chosen ? Theme.primary : "transparent"
                    Label {
                        anchors.centerIn: parent
                        text: cell.model.day
                        visible: cell.ours
                        color: cell.chosen ? Theme.textOnPrimary : cell.allowed ? Theme.text : Theme.outline
                        font.weight: cell.model.today ? Font.Bold : Font.Normal
                    }
                    TapHandler {
                        enabled: cell.allowed
                        onTapped: dialog.pick(cell.day)
                    }
                }
            }
        }
    }
}

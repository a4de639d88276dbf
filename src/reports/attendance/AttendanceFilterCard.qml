import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Trelvo

// The filters of the attendance log: a member found in the database and a
// range of days. Each change hands over the whole filter; Refresh lists
// everything again while the fields keep what they show.
Rectangle {
    id: card
    property bool narrow: false
    property var memberId: undefined
    property var firstDay: null
    property var lastDay: null
    property bool exporting: false
    property real exportProgress: 0

    signal filtersChanged()
    signal refreshRequested()
    signal exportRequested()

    radius: Theme.radius
    color: Theme.surface
    border.color: Theme.outline
    implicitHeight: column.implicitHeight + 32

    function rangeText() {
        if (!firstDay || !lastDay)
            return qsTr("All Dates")
        return Format.formatDateMedium(firstDay) + " - " + Format.formatDateMedium(lastDay)
    }

    MemberSearchSource {
        id: memberSearch
        query: picker.filterText
    }

    // Built on its first opening: its month of day cells would otherwise be
    // made on every visit to the log, shown or not.
    Loader {
        id: rangeDialog
        active: false
        sourceComponent: DateRangeDialog {
            parent: Overlay.overlay
            minimumDate: new Date(2020, 0, 1)
            maximumDate: new Date()
            onChosen: (first, last) => {
                card.firstDay = first
                card.lastDay = last
                card.filtersChanged()
            }
        }
        function openWith(first, last) {
            active = true
            item.maximumDate = new Date()
            item.openWith(first, last)
        }
    }

    ColumnLayout {
        id: column
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 16
        spacing: 12

        RowLayout {
            Layout.fillWidth: true
            Label {
                Layout.fillWidth: true
                text: qsTr("Filters")
                font.pixelSize: 16
                font.weight: Font.DemiBold
                color: Theme.text
                horizontalAlignment: Text.AlignLeft
            }
            Button {
                id: exportButton
                objectName: "exportCsv"
                flat: true
                enabled: !card.exporting
                text: card.exporting ? qsTr("Exporting… %1%").arg(Math.round(card.exportProgress * 100))
                                     : qsTr("Export CSV")
                icon.source: ""
                font.capitalization: Font.MixedCase
                font.weight: Font.DemiBold
                Material.foreground: Theme.primaryDark
                onClicked: card.exportRequested()
            }
            IconButton {
                objectName: "attendanceRefresh"
                iconName: "refresh"
                tooltip: qsTr("Refresh")
                onClicked: card.refreshRequested()
            }
        }

        ProgressBar {
            objectName: "exportProgress"
            Layout.fillWidth: true
            visible: card.exporting
            value: card.exportProgress
        }

        GridLayout {
            Layout.fillWidth: true
            columns: card.narrow ? 1 : 2
            columnSpacing: 16
            rowSpacing: 12

            SearchableComboBox {
                id: picker
                objectName: "attendanceMemberPicker"
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                label: qsTr("Member")
                placeholderText: qsTr("Select Member")
                searchHint: qsTr("Search Members")
                emptyText: qsTr("No members found.")
                model: memberSearch.results
                answered: memberSearch.answered
                textRole: "name"
                valueRole: "id"
                maxPopupHeight: 320
                clearable: true
                currentValue: card.memberId
                onActivated: (value) => {
                    card.memberId = value
                    card.filtersChanged()
                }
            }

            ColumnLayout {
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                Layout.alignment: Qt.AlignTop
                spacing: 6
                Label {
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignLeft
                    text: qsTr("Date Range")
                    font.pixelSize: 13
                    font.weight: Font.Medium
                    color: Theme.textMuted
                }
                AbstractButton {
                    id: rangeField
                    objectName: "dateRangeField"
                    Layout.fillWidth: true
                    implicitHeight: 48
                    hoverEnabled: true
                    onClicked: rangeDialog.openWith(card.firstDay, card.lastDay)
                    background: Rectangle {
                        radius: Theme.radiusSmall
                        color: Theme.surface
                        border.width: rangeField.activeFocus ? 2 : 1
                        border.color: rangeField.activeFocus ? Theme.primary
                                      : rangeField.hovered ? Theme.outlineStrong : Theme.outline
                    }
                    contentItem: RowLayout {
                        spacing: 8
                        Label {
                            objectName: "dateRangeText"
                            Layout.fillWidth: true
                            Layout.leftMargin: 12
                            text: card.rangeText()
                            color: card.firstDay ? Theme.text : Theme.textMuted
                            elide: Text.ElideRight
                            horizontalAlignment: Text.AlignLeft
                            font.pixelSize: 15
                        }
                        IconButton {
                            objectName: "clearDateRange"
                            visible: !!card.firstDay
                            Layout.preferredWidth: 36
                            Layout.preferredHeight: 36
                            iconName: "close"
                            iconSize: 18
                            iconColor: Theme.textMuted
                            tooltip: qsTr("Clear")
                            onClicked: {
                                card.firstDay = null
                                card.lastDay = null
                                card.filtersChanged()
                            }
                        }
                        Icon {
                            visible: !card.firstDay
                            Layout.rightMargin: 12
                            name: "calendar_today"
                            size: 20
                            color: Theme.textMuted
                        }
                    }
                }
            }
        }
    }
}

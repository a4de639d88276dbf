pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Trelvo

// The dashboard: five figures with their change, the week's expiring
// subscriptions, four charts and the latest check-ins. Computed when first
// shown, then after every write and download that touches them (Refresh
// reads again by hand); amounts follow the chosen currency and texts the
// language without computing again.
Item {
    id: screen
    objectName: "dashboardScreen"
    anchors.fill: parent

    // Asks the main layout for another section (by its key) and a tab of it.
    signal sectionRequested(string section, int tab)

    readonly property var summary: DashboardState.summary
    readonly property string currency: AppStateContainer.currencyController.currencyCode
    readonly property real available: width - 48
    readonly property int cardColumns: available >= 800 ? 5 : available >= 600 ? 2 : 1
    readonly property bool wideCharts: available >= 1200

    function amount(value) { return Format.formatAmount(screen.currency, value || 0) }
    // One figure card's texts and colour, from the summary.
    function figure(key) {
        const s = screen.summary
        switch (key) {
        case "members":
            return { title: qsTr("Members"), icon: "people", accent: "#1E88E5",
                     value: String(s.members || 0), growth: s.memberGrowth }
        case "activeMembers":
            return { title: qsTr("Active Members"), icon: "how_to_reg", accent: "#43A047",
                     value: String(s.activeMembers || 0), growth: s.subscriptionGrowth }
        case "revenue":
            return { title: qsTr("Revenue"), icon: "attach_money", accent: "#8E24AA",
                     value: screen.amount(s.revenue), growth: s.revenueGrowth }
        case "productSales":
            return { title: qsTr("Product Sales"), icon: "shopping_cart", accent: "#FB8C00",
                     value: screen.amount(s.productSales), growth: s.productSalesGrowth }
        default:
            return { title: qsTr("Attendance"), icon: "event_available", accent: Theme.primary,
                     value: String(s.checkInsToday || 0), growth: s.checkInGrowth }
        }
    }

    function monthLabels() {
        const out = []
        for (let m = 0; m < 12; ++m)
            out.push(Format.formatMonthShort(new Date(2000, m, 15)))
        return out
    }
    function dayLabels() {
        const days = summary.days || []
        return days.map(d => Format.formatWeekdayShort(d))
    }

    Component.onCompleted: DashboardState.ensureLoaded()

    BusyIndicator {
        anchors.centerIn: parent
        running: DashboardState.loading
        visible: running
    }

    Label {
        objectName: "dashboardError"
        anchors.centerIn: parent
        width: Math.min(implicitWidth, parent.width - 48)
        visible: DashboardState.hasError
        // English whatever the language: the error is the database's own.
        text: "Error: " + DashboardState.errorText
        color: Theme.error
        wrapMode: Text.Wrap
    }

    Flickable {
        id: flick
        objectName: "dashboardFlick"
        anchors.fill: parent
        visible: DashboardState.loaded
        contentWidth: width
        contentHeight: content.implicitHeight + 48
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: content
            x: 24
            y: 24
            width: screen.available
            spacing: 24

            RowLayout {
                Layout.fillWidth: true
                Label {
                    Layout.fillWidth: true
                    text: qsTr("Dashboard")
                    font.pixelSize: 24
                    font.weight: Font.DemiBold
                    color: Theme.text
                    horizontalAlignment: Text.AlignLeft
                }
                IconButton {
                    objectName: "dashboardRefresh"
                    iconName: "refresh"
                    tooltip: qsTr("Refresh")
                    onClicked: DashboardState.refresh()
                }
            }

            GridLayout {
                id: cards
                objectName: "statCards"
                Layout.fillWidth: true
                columns: screen.cardColumns
                rowSpacing: 16
                columnSpacing: 16
                // From the screen's width, not the layout's own: no loop through the layout.
                readonly property real cellWidth: (screen.available - columnSpacing * (columns - 1)) / columns
                // No taller than a few lines need: a lone card across a narrow window stays a band.
                readonly property real cellHeight: columns === 5 ? 136 : Math.min(160, cellWidth / (columns === 2 ? 1.5 : 2))

                // The cards stay while the figures change (a refresh, the
                // currency): a model rebuilt from the summary made new cards
                // each time, and now and then the layout left them piled up
                // at its corner.
                Repeater {
                    model: ["members", "activeMembers", "revenue", "productSales", "attendance"]
                    StatCard {
                        required property string modelData
                        readonly property var figure: screen.figure(modelData)
                        objectName: "statCard_" + modelData
                        // Equal preferred widths and all filling: equal columns.
                        Layout.preferredWidth: 100
                        Layout.preferredHeight: Math.max(120, cards.cellHeight)
                        Layout.fillWidth: true
                        title: figure.title
                        value: figure.value
                        iconName: figure.icon
                        accent: figure.accent
                        growth: figure.growth || 0
                    }
                }
            }

            // The week's expiring subscriptions open their list.
            ItemDelegate {
                id: expiring
                objectName: "expiringThisWeek"
                Layout.fillWidth: true
                Layout.topMargin: -8
                padding: 12
                background: Rectangle {
                    radius: Theme.radiusSmall
                    color: expiring.hovered ? Theme.secondaryContainer : Qt.rgba(1, 0.6, 0, 0.08)
                    border.color: Theme.secondaryContainer
                }
                contentItem: RowLayout {
                    spacing: 8
                    Icon { name: "event_busy"; size: 20; color: Theme.secondary }
                    Label {
                        Layout.fillWidth: true
                        text: qsTr("Expiring this week: %1").arg(screen.summary.expiringThisWeek || 0)
                        color: Theme.text
                        font.weight: Font.Medium
                        horizontalAlignment: Text.AlignLeft
                        elide: Text.ElideRight
                    }
                    Icon {
                        name: LayoutMirroring.enabled ? "chevron_left" : "chevron_right"
                        size: 20
                        color: Theme.textMuted
                    }
                }
                onClicked: screen.sectionRequested("subscriptions", 1)
            }

            GridLayout {
                id: charts
                Layout.fillWidth: true
                columns: screen.wideCharts ? 2 : 1
                rowSpacing: 24
                columnSpacing: 24

                ChartCard {
                    objectName: "revenueChart"
                    Layout.row: 0
                    Layout.column: 0
                    title: qsTr("Revenue Trend (%1)").arg(screen.summary.year || "")
                    kind: "line"
                    lineColor: "#8E24AA"
                    values: screen.summary.revenueByMonth || []
                    labels: screen.monthLabels()
                }
                ChartCard {
                    objectName: "productSalesChart"
                    Layout.row: screen.wideCharts ? 0 : 1
                    Layout.column: screen.wideCharts ? 1 : 0
                    title: qsTr("Product Sales (%1)").arg(screen.summary.year || "")
                    kind: "line"
                    lineColor: "#FB8C00"
                    values: screen.summary.productSalesByMonth || []
                    labels: screen.monthLabels()
                }
                ChartCard {
                    objectName: "membershipChart"
                    Layout.row: screen.wideCharts ? 1 : 3
                    Layout.column: 0
                    Layout.columnSpan: screen.wideCharts ? 2 : 1
                    title: qsTr("Membership Growth (%1)").arg(screen.summary.year || "")
                    kind: "line"
                    lineColor: "#1E88E5"
                    values: screen.summary.membersByMonth || []
                    labels: screen.monthLabels()
                }
                ChartCard {
                    objectName: "weeklyChart"
                    Layout.row: 2
                    Layout.column: 0
                    title: qsTr("Weekly Attendance")
                    kind: "bar"
                    lineColor: Theme.primary
                    values: screen.summary.checkInsByDay || []
                    labels: screen.dayLabels()
                }
                Rectangle {
                    objectName: "recentCard"
                    Layout.row: screen.wideCharts ? 2 : 4
                    Layout.column: screen.wideCharts ? 1 : 0
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    Layout.alignment: Qt.AlignTop
                    Layout.minimumHeight: screen.wideCharts ? 300 : 0
                    implicitHeight: recentColumn.implicitHeight + 32
                    radius: Theme.radius
                    color: Theme.surface
                    border.color: Theme.outline
                    ColumnLayout {
                        id: recentColumn
                        anchors.left: parent.left
                        anchors.right: parent.right
                        anchors.top: parent.top
                        anchors.margins: 16
                        spacing: 8
                        Label {
                            Layout.fillWidth: true
                            text: qsTr("Recent Check-ins")
                            font.pixelSize: 16
                            font.weight: Font.DemiBold
                            color: Theme.text
                            horizontalAlignment: Text.AlignLeft
                        }
                        RecentCheckIns {
                            Layout.fillWidth: true
                            items: screen.summary.recent || []
                        }
                    }
                }
            }
        }
    }

    component ChartCard: Rectangle {
        id: chartCard
        property alias title: chartTitle.text
        property alias kind: chart.kind
        property alias values: chart.values
        property alias labels: chart.labels
        property alias lineColor: chart.color
        property alias chart: chart
        Layout.fillWidth: true
        Layout.preferredWidth: 1
        implicitHeight: 300 + chartTitle.implicitHeight + 40
        radius: Theme.radius
        color: Theme.surface
        border.color: Theme.outline
        Label {
            id: chartTitle
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.margins: 16
            font.pixelSize: 16
            font.weight: Font.DemiBold
            color: Theme.text
            elide: Text.ElideRight
            horizontalAlignment: Text.AlignLeft
        }
        ReportChart {
            id: chart
            objectName: chartCard.objectName + "View"
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: chartTitle.bottom
            anchors.margins: 12
            anchors.topMargin: 8
            height: 300
        }
    }
}

import QtQuick
import QtQuick.Controls
import QtCharts
import Trelvo

// Not a bound component file (pragma ComponentBehavior: Bound): Qt 6.4 refuses
// to create a bound component outside the context it was made in, and this
// chart's Loader builds its chart in a context of its own when the chart sits
// in a screen that a Loader built (every section of the main layout): the
// chart stayed blank there. So qmllint cannot tell that the ids reached from
// inside its components exist; those lines are exempted one by one.

// The one chart of the reports, so the chart module behind it can change in
// this file alone. A line ("line": the area under it filled at 10% opacity,
// no dots) or rounded bars ("bar": no value labels), one value per label,
// axes only at the bottom and the start. Its axis runs left to right in
// every language: a time line does not turn round in Persian or Pashto.
Item {
    id: root
    property string kind: "line"
    property var values: []
    property var labels: []
    property color color: Theme.primary
    // Every second label only, when they would crowd each other.
    readonly property bool crowded: width < labels.length * 36

    // The series as drawn: [{x, y}], for tests and tools; none while the
    // line chart is still being built.
    function points() {
        const out = []
        if (kind === "line" && ChartSupport.available) {
            // Loader.item is typed QObject; the loaded chart has its series as `line`.
            if (loader.item && loader.item.line) { // qmllint disable type
                const series = loader.item.line // qmllint disable type
                for (let i = 0; i < series.count; ++i)
                    out.push({ x: series.at(i).x, y: series.at(i).y })
            }
        } else {
            for (let i = 0; i < values.length; ++i)
                out.push({ x: i, y: Number(values[i]) })
        }
        return out
    }

    // A round top for the axis: 4 whole steps of 1, 2, 2.5 or 5 times a
    // power of ten, at least 4.
    function niceMax(list) {
        let top = 0
        for (let i = 0; i < list.length; ++i)
            top = Math.max(top, Number(list[i]) || 0)
        if (top <= 4)
            return 4
        const power = Math.pow(10, Math.floor(Math.log10(top / 4)))
        for (const f of [1, 2, 2.5, 5, 10]) {
            const step = Math.max(1, Math.ceil(f * power))
            if (step * 4 >= top)
                return step * 4
        }
        return top
    }

    LayoutMirroring.enabled: false
    LayoutMirroring.childrenInherit: true

    // Built after the first frame: the chart module's scene costs a
    // noticeable part of a start on the dashboard, and the cards above the
    // charts are what the desk reads first.
    Loader {
        id: loader
        anchors.fill: parent
        asynchronous: true
        sourceComponent: ChartSupport.available ? chart : standIn
    }

    Component {
        id: standIn
        // Without a widgets application: the bars alone, or nothing.
        Item { objectName: "chartStandIn" }
    }

    Component {
        id: chart
        ChartView {
            id: view
            objectName: "reportChartView"
            property alias line: stroke
            antialiasing: true
            legend.visible: false
            backgroundColor: "transparent"
            plotAreaColor: "transparent"
            margins.top: 8
            margins.bottom: 0
            margins.left: 0
            margins.right: 8
            animationOptions: ChartView.NoAnimation

            // Debian's Qt 6.4 lists QValueAxis twice in the QtCharts type file,
            // the second time without its QML name, so qmllint cannot resolve
            // ValueAxis; the engine loads it fine.
            // qmllint disable type import unqualified
            ValueAxis {
                id: valueAxis
                min: 0
                max: root.niceMax(root.values)
                tickCount: 5
                labelFormat: "%.0f"
                labelsVisible: root.kind === "line"
                labelsFont.pixelSize: 11
                labelsColor: Theme.textMuted
                gridLineColor: Theme.surfaceVariant
                lineVisible: false
            }
            // qmllint enable type import unqualified

            // Category axis for both kinds: a point at x = i sits in the
            // middle of its label. Crowded: every second label is a run of
            // blanks (labels must differ).
            BarCategoryAxis {
                id: barAxis
                categories: root.labels.map((label, i) => root.crowded && i % 2 === 1 ? " ".repeat(i) : String(label)) // qmllint disable unqualified
                // A shown label may reach into its blank neighbour's room.
                truncateLabels: false
                labelsFont.pixelSize: 11
                labelsColor: Theme.textMuted
                gridVisible: false
                color: Theme.outline
            }

            function refill() {
                line.clear()
                stroke.clear()
                if (root.kind === "line") { // qmllint disable unqualified
                    for (let i = 0; i < root.values.length; ++i) {
                        line.append(i, Number(root.values[i]) || 0)
                        stroke.append(i, Number(root.values[i]) || 0)
                    }
                }
                bars.clear()
                if (root.kind === "bar") {
                    const set = bars.append("", root.values.map(v => Number(v) || 0))
                    set.color = "transparent"
                    set.borderColor = "transparent"
                }
            }

            // The fill alone; the line is drawn on its own, so the fill's
            // outline (its sides and base) never shows.
            AreaSeries {
                id: area
                visible: root.kind === "line" // qmllint disable unqualified
                axisX: barAxis
                // ValueAxis (see above).
                axisY: valueAxis // qmllint disable type
                color: Qt.rgba(root.color.r, root.color.g, root.color.b, 0.10) // qmllint disable unqualified
                borderColor: "transparent"
                borderWidth: 0
                upperSeries: LineSeries { id: line }
            }

            LineSeries {
                id: stroke
                objectName: "reportChartLine"
                visible: root.kind === "line" // qmllint disable unqualified
                axisX: barAxis
                // ValueAxis (see above).
                axisY: valueAxis // qmllint disable type
                color: root.color // qmllint disable unqualified
                width: 2.5
            }

            BarSeries {
                id: bars
                visible: root.kind === "bar" // qmllint disable unqualified
                axisX: barAxis
                // ValueAxis (see above).
                axisY: valueAxis // qmllint disable type
            }

            Component.onCompleted: refill()
            Connections {
                target: root // qmllint disable unqualified
                function onValuesChanged() { view.refill() }
                function onLabelsChanged() { view.refill() }
                function onKindChanged() { view.refill() }
            }

            // Qt Charts has no rounded bars: the series keeps the axes and
            // the bars are drawn over its plot area, 16 wide, rounded on top.
            Repeater {
                model: root.kind === "bar" ? root.values.length : 0 // qmllint disable unqualified
                Item {
                    required property int index
                    // ValueAxis (see above).
                    readonly property real share: (Number(root.values[index]) || 0) / valueAxis.max // qmllint disable type unqualified
                    readonly property real slot: view.plotArea.width / Math.max(1, root.values.length) // qmllint disable unqualified
                    objectName: "chartBar"
                    x: view.plotArea.x + slot * (index + 0.5) - width / 2 // qmllint disable unqualified
                    width: 16
                    height: Math.max(0, share * view.plotArea.height) // qmllint disable unqualified
                    y: view.plotArea.y + view.plotArea.height - height // qmllint disable unqualified
                    clip: true
                    Rectangle {
                        width: parent.width
                        height: parent.height + 4
                        radius: 4
                        color: root.color // qmllint disable unqualified
                    }
                }
            }
        }
    }
}

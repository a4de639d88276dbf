import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Trelvo

// One figure of the dashboard: its icon, the change against the period
// before (green arrow up from 0 on, red arrow down below), the value and
// its title.
Rectangle {
    id: card
    property string title
    property string value
    property string iconName
    property color accent: Theme.primary
    property real growth: 0
    readonly property bool rising: growth >= 0

    radius: Theme.radius
    color: Theme.surface
    border.color: Theme.outline
    implicitHeight: 136

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 16
        spacing: 4

        RowLayout {
            Layout.fillWidth: true
            Rectangle {
                width: 40
                height: 40
                radius: 20
                color: Qt.rgba(card.accent.r, card.accent.g, card.accent.b, 0.12)
                Icon {
                    anchors.centerIn: parent
                    name: card.iconName
                    size: 22
                    color: card.accent
                }
            }
            Item { Layout.fillWidth: true }
            Rectangle {
                objectName: "changeBadge"
                readonly property string text: badgeText.text
                readonly property bool rising: card.rising
                implicitWidth: badgeRow.implicitWidth + 12
                implicitHeight: 24
                radius: 12
                color: card.rising ? Theme.successContainer : Theme.errorContainer
                Row {
                    id: badgeRow
                    anchors.centerIn: parent
                    spacing: 2
                    // The arrow points the way the figure went, in every language.
                    LayoutMirroring.enabled: false
                    Icon {
                        name: card.rising ? "trending_up" : "trending_down"
                        size: 16
                        color: card.rising ? Theme.success : Theme.error
                        anchors.verticalCenter: parent.verticalCenter
                    }
                    Label {
                        id: badgeText
                        text: Math.abs(card.growth).toFixed(1) + "%"
                        font.pixelSize: 12
                        font.weight: Font.DemiBold
                        color: card.rising ? "#2E7D32" : "#C62828"
                        anchors.verticalCenter: parent.verticalCenter
                    }
                }
            }
        }

        Item { Layout.fillHeight: true }

        Label {
            objectName: "statValue"
            Layout.fillWidth: true
            text: card.value
            // A tall card (one column) carries a larger figure.
            font.pixelSize: Math.round(Math.max(24, Math.min(40, card.height / 6)))
            font.bold: true
            color: Theme.text
            elide: Text.ElideRight
            horizontalAlignment: Text.AlignLeft
        }
        Label {
            Layout.fillWidth: true
            text: card.title
            font.pixelSize: card.height > 180 ? 15 : 13
            color: Theme.textMuted
            elide: Text.ElideRight
            horizontalAlignment: Text.AlignLeft
        }
    }
}

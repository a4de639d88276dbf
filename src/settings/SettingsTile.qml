import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Trelvo

// One row of the settings list: an icon in a tinted circle, a title, a line
// of explanation and, on the trailing side, whatever the tile holds (a
// drop-down, a switch). Tapping a tile without a trailing control clicks it.
ItemDelegate {
    id: tile
    property string iconName
    property color iconColor: Theme.primary
    property string title
    property string subtitle
    default property alias trailing: trailingHolder.data

    Layout.fillWidth: true
    padding: 16
    hoverEnabled: enabled
    opacity: enabled ? 1 : 0.6

    background: Rectangle {
        // Only while pressed or hovered: the list's card shows through.
        color: tile.down ? Theme.surfaceVariant : tile.hovered ? Qt.lighter(Theme.surfaceVariant, 1.04) : "transparent"
    }

    contentItem: RowLayout {
        spacing: 16
        Rectangle {
            Layout.alignment: Qt.AlignVCenter
            implicitWidth: 40
            implicitHeight: 40
            radius: 20
            color: Qt.rgba(tile.iconColor.r, tile.iconColor.g, tile.iconColor.b, 0.12)
            Icon {
                anchors.centerIn: parent
                name: tile.iconName
                color: tile.iconColor
                size: 22
            }
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            Label {
                objectName: "tileTitle"
                Layout.fillWidth: true
                text: tile.title
                font.pixelSize: 16
                font.weight: Font.Medium
                color: Theme.text
                elide: Text.ElideRight
            }
            Label {
                objectName: "tileSubtitle"
                Layout.fillWidth: true
                text: tile.subtitle
                visible: text.length > 0
                color: Theme.textMuted
                wrapMode: Text.Wrap
            }
        }
        Item {
            id: trailingHolder
            Layout.alignment: Qt.AlignVCenter
            implicitWidth: childrenRect.width
            implicitHeight: childrenRect.height
            visible: children.length > 0
        }
    }
}

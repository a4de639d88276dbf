import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Trelvo

// One condition count of ManageStatusDialog: icon, label, minus, the count,
// plus. Minus needs a count of at least 1, plus a count below `maximum`.
RowLayout {
    id: row
    property string label
    property string iconName
    property color tint
    property int count: 0
    property int maximum: 0

    signal decreased()
    signal increased()

    spacing: 8

    Icon {
        name: row.iconName
        size: 22
        color: row.tint
    }
    Label {
        Layout.fillWidth: true
        text: row.label
        font.pixelSize: 15
        color: Theme.text
        elide: Text.ElideRight
        horizontalAlignment: Text.AlignLeft
    }
    IconButton {
        objectName: row.objectName + "Minus"
        iconName: "remove_circle_outline"
        iconColor: row.tint
        enabled: row.count >= 1
        onClicked: row.decreased()
    }
    Label {
        objectName: row.objectName + "Count"
        Layout.minimumWidth: 32
        text: String(row.count)
        horizontalAlignment: Text.AlignHCenter
        font.pixelSize: 18
        font.weight: Font.Bold
        color: row.count === 0 ? Theme.textMuted : row.tint
    }
    IconButton {
        objectName: row.objectName + "Plus"
        iconName: "add_circle_outline"
        iconColor: row.tint
        enabled: row.count < row.maximum
        onClicked: row.increased()
    }
}

import QtQuick
import QtQuick.Controls

// The centred "nothing here" of a list or history: a soft round icon above
// the text, so an empty screen reads as empty rather than unfinished.
Column {
    id: root
    property string text
    property string iconName: "inbox"

    spacing: 12

    Rectangle {
        anchors.horizontalCenter: parent.horizontalCenter
        width: 72
        height: 72
        radius: 36
        color: Theme.surfaceVariant
        Icon {
            anchors.centerIn: parent
            name: root.iconName
            size: 36
            color: Theme.outlineStrong
        }
    }

    Label {
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(implicitWidth, 420)
        text: root.text
        color: Theme.textMuted
        font.pixelSize: 16
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignHCenter
    }
}

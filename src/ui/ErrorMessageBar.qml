import QtQuick
import QtQuick.Controls

import QtQuick.Layouts

// The message bar at the bottom of the window: red for failures, green for
// success, dark for neutral messages; each message stays 4 seconds.
Rectangle {
    id: bar
    property string text
    property string kind: "info"

    function show(message, messageKind) {
        bar.text = message
        bar.kind = messageKind || "info"
        bar.visible = true
        hideTimer.restart()
    }

    visible: false
    height: Math.max(48, label.implicitHeight + 24)
    radius: 4
    color: kind === "error" ? Theme.error : kind === "success" ? Theme.success : Theme.neutralBar
    z: 1000

    Connections {
        target: Messages
        function onShown(text, kind) { bar.show(text, kind) }
    }

    Timer {
        id: hideTimer
        interval: 4000
        onTriggered: bar.visible = false
    }

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 16
        anchors.rightMargin: 8
        spacing: 12
        Icon {
            name: bar.kind === "error" ? "error_outline" : bar.kind === "success" ? "check_circle" : "info"
            color: "white"
            size: 20
        }
        Label {
            id: label
            Layout.fillWidth: true
            text: bar.text
            color: "white"
            wrapMode: Text.Wrap
            font.pixelSize: 14
        }
        IconButton {
            objectName: "messageBarClose"
            iconName: "close"
            iconSize: 18
            iconColor: "white"
            onClicked: bar.visible = false
        }
    }
}

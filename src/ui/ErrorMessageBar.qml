import QtQuick
import QtQuick.Controls

import QtQuick.Layouts

// The message bar at the bottom of the window: red for failures, green for
// success, dark for neutral messages; each message stays 4 seconds.
//
// This item only marks where the bar goes. The bar itself is a popup laid over
// that place, so it stays bright and clickable above an open modal dialog
// (a failed save keeps its dialog open and reports under it).
Item {
    id: bar
    property string text
    property string kind: "info"
    readonly property color color: kind === "error" ? Theme.error : kind === "success" ? Theme.success : Theme.neutralBar

    function show(message, messageKind) {
        bar.text = message
        bar.kind = messageKind || "info"
        bar.visible = true
        hideTimer.restart()
    }

    visible: false
    height: Math.max(48, label.implicitHeight + 24)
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

    Popup {
        id: popup
        objectName: "messageBarPopup"
        parent: bar
        x: 0
        y: 0
        z: 1000
        width: bar.width
        height: bar.height
        padding: 0
        visible: bar.visible
        modal: false
        dim: false
        focus: false
        closePolicy: Popup.NoAutoClose
        enter: Transition {}
        exit: Transition {}

        background: Rectangle {
            radius: 4
            color: bar.color
        }

        contentItem: RowLayout {
            spacing: 12
            Icon {
                Layout.leftMargin: 16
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
                horizontalAlignment: Text.AlignLeft
                font.pixelSize: 14
            }
            IconButton {
                objectName: "messageBarClose"
                Layout.rightMargin: 8
                iconName: "close"
                iconSize: 18
                iconColor: "white"
                onClicked: bar.visible = false
            }
        }
    }
}

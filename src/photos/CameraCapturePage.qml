import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import QtMultimedia
import Trelvo

// The full-window camera page of a photo control: one picture, then it
// closes with the picture's path; closed any other way it gives nothing.
// The camera is released whenever the page goes away.
Popup {
    id: page
    objectName: "cameraCapturePage"
    // Emitted once, when the page has closed: the picture's path, or "".
    signal finished(string path)
    // False keeps the camera off (pictures of the page).
    property bool cameraActive: true
    property string picturePath: ""
    readonly property string status: capture.status

    parent: Overlay.overlay
    x: 0
    y: 0
    width: parent ? parent.width : 0
    height: parent ? parent.height : 0
    modal: true
    padding: 0
    closePolicy: Popup.CloseOnEscape

    CameraCapture {
        id: capture
        active: page.cameraActive
        previewSink: preview.videoSink
    }

    function takePicture() {
        // One picture: presses while it is taken, or after it, do nothing.
        if (capture.status !== "ready" || capture.capturing || page.picturePath.length > 0)
            return
        capture.capture().then(function(result) {
            if (result.ok) {
                page.picturePath = result.path
                page.close()
            } else if (result.error) {
                Messages.info(qsTr("Error taking picture: %1").arg(result.error))
            }
        })
    }

    onClosed: {
        capture.release()
        page.finished(page.picturePath)
    }

    background: Rectangle { color: Theme.background }

    contentItem: Item {
        ToolBar {
            id: topBar
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            height: 56
            Material.background: Theme.surface
            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: 4
                anchors.rightMargin: 8
                IconButton {
                    objectName: "closeCameraButton"
                    // The cross while a camera runs; the ordinary back control otherwise.
                    iconName: capture.status === "ready" || capture.status === "starting" ? "close"
                              : (topBar.LayoutMirroring.enabled ? "arrow_forward" : "arrow_back")
                    onClicked: page.close()
                }
                Label {
                    Layout.fillWidth: true
                    text: qsTr("Take Photo")
                    font.pixelSize: 20
                    font.weight: Font.DemiBold
                    color: Theme.text
                    elide: Text.ElideRight
                }
            }
        }

        Rectangle {
            id: cameraArea
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: topBar.bottom
            anchors.bottom: bottomBar.top
            color: "black"
            visible: capture.status === "ready" || capture.status === "starting"
            VideoOutput {
                id: preview
                anchors.fill: parent
                visible: capture.status === "ready"
                fillMode: VideoOutput.PreserveAspectFit
            }
            BusyIndicator {
                anchors.centerIn: parent
                visible: capture.status === "starting"
                running: visible
                Material.accent: Theme.primary
            }
        }

        Rectangle {
            id: bottomBar
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: capture.status === "ready" || capture.status === "starting" ? 104 : 0
            visible: height > 0
            color: "#111111"
            RoundButton {
                id: captureButton
                objectName: "captureButton"
                anchors.centerIn: parent
                width: 72
                height: 72
                enabled: capture.status === "ready" && !capture.capturing
                hoverEnabled: true
                ToolTip.visible: hovered
                ToolTip.text: qsTr("Take Photo")
                Accessible.name: qsTr("Take Photo")
                onClicked: page.takePicture()
                background: Rectangle {
                    radius: width / 2
                    color: captureButton.down ? "#E0E0E0" : "white"
                    opacity: captureButton.enabled ? 1 : 0.5
                    border.width: 4
                    border.color: Theme.primary
                }
                contentItem: Icon {
                    name: "photo_camera"
                    size: 32
                    color: captureButton.enabled ? Theme.text : Theme.outlineStrong
                }
            }
        }

        Label {
            objectName: "cameraMessage"
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            anchors.margins: 24
            visible: capture.status === "noCamera" || capture.status === "failed"
            text: capture.status === "noCamera" ? qsTr("No cameras found")
                                                : qsTr("Error initializing camera: %1").arg(capture.errorText)
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            font.pixelSize: 16
            color: Theme.text
        }
    }
}

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import QtMultimedia
import Trelvo

// The page at /checkin: the camera's live picture next to the outcome of the
// last check-in. Codes come only from the camera.
Page {
    id: screen
    objectName: "checkInScreen"

    // What the result panel shows; the program's CheckInService.result unless
    // a picture of the page or a test puts another outcome here.
    property CheckInResult checkInResult: CheckInService.result
    // False keeps the camera off (pictures of the page, tests of its states).
    property bool scanning: true
    readonly property bool wide: width >= Theme.wideBreakpoint
    readonly property bool cameraShown: controller.isCameraReady

    background: Rectangle { color: Theme.background }

    CheckInController {
        id: controller
        scanning: screen.scanning
        previewSink: preview.videoSink
    }

    header: ToolBar {
        Material.background: Theme.surface
        Material.elevation: 0
        height: 56
        Rectangle {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: 1
            color: Theme.outline
        }
        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 4
            anchors.rightMargin: 8
            spacing: 4
            IconButton {
                objectName: "backButton"
                iconName: screen.LayoutMirroring.enabled ? "arrow_forward" : "arrow_back"
                onClicked: RouterHolder.router.back()
            }
            Label {
                Layout.fillWidth: true
                text: qsTr("Check-in")
                font.pixelSize: 20
                font.weight: Font.DemiBold
                color: Theme.text
                elide: Text.ElideRight
            }
            ToolButton {
                objectName: "resetButton"
                Accessible.name: qsTr("Reset")
                onClicked: CheckInService.reset()
                contentItem: Row {
                    spacing: 6
                    Icon {
                        name: "refresh"
                        color: Theme.primary
                        anchors.verticalCenter: parent.verticalCenter
                    }
                    Label {
                        text: qsTr("Reset")
                        color: Theme.primary
                        font.weight: Font.DemiBold
                        anchors.verticalCenter: parent.verticalCenter
                    }
                }
            }
        }
    }

    // Camera panel: the live picture once the camera runs, a spinner until then.
    Rectangle {
        id: cameraPanel
        objectName: "cameraPanel"
        color: "black"
        x: screen.wide && screen.LayoutMirroring.enabled ? parent.width - width : 0
        y: 0
        width: screen.wide ? Math.round(parent.width * 2 / 3) : parent.width
        height: screen.wide ? parent.height : Math.round(parent.height / 3)

        VideoOutput {
            id: preview
            anchors.fill: parent
            visible: screen.cameraShown
            fillMode: VideoOutput.PreserveAspectCrop
        }
        BusyIndicator {
            objectName: "cameraProgress"
            anchors.centerIn: parent
            visible: !screen.cameraShown
            running: visible
            Material.accent: Theme.primary
        }
    }

    // Result panel: processing, the last outcome, or the invitation to scan.
    Rectangle {
        id: resultPanel
        objectName: "resultPanel"
        color: "#EEEEEE"
        x: screen.wide ? (screen.LayoutMirroring.enabled ? 0 : cameraPanel.width) : 0
        y: screen.wide ? 0 : cameraPanel.height
        width: screen.wide ? parent.width - cameraPanel.width : parent.width
        height: screen.wide ? parent.height : parent.height - cameraPanel.height

        ColumnLayout {
            objectName: "processingView"
            anchors.centerIn: parent
            visible: screen.checkInResult.isProcessing
            spacing: 16
            BusyIndicator {
                Layout.alignment: Qt.AlignHCenter
                running: parent.visible
                Material.accent: Theme.primary
            }
            Label {
                Layout.alignment: Qt.AlignHCenter
                text: qsTr("Processing...")
                font.pixelSize: 16
                color: Theme.textMuted
            }
        }

        Label {
            objectName: "waitingText"
            anchors.fill: parent
            anchors.margins: 24
            visible: !screen.checkInResult.isProcessing && !screen.checkInResult.hasMessage
            text: qsTr("Scan a barcode to check in")
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            wrapMode: Text.Wrap
            font.pixelSize: 18
            color: Theme.textMuted
        }

        Flickable {
            id: resultScroll
            anchors.fill: parent
            visible: !screen.checkInResult.isProcessing && screen.checkInResult.hasMessage
            contentHeight: Math.max(height, card.implicitHeight + 32)
            clip: true
            boundsBehavior: Flickable.StopAtBounds

            CheckInResultCard {
                id: card
                objectName: "resultCard"
                width: Math.min(resultScroll.width - 32, 440)
                x: (resultScroll.width - width) / 2
                y: Math.max(16, (resultScroll.height - implicitHeight) / 2)
                result: screen.checkInResult
                onScanNext: CheckInService.reset()
            }
        }
    }
}

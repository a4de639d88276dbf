import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import QtMultimedia
import Trelvo

// The page at /checkin: the camera's live picture next to the outcome of the
// last check-in. Codes come from the camera, from the code field (typed, or
// sent by a USB scanner that types the code and Enter) and from a member
// found by name; all go through the same check-in.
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
    readonly property bool showsOutcome: !checkInResult.isProcessing && checkInResult.hasMessage
    readonly property alias controller: controller

    // The field keeps the keyboard whatever happens on the page, so a
    // scanner's burst always lands whole in it.
    function focusCode() {
        if (!findDialog.visible)
            codeField.forceActiveFocus()
    }
    function submitCode() {
        const text = codeField.text
        codeField.clear()
        controller.submitTyped(text)
        screen.focusCode()
    }

    Component.onCompleted: screen.focusCode()
    Connections {
        target: screen.checkInResult
        function onChanged() { screen.focusCode() }
    }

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
                objectName: "findMemberButton"
                Accessible.name: qsTr("Find Member")
                focusPolicy: Qt.NoFocus
                onClicked: findDialog.openFresh()
                contentItem: Row {
                    spacing: 6
                    Icon {
                        name: "person_search"
                        color: Theme.primary
                        anchors.verticalCenter: parent.verticalCenter
                    }
                    Label {
                        visible: screen.width >= 420
                        text: qsTr("Find Member")
                        color: Theme.primary
                        font.weight: Font.DemiBold
                        anchors.verticalCenter: parent.verticalCenter
                    }
                }
            }
            ToolButton {
                objectName: "resetButton"
                focusPolicy: Qt.NoFocus
                Accessible.name: qsTr("Reset")
                onClicked: {
                    CheckInService.reset()
                    screen.focusCode()
                }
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

    // Camera panel: the live picture once the camera runs, a spinner while it
    // starts, and why not when there is none or it fails.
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
            visible: controller.cameraState === CheckInController.Starting
            running: visible
            Material.accent: Theme.primary
        }
        ColumnLayout {
            objectName: "cameraProblem"
            anchors.centerIn: parent
            width: Math.min(parent.width - 32, 360)
            visible: controller.cameraState === CheckInController.NoCamera
                     || controller.cameraState === CheckInController.Failed
            spacing: 12
            Icon {
                Layout.alignment: Qt.AlignHCenter
                name: "videocam_off"
                size: 48
                color: "#BDBDBD"
            }
            Label {
                objectName: "cameraProblemText"
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                maximumLineCount: 4
                elide: Text.ElideRight
                text: controller.cameraState === CheckInController.NoCamera
                      ? qsTr("No cameras found")
                      : qsTr("Camera error: %1").arg(controller.cameraError)
                color: "white"
                font.pixelSize: 16
            }
            Button {
                objectName: "cameraRetry"
                Layout.alignment: Qt.AlignHCenter
                visible: controller.cameraState === CheckInController.Failed
                focusPolicy: Qt.NoFocus
                text: qsTr("Retry")
                font.capitalization: Font.MixedCase
                font.weight: Font.DemiBold
                Material.background: Theme.primary
                Material.foreground: Theme.textOnPrimary
                onClicked: controller.retry()
            }
        }
        // More than one camera: which one scans, remembered for next time.
        ComboBox {
            id: cameraChooser
            objectName: "cameraChooser"
            anchors.top: parent.top
            anchors.right: parent.right
            anchors.margins: 8
            width: Math.min(260, parent.width - 16)
            visible: controller.cameras.length > 1
            focusPolicy: Qt.NoFocus
            model: controller.cameras
            textRole: "name"
            valueRole: "id"
            currentIndex: {
                for (let i = 0; i < controller.cameras.length; ++i) {
                    if (controller.cameras[i].id === controller.currentCamera)
                        return i
                }
                return 0
            }
            onActivated: (index) => {
                controller.chooseCamera(controller.cameras[index].id)
                screen.focusCode()
            }
            Material.background: "#E0FFFFFF"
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
            anchors.centerIn: resultScroll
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
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.bottom: codeBar.top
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
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.bottom: scanNextBar.top
            visible: screen.showsOutcome
            contentHeight: Math.max(height, card.implicitHeight + 32)
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            ScrollIndicator.vertical: ScrollIndicator {}

            CheckInResultCard {
                id: card
                objectName: "resultCard"
                width: Math.min(resultScroll.width - 32, 440)
                x: (resultScroll.width - width) / 2
                y: Math.max(16, (resultScroll.height - implicitHeight) / 2)
                result: screen.checkInResult
                compact: !screen.wide
            }
        }

        // Outside the scrolled card, so that it stays in view however long
        // the card grows in a short panel.
        Item {
            id: scanNextBar
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: codeBar.top
            height: screen.showsOutcome ? scanNext.implicitHeight + 16 : 0
            PrimaryButton {
                id: scanNext
                objectName: "scanNextButton"
                visible: screen.showsOutcome
                width: card.width
                anchors.horizontalCenter: parent.horizontalCenter
                anchors.top: parent.top
                focusPolicy: Qt.NoFocus
                iconName: "qr_code_scanner"
                text: qsTr("Scan Next Member")
                onClicked: {
                    CheckInService.reset()
                    screen.focusCode()
                }
            }
        }

        // The code field: what a keyboard or a USB scanner types, ended by
        // Enter (or a scanner's Tab), goes through the same check-in.
        Rectangle {
            id: codeBar
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: 72
            color: Theme.surface
            Rectangle {
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.top: parent.top
                height: 1
                color: Theme.outline
            }
            TextField {
                id: codeField
                objectName: "codeField"
                anchors.fill: parent
                anchors.margins: 12
                placeholderText: qsTr("Type or scan a member code")
                selectByMouse: true
                inputMethodHints: Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase
                maximumLength: 600
                leftPadding: LayoutMirroring.enabled ? 12 : 44
                rightPadding: LayoutMirroring.enabled ? 44 : 12
                verticalAlignment: TextInput.AlignVCenter
                horizontalAlignment: TextInput.AlignLeft
                background: Rectangle {
                    radius: Theme.radiusSmall
                    color: Theme.background
                    border.width: codeField.activeFocus ? 2 : 1
                    border.color: codeField.activeFocus ? Theme.primary : Theme.outline
                }
                Icon {
                    name: "qr_code_scanner"
                    size: 20
                    color: Theme.textMuted
                    anchors.verticalCenter: parent.verticalCenter
                    anchors.left: parent.left
                    anchors.leftMargin: 12
                }
                Keys.onReturnPressed: screen.submitCode()
                Keys.onEnterPressed: screen.submitCode()
                Keys.onTabPressed: screen.submitCode()
            }
        }
    }

    FindMemberDialog {
        id: findDialog
        onPicked: (cardCode) => controller.checkInMember(cardCode)
        onClosed: screen.focusCode()
    }
}

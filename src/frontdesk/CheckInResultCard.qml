import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Trelvo

// The outcome of one check-in: granted or denied, the service's message, and
// the member it concerns.
Rectangle {
    id: card
    property CheckInResult result
    signal scanNext()

    readonly property bool granted: result ? result.isSuccess : false
    readonly property var member: result ? result.member : null
    readonly property color outcomeColor: granted ? Theme.success : Theme.error
    readonly property bool memberActive: member ? String(member.status).toLowerCase() === "active" : false

    implicitHeight: content.implicitHeight + 48
    radius: Theme.radius
    color: Theme.surface
    border.color: outcomeColor
    border.width: 2

    ColumnLayout {
        id: content
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 24
        spacing: 12

        Icon {
            Layout.alignment: Qt.AlignHCenter
            objectName: "outcomeIcon"
            name: card.granted ? "check_circle" : "error"
            size: 72
            color: card.outcomeColor
        }
        Label {
            Layout.fillWidth: true
            objectName: "outcomeTitle"
            text: card.granted ? qsTr("Access Granted") : qsTr("Access Denied")
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            font.pixelSize: 26
            font.weight: Font.Bold
            color: card.outcomeColor
        }
        Label {
            Layout.fillWidth: true
            objectName: "outcomeMessage"
            text: card.result && card.result.hasMessage ? card.result.message : ""
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WrapAtWordBoundaryOrAnywhere
            font.pixelSize: 15
            color: Theme.text
        }

        ColumnLayout {
            Layout.fillWidth: true
            objectName: "memberDetails"
            visible: card.member !== null
            spacing: 10

            Rectangle {
                Layout.fillWidth: true
                Layout.topMargin: 4
                Layout.bottomMargin: 4
                height: 1
                color: Theme.outline
            }
            Item {
                Layout.alignment: Qt.AlignHCenter
                implicitWidth: 96
                implicitHeight: 96
                Rectangle {
                    anchors.fill: parent
                    radius: width / 2
                    color: Theme.primaryContainer
                    visible: !photo.ready
                    Label {
                        anchors.centerIn: parent
                        objectName: "memberInitial"
                        text: {
                            const name = card.member ? String(card.member.name).trim() : ""
                            return name.length > 0 ? name.charAt(0).toUpperCase() : "?"
                        }
                        font.pixelSize: 40
                        font.weight: Font.DemiBold
                        color: Theme.primaryDark
                    }
                }
                CircleImage {
                    id: photo
                    objectName: "memberPhoto"
                    anchors.fill: parent
                    source: card.member && card.member.photo_path ? card.member.photo_path : ""
                }
            }
            Label {
                Layout.fillWidth: true
                objectName: "memberName"
                text: card.member ? card.member.name : ""
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                font.pixelSize: 20
                font.weight: Font.DemiBold
                color: Theme.text
            }
            Label {
                Layout.fillWidth: true
                objectName: "memberEmail"
                text: card.member ? card.member.email : ""
                horizontalAlignment: Text.AlignHCenter
                elide: Text.ElideMiddle
                font.pixelSize: 14
                color: Theme.textMuted
            }
            Rectangle {
                Layout.alignment: Qt.AlignHCenter
                objectName: "statusBadge"
                implicitWidth: badgeText.implicitWidth + 24
                implicitHeight: badgeText.implicitHeight + 8
                radius: height / 2
                color: card.memberActive ? Theme.success : Theme.error
                Label {
                    id: badgeText
                    anchors.centerIn: parent
                    text: card.member ? String(card.member.status).toUpperCase() : ""
                    font.pixelSize: 12
                    font.weight: Font.Bold
                    font.letterSpacing: 0.8
                    color: "white"
                }
            }
        }

        PrimaryButton {
            Layout.fillWidth: true
            Layout.topMargin: 8
            objectName: "scanNextButton"
            iconName: "qr_code_scanner"
            text: qsTr("Scan Next Member")
            onClicked: card.scanNext()
        }
    }
}

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Trelvo

// The outcome of one check-in in the window's language: granted or denied,
// why, the member it concerns and what decided entry (the subscription's
// standing, or the member's own status). `compact` sets the member's picture
// beside the name, for a short panel (the narrow window).
Rectangle {
    id: card
    property CheckInResult result
    property bool compact: false

    readonly property bool granted: result ? result.isSuccess : false
    readonly property var member: result ? result.member : null
    readonly property string memberName: member ? String(member.name) : ""
    readonly property color outcomeColor: granted ? Theme.success : Theme.error
    readonly property bool showsStanding: !!result && result.standing.length > 0

    // The service's sentence for the outcome, in the window's language.
    function messageText() {
        if (!result || !result.hasMessage)
            return ""
        switch (result.outcome) {
        case CheckInResult.Granted:
            return qsTr("Check-in successful for %1").arg(memberName)
        case CheckInResult.UnknownCode:
            // Isolated left to right, so that a code wrapping in a right-to-left
            // sentence keeps its characters in order.
            return qsTr("Member not found for barcode: %1").arg("\u2066" + result.shownCode + "\u2069")
        case CheckInResult.MemberNotActive:
            return qsTr("Member is not active. Status: %1").arg(chip.label(member ? member.status : ""))
        case CheckInResult.NoMembership:
            return qsTr("No active membership found for %1").arg(memberName)
        case CheckInResult.Failed:
            return Messages.errorText(result.message)
        default:
            return Messages.plainText(result.message)
        }
    }
    // Why the subscription lets the member in or not; empty when the chip says it all.
    function reasonText() {
        if (!result || (result.outcome !== CheckInResult.Granted && result.outcome !== CheckInResult.NoMembership))
            return ""
        const date = result.standingDateText
        switch (result.standing) {
        case "active": return date.length > 0 ? qsTr("Expires on %1").arg(date) : ""
        case "expired": return date.length > 0 ? qsTr("Expired on %1").arg(date) : qsTr("Expired")
        case "frozen": return qsTr("Frozen")
        case "noplan": return qsTr("No plan")
        default: return ""
        }
    }

    implicitHeight: content.implicitHeight + 2 * content.anchors.margins
    radius: Theme.radius
    color: Theme.surface
    border.color: outcomeColor
    border.width: 2

    ColumnLayout {
        id: content
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: card.compact ? 16 : 24
        spacing: card.compact ? 8 : 12

        Icon {
            Layout.alignment: Qt.AlignHCenter
            objectName: "outcomeIcon"
            name: card.granted ? "check_circle" : "error"
            size: card.compact ? 48 : 72
            color: card.outcomeColor
        }
        Label {
            Layout.fillWidth: true
            objectName: "outcomeTitle"
            text: card.granted ? qsTr("Access Granted") : qsTr("Access Denied")
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            font.pixelSize: card.compact ? 22 : 26
            font.weight: Font.Bold
            color: card.outcomeColor
        }
        Label {
            Layout.fillWidth: true
            objectName: "outcomeMessage"
            text: card.messageText()
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WrapAtWordBoundaryOrAnywhere
            font.pixelSize: 15
            color: Theme.text
        }

        Rectangle {
            Layout.fillWidth: true
            Layout.topMargin: 4
            Layout.bottomMargin: 4
            visible: card.member !== null
            height: 1
            color: Theme.outline
        }

        // Picture above the texts, or beside them when compact.
        GridLayout {
            Layout.fillWidth: true
            objectName: "memberDetails"
            visible: card.member !== null
            columns: card.compact ? 2 : 1
            columnSpacing: 16
            rowSpacing: 10

            Item {
                Layout.alignment: card.compact ? Qt.AlignVCenter : Qt.AlignHCenter
                implicitWidth: card.compact ? 72 : 96
                implicitHeight: implicitWidth
                Rectangle {
                    anchors.fill: parent
                    radius: width / 2
                    color: Theme.primaryContainer
                    visible: !photo.ready
                    Label {
                        anchors.centerIn: parent
                        objectName: "memberInitial"
                        text: {
                            const name = card.memberName.trim()
                            return name.length > 0 ? name.charAt(0).toUpperCase() : "?"
                        }
                        font.pixelSize: card.compact ? 30 : 40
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

            ColumnLayout {
                id: texts
                Layout.fillWidth: true
                spacing: card.compact ? 6 : 10
                readonly property int textAlignment: card.compact ? Text.AlignLeft : Text.AlignHCenter
                readonly property int itemAlignment: card.compact ? Qt.AlignLeft : Qt.AlignHCenter

                Label {
                    Layout.fillWidth: true
                    objectName: "memberName"
                    text: card.memberName
                    horizontalAlignment: texts.textAlignment
                    wrapMode: Text.Wrap
                    font.pixelSize: card.compact ? 18 : 20
                    font.weight: Font.DemiBold
                    color: Theme.text
                }
                Label {
                    Layout.fillWidth: true
                    objectName: "memberEmail"
                    visible: text.length > 0
                    text: card.member && card.member.email ? card.member.email : ""
                    horizontalAlignment: texts.textAlignment
                    elide: Text.ElideMiddle
                    font.pixelSize: 14
                    color: Theme.textMuted
                }
                // What decided entry, and why in words.
                StandingChip {
                    id: chip
                    Layout.alignment: texts.itemAlignment
                    objectName: "statusBadge"
                    visible: card.showsStanding
                    standing: card.result ? card.result.standing : ""
                    since: card.result ? card.result.standingDateText : ""
                }
                Label {
                    Layout.fillWidth: true
                    objectName: "outcomeReason"
                    visible: text.length > 0
                    text: card.reasonText()
                    horizontalAlignment: texts.textAlignment
                    wrapMode: Text.Wrap
                    font.pixelSize: 14
                    color: Theme.textMuted
                }
            }
        }

        // The same code again right away: no second check-in, and the desk
        // sees that this card is the earlier answer.
        Rectangle {
            Layout.fillWidth: true
            objectName: "repeatNotice"
            visible: !!card.result && card.result.repeats > 0
            implicitHeight: repeatRow.implicitHeight + 12
            radius: Theme.radiusSmall
            color: Theme.secondaryContainer
            RowLayout {
                id: repeatRow
                anchors.fill: parent
                anchors.leftMargin: 10
                anchors.rightMargin: 10
                spacing: 6
                Icon {
                    name: "replay"
                    size: 18
                    color: Qt.darker(Theme.secondary, 1.4)
                }
                Label {
                    objectName: "repeatText"
                    Layout.fillWidth: true
                    text: qsTr("Repeat scan: same code within 2 seconds")
                    wrapMode: Text.Wrap
                    font.pixelSize: 13
                    color: Theme.text
                }
            }
        }
    }
}

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Trelvo

// One subscription. The card reads its plan and its member itself; the band
// takes the plan's colour; the chip shows what decides entry today (an
// "active" subscription past its end is Expired). All operations are in the
// menu: the card itself has no tap action.
Rectangle {
    id: card
    property var subscription: ({})
    property string currencyCode: AppStateContainer.currencyController.currencyCode
    readonly property alias details: lookup
    readonly property string planTitle: lookup.planFound ? lookup.planName : qsTr("Unknown Plan")

    signal viewMemberRequested()
    signal renewRequested()
    signal statusRequested(string status)
    signal deleteRequested()

    radius: Theme.radius
    color: Theme.surface
    border.color: Theme.outline
    border.width: 1
    clip: true

    SubscriptionCardData {
        id: lookup
        planId: card.subscription.plan_id || ""
        memberId: card.subscription.member_id || ""
    }

    BusyIndicator {
        objectName: "cardLoading"
        anchors.centerIn: parent
        running: lookup.planLoading
        visible: running
    }

    Label {
        objectName: "cardFailed"
        anchors.centerIn: parent
        visible: !lookup.planLoading && lookup.planFailed
        text: qsTr("Unknown Plan")
        color: Theme.textMuted
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0
        visible: !lookup.planLoading && !lookup.planFailed

        Rectangle {
            objectName: "subscriptionBand"
            Layout.fillWidth: true
            Layout.preferredHeight: 52
            color: CardColors.forText(card.planTitle)
            radius: Theme.radius
            Rectangle {
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                height: Theme.radius
                color: parent.color
            }
            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: 16
                anchors.rightMargin: 4
                spacing: 4
                Label {
                    objectName: "subscriptionPlan"
                    Layout.fillWidth: true
                    text: card.planTitle
                    color: "white"
                    font.pixelSize: 16
                    font.bold: true
                    elide: Text.ElideRight
                    horizontalAlignment: Text.AlignLeft
                }
                IconButton {
                    id: menuButton
                    objectName: "subscriptionMenuButton"
                    iconName: "more_vert"
                    iconColor: "white"
                    // The menu's far edge lines up with the button (mirrored in fa/ps).
                    onClicked: menu.popup(menuButton, menuButton.mirrored ? 0 : menuButton.width - menu.width, menuButton.height)
                    Menu {
                        id: menu
                        objectName: "subscriptionMenu"
                        // A plain surface with an outline: the style's raised one is drawn
                        // through a shader effect, which the software renderer leaves out
                        // (the entries would float over the card without a background).
                        background: Rectangle {
                            implicitWidth: 200
                            implicitHeight: 48
                            radius: Theme.radiusSmall
                            color: Theme.surface
                            border.color: Theme.outline
                        }
                        MenuItem {
                            objectName: "viewMemberItem"
                            text: qsTr("View Member Details")
                            onTriggered: card.viewMemberRequested()
                        }
                        MenuSeparator {}
                        MenuItem {
                            objectName: "renewItem"
                            text: qsTr("Renew")
                            onTriggered: card.renewRequested()
                        }
                        MenuItem {
                            objectName: "activateItem"
                            text: qsTr("Activate")
                            onTriggered: card.statusRequested("active")
                        }
                        MenuItem {
                            objectName: "freezeItem"
                            text: qsTr("Freeze")
                            onTriggered: card.statusRequested("frozen")
                        }
                        MenuItem {
                            objectName: "cancelItem"
                            text: qsTr("Cancel")
                            onTriggered: card.statusRequested("canceled")
                        }
                        MenuItem {
                            id: deleteItem
                            objectName: "deleteItem"
                            text: qsTr("Delete")
                            // Red through the style's own text colour: same font and padding as the others.
                            Material.foreground: Theme.error
                            onTriggered: card.deleteRequested()
                        }
                    }
                }
            }
        }

        ColumnLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.margins: 14
            spacing: 8

            // The chip goes under the name when both do not fit on one line
            // (a frozen one carries its date).
            GridLayout {
                id: memberRow
                Layout.fillWidth: true
                columns: memberLabel.implicitWidth + statusChip.implicitWidth + columnSpacing > width ? 1 : 2
                columnSpacing: 8
                rowSpacing: 6
                Item {
                    Layout.fillWidth: true
                    implicitHeight: memberLabel.implicitHeight
                    Label {
                        id: memberLabel
                        objectName: "subscriptionMember"
                        width: parent.width
                        visible: !lookup.memberLoading
                        text: lookup.memberFound ? lookup.memberName : qsTr("Unknown Member")
                        font.pixelSize: 15
                        font.bold: true
                        color: Theme.text
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        horizontalAlignment: Text.AlignLeft
                    }
                    ProgressBar {
                        anchors.verticalCenter: parent.verticalCenter
                        width: Math.min(parent.width, 120)
                        visible: lookup.memberLoading
                        indeterminate: true
                    }
                }
                StandingChip {
                    id: statusChip
                    objectName: "statusChip"
                    standing: card.subscription.standing || card.subscription.status || ""
                    since: card.subscription.standing_date_text || ""
                }
            }

            RowLayout {
                spacing: 6
                Icon {
                    name: "event"
                    size: 18
                    color: Theme.textMuted
                }
                Label {
                    objectName: "subscriptionExpiry"
                    // Why an ended one no longer lets its member in.
                    text: card.subscription.standing === "expired" && card.subscription.standing_date_text
                          ? qsTr("Expired on %1").arg(card.subscription.end_date_text)
                          : qsTr("Expires on %1").arg(card.subscription.end_date_text
                                                      ? card.subscription.end_date_text : qsTr("N/A"))
                    color: Theme.textMuted
                    font.pixelSize: 13
                }
            }

            Item { Layout.fillHeight: true }

            Label {
                objectName: "subscriptionPrice"
                text: Format.formatAmount(card.currencyCode, lookup.planFound ? lookup.planPrice : 0)
                color: Theme.primaryDark
                font.pixelSize: 18
                font.weight: Font.DemiBold
            }
        }
    }
}

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Trelvo

// One plan: a band in the plan's colour with its name and price, then its
// length in days and its chips. Tapping it edits the plan.
Rectangle {
    id: card
    property var plan: ({})
    property string currencyCode: AppStateContainer.currencyController.currencyCode

    signal editRequested()
    signal deleteRequested()

    radius: Theme.radius
    color: Theme.surface
    border.color: Theme.outline
    border.width: 1
    clip: true

    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: card.editRequested()
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        Rectangle {
            objectName: "planBand"
            Layout.fillWidth: true
            Layout.preferredHeight: Math.max(64, nameLabel.implicitHeight + 24)
            color: CardColors.forText(card.plan.name || "")
            // Only the top corners are round: the card's radius shows through.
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
                spacing: 8
                Label {
                    id: nameLabel
                    objectName: "planName"
                    Layout.fillWidth: true
                    text: card.plan.name || ""
                    color: "white"
                    font.pixelSize: 17
                    font.bold: true
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                    horizontalAlignment: Text.AlignLeft
                }
                Label {
                    objectName: "planPrice"
                    text: Format.formatAmount(card.currencyCode, card.plan.price || 0)
                    color: "white"
                    font.pixelSize: 17
                    font.weight: Font.DemiBold
                }
                IconButton {
                    id: menuButton
                    objectName: "planMenuButton"
                    iconName: "more_vert"
                    iconColor: "white"
                    // The menu's far edge lines up with the button (mirrored in fa/ps).
                    onClicked: menu.popup(menuButton, menuButton.mirrored ? 0 : menuButton.width - menu.width, menuButton.height)
                    Menu {
                        id: menu
                        objectName: "planMenu"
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
                            objectName: "planEdit"
                            text: qsTr("Edit")
                            onTriggered: card.editRequested()
                        }
                        MenuItem {
                            id: deleteItem
                            objectName: "planDelete"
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
            Layout.margins: 16
            spacing: 10

            RowLayout {
                spacing: 6
                Icon {
                    name: "schedule"
                    size: 20
                    color: Theme.textMuted
                }
                Label {
                    objectName: "planDuration"
                    text: qsTr("%1 Days").arg(card.plan.duration)
                    color: Theme.text
                    font.pixelSize: 15
                }
            }

            Flow {
                Layout.fillWidth: true
                spacing: 8
                StatusChip {
                    objectName: "planActiveChip"
                    text: card.plan.is_active ? qsTr("Active") : qsTr("Inactive")
                    chipColor: card.plan.is_active ? Theme.success : Theme.error
                }
                StatusChip {
                    objectName: "planRecurringChip"
                    visible: !!card.plan.is_recurring
                    text: qsTr("Recurring")
                    chipColor: Theme.primary
                }
            }

            Item { Layout.fillHeight: true }
        }
    }
}

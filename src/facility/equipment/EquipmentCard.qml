import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Trelvo

// One equipment item: a band shaded in its status colour with the name and
// working / total units, the condition counts and the two dates below.
// Tapping opens it for editing; the menu holds the rest.
Rectangle {
    id: card
    objectName: "equipmentCard"
    required property var equipment
    readonly property color statusColor: equipment.status_color
    readonly property bool allWorking: equipment.quantity_maintenance <= 0 && equipment.quantity_broken <= 0
                                       && equipment.quantity_retired <= 0

    // A year-month-day kept left to right inside Persian and Pashto lines;
    // "N/A" for none.
    function dateText(date) {
        return date ? "\u2066" + date + "\u2069" : qsTr("N/A")
    }

    signal editRequested(var equipment)
    signal statusRequested(var equipment)
    signal maintenanceRequested(var equipment)
    signal deleteRequested(var equipment)

    radius: Theme.radius
    color: Theme.surface
    border.color: Theme.outline
    border.width: 1
    clip: true

    TapHandler {
        onTapped: card.editRequested(card.equipment)
    }

    Rectangle {
        id: band
        objectName: "equipmentBand"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        height: 60
        radius: card.radius
        readonly property bool mirrored: LayoutMirroring.enabled
        readonly property color darker: Qt.darker(card.statusColor, 1.35)
        // From the status colour at the start side to a darker tone at the end.
        readonly property Gradient shade: Gradient {
            orientation: Gradient.Horizontal
            GradientStop { position: 0; color: band.mirrored ? band.darker : card.statusColor }
            GradientStop { position: 1; color: band.mirrored ? card.statusColor : band.darker }
        }
        gradient: shade
        // Square lower corners under the rounded card top.
        Rectangle {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: parent.radius
            gradient: band.shade
        }
        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 16
            anchors.rightMargin: 4
            spacing: 8
            Label {
                objectName: "equipmentName"
                Layout.fillWidth: true
                Layout.minimumWidth: 40
                text: card.equipment.name
                color: "white"
                font.pixelSize: 16
                font.weight: Font.Bold
                elide: Text.ElideRight
                horizontalAlignment: Text.AlignLeft
            }
            Rectangle {
                Layout.preferredHeight: 24
                Layout.preferredWidth: badgeText.implicitWidth + 18
                radius: 12
                color: Qt.rgba(1, 1, 1, 0.9)
                Label {
                    id: badgeText
                    objectName: "equipmentBadge"
                    anchors.centerIn: parent
                    // Working over total, read left to right in every language.
                    text: "\u2066" + card.equipment.working + "/" + card.equipment.quantity + "\u2069"
                    font.pixelSize: 12
                    font.weight: Font.Bold
                    color: Qt.darker(card.statusColor, 1.6)
                }
            }
            IconButton {
                id: menuButton
                objectName: "equipmentMenuButton"
                iconName: "more_vert"
                iconColor: "white"
                onClicked: menu.popup(menuButton, menuButton.mirrored ? 0 : menuButton.width - menu.width, menuButton.height)
            }
        }
    }

    RowLayout {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: band.bottom
        anchors.bottom: parent.bottom
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        anchors.topMargin: 8
        anchors.bottomMargin: 8
        spacing: 14

        Rectangle {
            Layout.alignment: Qt.AlignVCenter
            width: 48
            height: 48
            radius: 24
            color: Qt.rgba(card.statusColor.r, card.statusColor.g, card.statusColor.b, 0.14)
            Icon {
                anchors.centerIn: parent
                name: "fitness_center"
                size: 26
                color: card.statusColor
            }
        }

        ColumnLayout {
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignVCenter
            spacing: 6

            Row {
                objectName: "equipmentCounts"
                Layout.fillWidth: true
                spacing: 6
                visible: !card.allWorking
                StatusChip {
                    objectName: "maintenanceChip"
                    visible: card.equipment.quantity_maintenance > 0
                    text: String(card.equipment.quantity_maintenance)
                    iconName: "build"
                    chipColor: "#FF9800"
                }
                StatusChip {
                    objectName: "brokenChip"
                    visible: card.equipment.quantity_broken > 0
                    text: String(card.equipment.quantity_broken)
                    iconName: "report_problem"
                    chipColor: "#F44336"
                }
                StatusChip {
                    objectName: "retiredChip"
                    visible: card.equipment.quantity_retired > 0
                    text: String(card.equipment.quantity_retired)
                    iconName: "block"
                    chipColor: "#9E9E9E"
                }
            }
            Row {
                objectName: "allWorking"
                Layout.fillWidth: true
                spacing: 6
                visible: card.allWorking
                Icon {
                    name: "check_circle"
                    size: 18
                    color: Theme.success
                    anchors.verticalCenter: parent.verticalCenter
                }
                Label {
                    text: qsTr("All Working")
                    color: Theme.success
                    font.pixelSize: 13
                    font.weight: Font.DemiBold
                    anchors.verticalCenter: parent.verticalCenter
                }
            }
            Label {
                objectName: "lastMaintenance"
                Layout.fillWidth: true
                text: qsTr("Last Maintenance: %1").arg(card.dateText(card.equipment.last_maintenance))
                font.pixelSize: 13
                color: Theme.textMuted
                elide: Text.ElideRight
                horizontalAlignment: Text.AlignLeft
            }
            Label {
                objectName: "purchaseDate"
                Layout.fillWidth: true
                text: qsTr("Purchase Date: %1").arg(card.dateText(card.equipment.purchase_date))
                font.pixelSize: 13
                color: Theme.textMuted
                elide: Text.ElideRight
                horizontalAlignment: Text.AlignLeft
            }
        }
    }

    Menu {
        id: menu
        objectName: "equipmentMenu"
        // A plain surface with an outline: the style's raised one is drawn
        // through a shader effect, which the software renderer leaves out.
        background: Rectangle {
            implicitWidth: 200
            implicitHeight: 48
            radius: Theme.radiusSmall
            color: Theme.surface
            border.color: Theme.outline
        }
        MenuItem {
            objectName: "menuEdit"
            text: qsTr("Edit")
            onTriggered: card.editRequested(card.equipment)
        }
        MenuItem {
            objectName: "menuManageStatus"
            text: qsTr("Manage Status")
            onTriggered: card.statusRequested(card.equipment)
        }
        MenuItem {
            objectName: "menuMarkMaintenance"
            text: qsTr("Mark Maintenance")
            onTriggered: card.maintenanceRequested(card.equipment)
        }
        MenuItem {
            objectName: "menuDelete"
            text: qsTr("Delete")
            Material.foreground: Theme.error
            onTriggered: card.deleteRequested(card.equipment)
        }
    }
}

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Trelvo

// "Manage Status": how many units of one item are under maintenance, broken
// or retired. Each count stays between 0 and the quantity; "Update" needs
// the working rest (quantity minus the three) to be 0 or more.
Dialog {
    id: dialog
    objectName: "manageStatusDialog"
    property var equipment: null
    readonly property int quantity: equipment ? equipment.quantity : 0
    property int maintenance: 0
    property int broken: 0
    property int retired: 0
    readonly property int working: quantity - (maintenance + broken + retired)
    readonly property bool valid: working >= 0

    function openFor(item) {
        equipment = item
        maintenance = item.quantity_maintenance
        broken = item.quantity_broken
        retired = item.quantity_retired
        open()
    }

    function update() {
        if (!valid)
            return
        EquipmentListState.setCounts(equipment.id, maintenance, broken, retired)
        close()
    }

    title: qsTr("Manage Status")
    modal: true
    anchors.centerIn: Overlay.overlay
    width: Math.min(440, (Overlay.overlay ? Overlay.overlay.width : 440) - 32)
    height: Math.min(implicitHeight, (Overlay.overlay ? Overlay.overlay.height : implicitHeight) - 24)
    padding: 0
    closePolicy: Popup.CloseOnEscape

    background: Rectangle {
        radius: Theme.radiusLarge
        color: Theme.surface
    }

    header: Label {
        text: dialog.title
        padding: 24
        bottomPadding: 8
        font.pixelSize: 20
        font.weight: Font.DemiBold
        color: Theme.text
        horizontalAlignment: Text.AlignLeft
    }

    contentItem: Flickable {
        id: scroller
        clip: true
        implicitHeight: body.implicitHeight + 24
        contentWidth: width
        contentHeight: body.implicitHeight + 24
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: body
            x: 24
            y: 12
            width: scroller.width - 48
            spacing: 12

            // The item and its total.
            Rectangle {
                Layout.fillWidth: true
                implicitHeight: heading.implicitHeight + 24
                radius: Theme.radiusSmall
                color: Theme.surfaceVariant
                ColumnLayout {
                    id: heading
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    anchors.margins: 12
                    spacing: 4
                    Label {
                        objectName: "statusItemName"
                        Layout.fillWidth: true
                        text: dialog.equipment ? dialog.equipment.name : ""
                        font.pixelSize: 16
                        font.weight: Font.Bold
                        color: Theme.text
                        wrapMode: Text.Wrap
                        horizontalAlignment: Text.AlignLeft
                    }
                    Label {
                        objectName: "statusTotal"
                        Layout.fillWidth: true
                        text: qsTr("Total Quantity: %1").arg(dialog.quantity)
                        font.pixelSize: 13
                        color: Theme.textMuted
                        horizontalAlignment: Text.AlignLeft
                    }
                }
            }

            // Working units: green while the counts fit, red once they do not.
            Rectangle {
                id: workingBox
                objectName: "workingBox"
                readonly property color tint: dialog.valid ? Theme.success : Theme.error
                Layout.fillWidth: true
                implicitHeight: 44
                radius: Theme.radiusSmall
                color: Qt.rgba(tint.r, tint.g, tint.b, 0.12)
                border.color: Qt.rgba(tint.r, tint.g, tint.b, 0.5)
                RowLayout {
                    anchors.fill: parent
                    anchors.leftMargin: 12
                    anchors.rightMargin: 12
                    spacing: 8
                    Icon {
                        name: dialog.valid ? "check_circle" : "error"
                        size: 22
                        color: workingBox.tint
                    }
                    Label {
                        objectName: "workingText"
                        Layout.fillWidth: true
                        text: qsTr("Working: %1").arg("\u2066" + dialog.working + "\u2069")
                        font.pixelSize: 15
                        font.weight: Font.DemiBold
                        color: Qt.darker(workingBox.tint, 1.2)
                        horizontalAlignment: Text.AlignLeft
                    }
                }
            }

            Label {
                objectName: "statusWarning"
                Layout.fillWidth: true
                visible: !dialog.valid
                text: qsTr("Total status quantities cannot exceed total quantity")
                color: Theme.error
                font.pixelSize: 13
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignLeft
            }

            EquipmentCountRow {
                objectName: "maintenanceRow"
                Layout.fillWidth: true
                label: qsTr("Maintenance")
                iconName: "build"
                tint: "#FF9800"
                count: dialog.maintenance
                maximum: dialog.quantity
                onDecreased: dialog.maintenance -= 1
                onIncreased: dialog.maintenance += 1
            }
            EquipmentCountRow {
                objectName: "brokenRow"
                Layout.fillWidth: true
                label: qsTr("Broken")
                iconName: "report_problem"
                tint: "#F44336"
                count: dialog.broken
                maximum: dialog.quantity
                onDecreased: dialog.broken -= 1
                onIncreased: dialog.broken += 1
            }
            EquipmentCountRow {
                objectName: "retiredRow"
                Layout.fillWidth: true
                label: qsTr("Retired")
                iconName: "block"
                tint: "#9E9E9E"
                count: dialog.retired
                maximum: dialog.quantity
                onDecreased: dialog.retired -= 1
                onIncreased: dialog.retired += 1
            }
        }
    }

    footer: Item {
        implicitHeight: buttons.implicitHeight + 32
        RowLayout {
            id: buttons
            anchors.right: parent.right
            anchors.rightMargin: 24
            anchors.verticalCenter: parent.verticalCenter
            spacing: 8
            Button {
                objectName: "manageStatusCancel"
                text: qsTr("Cancel")
                flat: true
                font.capitalization: Font.MixedCase
                font.weight: Font.DemiBold
                Material.foreground: Theme.primaryDark
                onClicked: dialog.close()
            }
            PrimaryButton {
                objectName: "manageStatusUpdate"
                text: qsTr("Update")
                enabled: dialog.valid
                onClicked: dialog.update()
            }
        }
    }
}

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Trelvo

// Not a bound component file (pragma ComponentBehavior: Bound): Qt 6.4 refuses
// to create a bound component outside the context it was made in, and this
// tile, a delegate of the products list, builds its layouts through a Loader.
// So qmllint cannot tell that the ids reached from inside its components
// exist; those lines are exempted one by one.

// One product, as a row (narrow windows: the photo square at the start) or
// as a card (wide windows: the photo across the top with the menu on it).
// Both show the name, the stock (red and bold below 10), the price and
// "Sell" while there is stock. Tapping a row edits; tapping a card does not.
Rectangle {
    id: tile
    property var product: ({})
    property bool card: false
    property string currencyCode: AppStateContainer.currencyController.currencyCode
    readonly property bool canSell: !!product.can_sell

    signal editRequested()
    signal deleteRequested()
    signal sellRequested()
    signal historyRequested()

    radius: Theme.radius
    color: Theme.surface
    border.color: Theme.outline
    border.width: 1
    clip: true

    MouseArea {
        anchors.fill: parent
        enabled: !tile.card
        cursorShape: tile.card ? Qt.ArrowCursor : Qt.PointingHandCursor
        onClicked: tile.editRequested()
    }

    component Details: ColumnLayout {
        spacing: 4
        Label {
            objectName: "productName"
            Layout.fillWidth: true
            text: tile.product.product_name || "" // qmllint disable unqualified
            font.pixelSize: 16
            font.bold: true
            color: Theme.text
            wrapMode: Text.Wrap
            maximumLineCount: tile.card ? 2 : 1 // qmllint disable unqualified
            elide: Text.ElideRight
            horizontalAlignment: Text.AlignLeft
        }
        Label {
            objectName: "productQuantity"
            Layout.fillWidth: true
            text: qsTr("Quantity") + ": " + (tile.product.quantity !== undefined ? tile.product.quantity : 0) // qmllint disable unqualified
            color: tile.product.low_stock ? Theme.error : Theme.textMuted // qmllint disable unqualified
            font.bold: !!tile.product.low_stock // qmllint disable unqualified
            font.pixelSize: 14
            elide: Text.ElideRight
            horizontalAlignment: Text.AlignLeft
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            Label {
                objectName: "productPrice"
                Layout.fillWidth: true
                text: Format.formatAmount(tile.currencyCode, tile.product.price || 0) // qmllint disable unqualified
                font.pixelSize: 15
                font.bold: true
                color: Theme.primaryDark
                elide: Text.ElideRight
                horizontalAlignment: Text.AlignLeft
            }
            Button {
                objectName: "sellButton"
                visible: tile.canSell // qmllint disable unqualified
                text: qsTr("Sell")
                flat: true
                padding: 6
                leftPadding: 14
                rightPadding: 14
                font.capitalization: Font.MixedCase
                font.weight: Font.DemiBold
                Material.foreground: Theme.primaryDark
                background: Rectangle {
                    implicitHeight: 34
                    radius: 17
                    color: Theme.primaryContainer
                }
                onClicked: tile.sellRequested() // qmllint disable unqualified
            }
        }
    }

    component MenuButton: IconButton {
        id: menuButton
        objectName: "productMenuButton"
        iconName: "more_vert"
        onClicked: menu.popup(menuButton, menuButton.mirrored ? 0 : menuButton.width - menu.width, menuButton.height)
        Menu {
            id: menu
            objectName: "productMenu"
            // A plain surface: the raised one needs a shader the software renderer lacks.
            background: Rectangle {
                implicitWidth: 200
                implicitHeight: 48
                radius: Theme.radiusSmall
                color: Theme.surface
                border.color: Theme.outline
            }
            MenuItem {
                objectName: "productHistory"
                text: qsTr("Sales History")
                onTriggered: tile.historyRequested() // qmllint disable unqualified
            }
            MenuItem {
                objectName: "productSell"
                text: qsTr("Sell Product")
                // Removed, not greyed, without stock.
                enabled: tile.canSell // qmllint disable unqualified
                visible: tile.canSell // qmllint disable unqualified
                height: visible ? implicitHeight : 0
                onTriggered: tile.sellRequested() // qmllint disable unqualified
            }
            MenuItem {
                objectName: "productEdit"
                text: qsTr("Edit")
                onTriggered: tile.editRequested() // qmllint disable unqualified
            }
            MenuItem {
                objectName: "productDelete"
                text: qsTr("Delete")
                Material.foreground: Theme.error
                onTriggered: tile.deleteRequested() // qmllint disable unqualified
            }
        }
    }

    Loader {
        anchors.fill: parent
        anchors.margins: tile.card ? 0 : 12
        sourceComponent: tile.card ? cardLayout : rowLayout
    }

    // Narrow: a row.
    Component {
        id: rowLayout
        RowLayout {
            spacing: 12
            PhotoImage {
                objectName: "productPhoto"
                Layout.preferredWidth: 110
                Layout.preferredHeight: 110
                Layout.alignment: Qt.AlignVCenter
                radius: Theme.radiusSmall
                path: tile.product.photo_path || "" // qmllint disable unqualified
                placeholderIcon: "inventory_2"
            }
            Details {
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignVCenter
            }
            MenuButton {
                Layout.alignment: Qt.AlignTop
            }
        }
    }

    // Wide: a card.
    Component {
        id: cardLayout
        Item {
            PhotoImage {
                id: cardPhoto
                objectName: "productPhoto"
                anchors.top: parent.top
                anchors.left: parent.left
                anchors.right: parent.right
                height: 140
                path: tile.product.photo_path || "" // qmllint disable unqualified
                placeholderIcon: "inventory_2"
                Rectangle {
                    // The menu sits on the photo: a light disc keeps it visible on any picture.
                    anchors.top: parent.top
                    anchors.right: parent.right
                    anchors.margins: 6
                    width: 40
                    height: 40
                    radius: 20
                    color: Qt.rgba(1, 1, 1, 0.85)
                    MenuButton {
                        anchors.centerIn: parent
                    }
                }
            }
            Details {
                anchors.top: cardPhoto.bottom
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.margins: 12
            }
        }
    }
}

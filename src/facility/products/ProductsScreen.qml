pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Trelvo

// The shop: search, refresh, the products (rows in narrow windows, cards from
// 600 pixels on, 100 at a time as the list scrolls) and the add button.
// The list lives in ProductListState, so coming back shows the same pages
// and search.
Item {
    id: screen
    objectName: "productsScreen"
    anchors.fill: parent

    readonly property real windowWidth: ApplicationWindow.window ? ApplicationWindow.window.width : width
    readonly property bool wide: windowWidth >= Theme.wideBreakpoint
    // Set while the field is filled from the state, so that is no new search.
    property bool restoring: false

    function edit(product) {
        form.dialog().openFor(product)
    }

    function remove(product) {
        confirm.dialog().ask(qsTr("Delete Product"), confirm.dialog().defaultMessage(product.product_name), function(ok) {
            if (ok)
                ProductListState.deleteProduct(product.id)
        })
    }

    function sell(product) {
        sellDialog.dialog().openFor(product)
    }

    function showHistory(product) {
        salesHistory.dialog().show(product.id, product.product_name)
    }

    Component.onCompleted: {
        restoring = true
        searchBar.text = ProductListState.searchText
        restoring = false
        ProductListState.ensureLoaded()
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        ListSearchBar {
            id: searchBar
            objectName: "productSearchBar"
            Layout.fillWidth: true
            Layout.margins: 16
            hint: qsTr("Search Products")
            settledText: ProductListState.loaded ? ProductListState.searchText : undefined
            onSearchChanged: (text) => { if (!screen.restoring) ProductListState.search(text) }
            IconButton {
                objectName: "refreshButton"
                iconName: "refresh"
                tooltip: qsTr("Refresh")
                onClicked: ProductListState.discard()
            }
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            BusyIndicator {
                objectName: "productsLoading"
                anchors.centerIn: parent
                visible: running
                running: ProductListState.loading
            }

            Label {
                objectName: "productsError"
                anchors.centerIn: parent
                width: Math.min(implicitWidth, parent.width - 32)
                visible: ProductListState.hasError
                text: qsTr("Error: %1").arg(Messages.plainText(ProductListState.errorText))
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignHCenter
                color: Theme.error
            }

            EmptyState {
                objectName: "productsEmpty"
                anchors.centerIn: parent
                visible: ProductListState.loaded && ProductListState.model.count === 0
                text: qsTr("No products found.")
                iconName: "inventory_2"
            }

            // Narrow: one row per product.
            ListView {
                id: list
                objectName: "productsList"
                anchors.fill: parent
                anchors.leftMargin: 16
                anchors.rightMargin: 16
                visible: !screen.wide && ProductListState.loaded && count > 0
                spacing: 12
                clip: true
                bottomMargin: 88 // room under the last row for the add button
                boundsBehavior: Flickable.StopAtBounds
                ScrollBar.vertical: ScrollBar {}
                model: screen.wide ? null : ProductListState.model
                onContentYChanged: {
                    if (contentHeight > 0 && contentY + height >= contentHeight + originY - 200)
                        ProductListState.loadMore()
                }
                delegate: ProductTile {
                    objectName: "productTile"
                    required property var item
                    width: ListView.view.width
                    height: 134
                    product: item
                    card: false
                    onEditRequested: screen.edit(item)
                    onDeleteRequested: screen.remove(item)
                    onSellRequested: screen.sell(item)
                    onHistoryRequested: screen.showHistory(item)
                }
                footer: Item {
                    width: list.width
                    height: ProductListState.loadingMore ? 72 : 0
                    visible: ProductListState.loadingMore
                    BusyIndicator {
                        objectName: "loadingMoreRow"
                        anchors.centerIn: parent
                        running: ProductListState.loadingMore
                    }
                }
            }

            // Wide: a grid of cards.
            TileGrid {
                id: grid
                objectName: "productsGrid"
                anchors.fill: parent
                anchors.leftMargin: 16
                anchors.rightMargin: 16
                bottomMargin: 88
                visible: screen.wide && ProductListState.loaded && count > 0
                wide: true
                maxTileWidth: 300
                aspect: 0.9
                loadingMore: ProductListState.loadingMore
                model: screen.wide ? ProductListState.model : null
                onNearEnd: ProductListState.loadMore()
                delegate: Item {
                    id: cell
                    required property var item
                    required property int index
                    width: grid.cellWidth
                    height: grid.cellHeight
                    ProductTile {
                        objectName: "productTile"
                        anchors.left: parent.left
                        anchors.leftMargin: grid.tileOffset(cell.index)
                        width: grid.tileWidth
                        height: grid.tileHeight
                        product: cell.item
                        card: true
                        onEditRequested: screen.edit(cell.item)
                        onDeleteRequested: screen.remove(cell.item)
                        onSellRequested: screen.sell(cell.item)
                        onHistoryRequested: screen.showHistory(cell.item)
                    }
                }
            }
        }
    }

    AddButton {
        objectName: "addProductButton"
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 24
        showLabel: screen.wide
        text: qsTr("Add Product")
        onClicked: form.dialog().openFor(null)
    }

    // Built when first opened, not with the screen on every visit.
    DialogLoader { id: form; file: Qt.resolvedUrl("ProductForm.qml"); initial: ({ parent: screen }) }
    DialogLoader { id: sellDialog; file: Qt.resolvedUrl("SellProductDialog.qml"); initial: ({ parent: screen }) }
    Connections {
        target: sellDialog.item
        function onConfirmed(memberId, quantity, amount) {
            const product = sellDialog.item.product // qmllint disable type
            ProductListState.sellProduct(product.id, memberId, quantity, amount).then(function(result) {
                if (!screen.visible)
                    return
                if (result.success)
                    Messages.success(qsTr("Sale successful"))
                else
                    Messages.error(Messages.plainText(result.error))
            })
        }
    }
    DialogLoader { id: salesHistory; file: Qt.resolvedUrl("../../reports/history/ProductSalesDialog.qml"); initial: ({ parent: screen }) }
    DialogLoader { id: confirm; file: Qt.resolvedUrl("../../ui/ConfirmDeleteDialog.qml"); initial: ({ parent: screen, objectName: "confirmDialog" }) }
}

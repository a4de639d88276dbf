import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Trelvo

// Not a bound component file (pragma ComponentBehavior: Bound): Qt 6.4 refuses
// to create a bound component outside the context it was made in, and its row
// delegate is created by the list of HistoryDialog. So qmllint cannot tell
// that the ids reached from inside its components exist; those lines are
// exempted one by one.

// A product's sales, newest first, read again at every opening. The list
// area is 500 x 400, or 90% of the window's width and 60% of its height on
// a side where the window is 600 or less.
HistoryDialog {
    id: dialog
    objectName: "productSalesDialog"
    title: qsTr("Sales History: %1").arg(subject)

    readonly property bool wideWindow: windowWidth > 600
    readonly property string currency: AppStateContainer.currencyController.currencyCode

    function show(productId, productName) {
        load(productName, HistoryStore.productSales(productId))
    }

    listWidth: wideWindow ? 500 : windowWidth * 0.9
    listHeight: windowHeight > 600 ? 400 : windowHeight * 0.6
    emptyText: qsTr("No sales history found.")
    emptyIcon: "receipt"

    rowDelegate: ItemDelegate {
        id: row
        required property var modelData
        width: ListView.view.width
        hoverEnabled: false
        topPadding: 10
        bottomPadding: 10
        contentItem: RowLayout {
            spacing: 14
            Icon {
                visible: dialog.wideWindow // qmllint disable unqualified
                name: "receipt"
                size: 26
                color: Theme.primary
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                Label {
                    objectName: "saleMember"
                    Layout.fillWidth: true
                    text: row.modelData.walk_in ? qsTr("Walk-in") : row.modelData.member_name
                    font.weight: Font.DemiBold
                    font.pixelSize: 15
                    color: Theme.text
                    elide: Text.ElideRight
                    horizontalAlignment: Text.AlignLeft
                }
                Label {
                    Layout.fillWidth: true
                    text: row.modelData.date_text + " " + row.modelData.time_text
                    font.pixelSize: 13
                    color: Theme.textMuted
                    horizontalAlignment: Text.AlignLeft
                }
            }
            ColumnLayout {
                spacing: 2
                Label {
                    objectName: "saleTotal"
                    Layout.alignment: Qt.AlignRight
                    text: Format.formatAmount(dialog.currency, row.modelData.amount) // qmllint disable unqualified
                    font.weight: Font.Bold
                    font.pixelSize: 15
                    color: Theme.text
                }
                Label {
                    objectName: "saleQuantity"
                    Layout.alignment: Qt.AlignRight
                    text: row.modelData.description
                    font.pixelSize: 13
                    color: Theme.textMuted
                }
            }
        }
    }
}

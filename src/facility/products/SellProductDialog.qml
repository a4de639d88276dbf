import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Trelvo

// "Sell Product: <name>": a member found by name in the database, or a
// walk-in sale without one, the units sold and the live total. "Confirm Sale"
// checks the member and the units against the stock shown, then hands the
// sale over through `confirmed` (memberId "" for a walk-in).
Dialog {
    id: dialog
    objectName: "sellProductDialog"
    property var product: ({})
    readonly property int stock: product && product.quantity !== undefined ? product.quantity : 0
    readonly property real price: product && product.price !== undefined ? product.price : 0
    readonly property real total: NumberInput.whole(quantityField.text, 0) * price
    readonly property string currencyCode: AppStateContainer.currencyController.currencyCode
    property string memberError
    property string quantityError

    signal confirmed(string memberId, int quantity, real amount)

    function openFor(p) {
        product = p
        picker.currentValue = undefined
        picker.chosenItem = null
        walkIn.checked = false
        quantityField.text = "1"
        memberError = ""
        quantityError = ""
        memberSearch.refresh()
        open()
    }

    // In this order: empty, more than the stock shown, anything not a whole number above 0.
    function quantityCheck(text) {
        if (text.length === 0)
            return qsTr("Please enter quantity")
        const n = NumberInput.isWhole(text) ? NumberInput.whole(text, 0) : 0
        if (n > 0 && n > stock)
            return qsTr("Not enough stock")
        if (n <= 0)
            return qsTr("Invalid number")
        return ""
    }

    function confirm() {
        memberError = !walkIn.checked && picker.currentValue === undefined ? qsTr("Select Member") : ""
        quantityError = quantityCheck(quantityField.text)
        if (memberError.length > 0 || quantityError.length > 0)
            return
        const quantity = NumberInput.whole(quantityField.text, 0)
        const amount = total
        const memberId = walkIn.checked ? "" : String(picker.currentValue)
        close()
        confirmed(memberId, quantity, amount)
    }

    title: qsTr("Sell Product") + ": " + (product ? product.product_name || "" : "")
    modal: true
    anchors.centerIn: Overlay.overlay
    width: Math.min(460, (Overlay.overlay ? Overlay.overlay.width : 460) - 32)
    padding: 24
    topPadding: 8
    closePolicy: Popup.CloseOnEscape

    background: Rectangle {
        radius: Theme.radiusLarge
        color: Theme.surface
    }

    header: Label {
        objectName: "sellProductTitle"
        text: dialog.title
        padding: 24
        bottomPadding: 8
        font.pixelSize: 20
        font.weight: Font.DemiBold
        color: Theme.text
        elide: Text.ElideRight
        horizontalAlignment: Text.AlignLeft
    }

    MemberSearchSource {
        id: memberSearch
        query: picker.filterText
    }

    contentItem: ColumnLayout {
        spacing: 14

        Label {
            objectName: "sellAvailable"
            Layout.fillWidth: true
            text: qsTr("Quantity") + ": " + dialog.stock + " " + qsTr("Available")
            color: Theme.textMuted
            font.pixelSize: 14
            horizontalAlignment: Text.AlignLeft
        }

        FlatSwitch {
            id: walkIn
            objectName: "saleWalkInSwitch"
            Layout.topMargin: -6
            Layout.bottomMargin: -6
            text: qsTr("Walk-in (no member)")
            onToggled: {
                dialog.memberError = ""
                if (checked) {
                    picker.currentValue = undefined
                    picker.chosenItem = null
                }
            }
        }

        SearchableComboBox {
            id: picker
            objectName: "saleMemberPicker"
            Layout.fillWidth: true
            label: qsTr("Select Member")
            placeholderText: qsTr("Select Member")
            searchHint: qsTr("Search Members")
            emptyText: qsTr("No members found.")
            model: memberSearch.results
            answered: memberSearch.answered
            textRole: "name"
            valueRole: "id"
            maxPopupHeight: 320
            enabled: !walkIn.checked
            reserveErrorLine: true
            errorText: dialog.memberError
            onActivated: dialog.memberError = ""
        }

        LabeledField {
            id: quantityField
            objectName: "saleQuantityField"
            Layout.fillWidth: true
            label: qsTr("Quantity")
            iconName: "numbers"
            inputMethodHints: Qt.ImhDigitsOnly
            errorText: dialog.quantityError
        }

        // A message about the old text goes once the text changes.
        Connections {
            target: quantityField.field
            function onTextChanged() { dialog.quantityError = "" }
        }

        Label {
            objectName: "saleTotal"
            Layout.fillWidth: true
            text: qsTr("Total Price") + ": " + Format.formatAmount(dialog.currencyCode, dialog.total)
            font.pixelSize: 17
            font.bold: true
            color: Theme.text
            horizontalAlignment: Text.AlignLeft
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
                objectName: "sellCancel"
                text: qsTr("Cancel")
                flat: true
                font.capitalization: Font.MixedCase
                font.weight: Font.DemiBold
                Material.foreground: Theme.primaryDark
                onClicked: dialog.close()
            }
            PrimaryButton {
                objectName: "confirmSaleButton"
                text: qsTr("Confirm Sale")
                onClicked: dialog.confirm()
            }
        }
    }
}

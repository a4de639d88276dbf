import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Trelvo

// Adding (no product) or editing a product: photo, name, quantity, price.
// "Save" checks the fields, hands the product to ProductListState without
// waiting for the write (the list shows how it went) and closes.
Dialog {
    id: dialog
    objectName: "productFormDialog"
    property var product: null
    readonly property bool editing: !!product && !!product.id
    property string photoPath: ""
    property string nameError
    property string quantityError
    property string priceError

    function openFor(productMap) {
        product = productMap || null
        const p = editing ? product : null
        nameField.text = p ? p.product_name : ""
        quantityField.text = p ? String(p.quantity) : ""
        priceField.text = p ? p.price_text : ""
        photoPath = p ? p.photo_path : ""
        nameError = ""
        quantityError = ""
        priceError = ""
        open()
    }

    function validate() {
        nameError = nameField.text.length === 0 ? qsTr("Please enter name") : ""
        quantityError = quantityField.text.length === 0 ? qsTr("Please enter quantity")
                      : !NumberInput.isWhole(quantityField.text) ? qsTr("Invalid number") : ""
        priceError = priceField.text.length === 0 ? qsTr("Please enter price")
                   : !NumberInput.isDecimal(priceField.text) ? qsTr("Invalid number") : ""
        return nameError.length === 0 && quantityError.length === 0 && priceError.length === 0
    }

    function save() {
        if (!validate())
            return
        ProductListState.saveProduct({
            name: nameField.text,
            quantity: quantityField.text,
            price: priceField.text,
            photo_path: photoPath
        }, editing ? product.id : "")
        close()
    }

    title: editing ? qsTr("Edit Product") : qsTr("Add Product")
    modal: true
    anchors.centerIn: Overlay.overlay
    width: Math.min(460, (Overlay.overlay ? Overlay.overlay.width : 460) - 32)
    height: Math.min(implicitHeight, (Overlay.overlay ? Overlay.overlay.height : 800) - 32)
    padding: 0
    closePolicy: Popup.CloseOnEscape

    background: Rectangle {
        radius: Theme.radiusLarge
        color: Theme.surface
    }

    header: Label {
        objectName: "productFormTitle"
        text: dialog.title
        padding: 24
        bottomPadding: 8
        font.pixelSize: 20
        font.weight: Font.DemiBold
        color: Theme.text
        elide: Text.ElideRight
        horizontalAlignment: Text.AlignLeft
    }

    contentItem: Flickable {
        id: scroller
        clip: true
        implicitHeight: column.implicitHeight + 24
        contentWidth: width
        contentHeight: column.implicitHeight + 24
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: column
            x: 24
            y: 8
            width: scroller.width - 48
            spacing: 14

            Item {
                Layout.alignment: Qt.AlignHCenter
                implicitWidth: 120
                implicitHeight: 120
                PhotoImage {
                    objectName: "productFormPhoto"
                    anchors.fill: parent
                    radius: Theme.radius
                    path: dialog.photoPath
                    placeholderIcon: "add_photo_alternate"
                }
                AbstractButton {
                    id: cameraButton
                    objectName: "photoButton"
                    anchors.right: parent.right
                    anchors.bottom: parent.bottom
                    anchors.margins: -6
                    width: 38
                    height: 38
                    Accessible.name: qsTr("Take Photo")
                    background: Rectangle {
                        radius: width / 2
                        color: cameraButton.down ? Theme.primaryDark : Theme.primary
                        border.width: 3
                        border.color: Theme.surface
                    }
                    contentItem: Icon { name: "photo_camera"; size: 18; color: "white" }
                    onClicked: photoMenu.popup(cameraButton, 0, cameraButton.height)
                }
                AbstractButton {
                    id: removeButton
                    objectName: "removePhotoButton"
                    visible: dialog.photoPath.length > 0
                    anchors.right: parent.right
                    anchors.top: parent.top
                    anchors.margins: -6
                    width: 30
                    height: 30
                    Accessible.name: qsTr("Remove")
                    background: Rectangle {
                        radius: width / 2
                        color: Theme.error
                        border.width: 2
                        border.color: Theme.surface
                    }
                    contentItem: Icon { name: "close"; size: 16; color: "white" }
                    // Only the form lets go of it; the file stays on disk.
                    onClicked: dialog.photoPath = ""
                }
                PhotoSourceMenu {
                    id: photoMenu
                    formKind: "product"
                    onPhotoPicked: (path) => dialog.photoPath = path
                }
            }

            LabeledField {
                id: nameField
                objectName: "productNameField"
                Layout.fillWidth: true
                label: qsTr("Name")
                iconName: "inventory_2"
                errorText: dialog.nameError
            }
            LabeledField {
                id: quantityField
                objectName: "productQuantityField"
                Layout.fillWidth: true
                label: qsTr("Quantity")
                iconName: "numbers"
                inputMethodHints: Qt.ImhDigitsOnly
                errorText: dialog.quantityError
            }
            LabeledField {
                id: priceField
                objectName: "productPriceField"
                Layout.fillWidth: true
                label: qsTr("Price")
                iconName: "payments"
                inputMethodHints: Qt.ImhFormattedNumbersOnly
                errorText: dialog.priceError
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
                objectName: "productFormCancel"
                text: qsTr("Cancel")
                flat: true
                font.capitalization: Font.MixedCase
                font.weight: Font.DemiBold
                Material.foreground: Theme.primaryDark
                onClicked: dialog.close()
            }
            PrimaryButton {
                objectName: "saveProductButton"
                text: qsTr("Save")
                onClicked: dialog.save()
            }
        }
    }
}

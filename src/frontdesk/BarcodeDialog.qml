import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Dialogs
import QtQuick.Layouts
import Trelvo

// A member's card: its QR code, name and UUID, saved as a PNG or shared.
// Open it with `member` set to a map holding at least name and uuid (or id).
Dialog {
    id: dialog
    objectName: "barcodeDialog"
    property var member: ({})

    modal: true
    anchors.centerIn: Overlay.overlay
    width: Math.min(400 + leftPadding + rightPadding, (Overlay.overlay ? Overlay.overlay.width : 480) - 24)
    padding: 12
    topPadding: 4
    title: qsTr("%1 - Member Barcode").arg(barcode.name)

    background: Rectangle {
        radius: Theme.radiusLarge
        color: Theme.surface
    }

    header: Label {
        objectName: "barcodeTitle"
        text: dialog.title
        padding: 24
        bottomPadding: 8
        font.pixelSize: 20
        font.weight: Font.DemiBold
        color: Theme.text
        wrapMode: Text.Wrap
    }

    BarcodeCard {
        id: barcode
        member: dialog.member
    }

    // Messages only while the dialog is still shown (not once it is closing).
    function tell(kind, text) {
        if (!dialog.opened)
            return
        if (kind === "success")
            Messages.success(text)
        else if (kind === "error")
            Messages.error(text)
        else
            Messages.info(text)
    }

    function download() {
        if (!FileDialogSupport.canOpen()) {
            dialog.tell("error", qsTr("Error saving barcode: %1").arg(qsTr("No file dialog can be opened on this PC")))
            return
        }
        saveDialog.selectedFile = barcode.suggestedDownloadFile(saveDialog.currentFolder)
        saveDialog.open()
    }

    function share() {
        barcode.share(qsTr("%1 - Member Barcode").arg(barcode.name)).then(function(result) {
            if (!result.ok)
                dialog.tell("info", qsTr("Error: %1").arg(result.error))
        })
    }

    // The card at its own size; scaled down only in a window too narrow for it.
    contentItem: Flickable {
        id: flick
        implicitWidth: 400
        implicitHeight: Math.min(card.height, 520)
        contentWidth: width
        contentHeight: card.height
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ImageView {
            id: card
            objectName: "cardImage"
            width: Math.min(400, flick.width)
            // Qt 6.4's qmllint does not know QImage; the engine passes it as is.
            height: barcode.image.height * width / 400 // qmllint disable type
            x: (flick.width - width) / 2
            // Qt 6.4's qmllint does not know QImage; the engine passes it as is.
            image: barcode.image // qmllint disable type
        }
    }

    footer: Item {
        implicitHeight: buttons.implicitHeight + 24
        RowLayout {
            id: buttons
            anchors.right: parent.right
            anchors.rightMargin: 16
            anchors.verticalCenter: parent.verticalCenter
            spacing: 4
            Button {
                objectName: "shareButton"
                text: qsTr("Share")
                flat: true
                font.capitalization: Font.MixedCase
                font.weight: Font.DemiBold
                Material.foreground: Theme.primaryDark
                onClicked: dialog.share()
            }
            Button {
                objectName: "downloadButton"
                text: qsTr("Download")
                flat: true
                font.capitalization: Font.MixedCase
                font.weight: Font.DemiBold
                Material.foreground: Theme.primaryDark
                onClicked: dialog.download()
            }
            PrimaryButton {
                objectName: "closeButton"
                text: qsTr("Close")
                onClicked: dialog.close()
            }
        }
    }

    FileDialog {
        id: saveDialog
        objectName: "saveDialog"
        fileMode: FileDialog.SaveFile
        // Qt's own dialog keeps "Open" on its button in this mode.
        acceptLabel: qsTr("Save")
        defaultSuffix: "png"
        nameFilters: [qsTr("PNG Images") + " (*.png)"]
        currentFolder: barcode.documentsFolder
        onAccepted: {
            barcode.download(selectedFile).then(function(result) {
                if (result.ok)
                    dialog.tell("success", qsTr("Barcode saved to: %1").arg(result.path))
                else
                    dialog.tell("error", qsTr("Error saving barcode: %1").arg(result.error))
            })
        }
    }
}

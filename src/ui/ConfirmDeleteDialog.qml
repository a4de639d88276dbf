import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts

// Asks before every delete. `ask(title, message, callback)` calls back with
// true for "Delete" and false for "Cancel" or any other way of closing.
Dialog {
    id: dialog
    property string message
    property var callback: null
    property bool answered: false

    function ask(titleText, messageText, onAnswer) {
        title = titleText
        message = messageText
        callback = onAnswer
        answered = false
        open()
    }

    function finish(result) {
        if (answered)
            return
        answered = true
        const cb = callback
        callback = null
        close()
        if (cb)
            cb(result)
    }

    // The usual message: "Are you sure you want to delete <name>? …".
    function defaultMessage(name) {
        return qsTr("Are you sure you want to delete %1? This action cannot be undone.").arg(name)
    }

    modal: true
    anchors.centerIn: Overlay.overlay
    width: Math.min(440, (Overlay.overlay ? Overlay.overlay.width : 440) - 48)
    padding: 24
    topPadding: 8
    onClosed: finish(false)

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
        wrapMode: Text.Wrap
    }

    contentItem: Label {
        text: dialog.message
        wrapMode: Text.Wrap
        color: Theme.textMuted
        font.pixelSize: 15
        lineHeight: 1.2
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
                objectName: "confirmCancel"
                text: qsTr("Cancel")
                flat: true
                font.capitalization: Font.MixedCase
                font.weight: Font.DemiBold
                Material.foreground: Theme.primaryDark
                onClicked: dialog.finish(false)
            }
            PrimaryButton {
                objectName: "confirmDelete"
                text: qsTr("Delete")
                iconName: "delete"
                fillColor: Theme.error
                onClicked: dialog.finish(true)
            }
        }
    }
}

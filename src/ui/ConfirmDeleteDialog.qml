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
    onClosed: finish(false)

    contentItem: Label {
        text: dialog.message
        wrapMode: Text.Wrap
        color: Theme.textMuted
        font.pixelSize: 15
    }

    footer: DialogButtonBox {
        alignment: Qt.AlignRight
        Button {
            objectName: "confirmCancel"
            text: qsTr("Cancel")
            flat: true
            onClicked: dialog.finish(false)
        }
        Button {
            objectName: "confirmDelete"
            text: qsTr("Delete")
            highlighted: true
            Material.accent: Theme.error
            Material.background: Theme.error
            Material.foreground: "white"
            onClicked: dialog.finish(true)
        }
    }
}

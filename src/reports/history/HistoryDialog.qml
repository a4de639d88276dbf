import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Trelvo

// The frame of the read-only history dialogs: a title, a list area of a
// given size that shows a progress indicator while reading, "Error: …" when
// the read failed or the dialog's empty text, and one "Close" button.
Dialog {
    id: dialog
    property real listWidth: 600
    property real listHeight: 400
    property string emptyText
    property string emptyIcon: "history"
    property Component rowDelegate
    property bool busy: false
    property string errorMessage: ""
    property var rows: []
    property int request: 0
    readonly property real windowWidth: Overlay.overlay ? Overlay.overlay.width : 1200
    readonly property real windowHeight: Overlay.overlay ? Overlay.overlay.height : 800

    // Whose history it is; the dialogs build their title from it.
    property string subject

    // Opens the dialog and shows the answer of `task` ({success, rows, error})
    // unless a later opening took over meanwhile.
    function load(subjectName, task) {
        const token = ++request
        subject = subjectName
        busy = true
        errorMessage = ""
        rows = []
        open()
        task.then(function(result) {
            if (!dialog || token !== dialog.request)
                return
            dialog.busy = false
            if (result && result.success)
                dialog.rows = result.rows
            else
                dialog.errorMessage = result ? String(result.error) : ""
        })
    }

    modal: true
    anchors.centerIn: Overlay.overlay
    // Sized by its list area, never by the title's length.
    width: listWidth + leftPadding + rightPadding
    padding: 8
    topPadding: 0
    bottomPadding: 0

    background: Rectangle {
        radius: Theme.radiusLarge
        color: Theme.surface
    }

    header: Label {
        objectName: "historyTitle"
        text: dialog.title
        padding: 24
        bottomPadding: 12
        font.pixelSize: 20
        font.weight: Font.DemiBold
        color: Theme.text
        elide: Text.ElideRight
        horizontalAlignment: Text.AlignLeft
    }

    contentItem: Item {
        implicitWidth: dialog.listWidth
        implicitHeight: dialog.listHeight

        BusyIndicator {
            anchors.centerIn: parent
            running: dialog.busy
            visible: running
        }
        Label {
            objectName: "historyError"
            anchors.centerIn: parent
            width: parent.width - 32
            visible: !dialog.busy && dialog.errorMessage.length > 0
            text: qsTr("Error: %1").arg(dialog.errorMessage)
            color: Theme.error
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
        }
        EmptyState {
            objectName: "historyEmpty"
            anchors.centerIn: parent
            visible: !dialog.busy && dialog.errorMessage.length === 0 && dialog.rows.length === 0
            text: dialog.emptyText
            iconName: dialog.emptyIcon
        }
        ListView {
            id: list
            objectName: "historyList"
            anchors.fill: parent
            visible: !dialog.busy && dialog.rows.length > 0
            clip: true
            model: dialog.rows
            delegate: dialog.rowDelegate
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {}
        }
    }

    footer: Item {
        implicitHeight: 64
        Button {
            objectName: "historyClose"
            anchors.right: parent.right
            anchors.rightMargin: 16
            anchors.verticalCenter: parent.verticalCenter
            text: qsTr("Close")
            flat: true
            font.capitalization: Font.MixedCase
            font.weight: Font.DemiBold
            Material.foreground: Theme.primaryDark
            onClicked: dialog.close()
        }
    }
}

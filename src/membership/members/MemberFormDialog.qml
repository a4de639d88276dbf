import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Trelvo

// The member form as a 600 x 700 dialog, titled "Add Member" or "Edit
// Member", with a close button that leaves without saving.
Dialog {
    id: dialog
    objectName: "memberFormDialog"

    // Opens the form for `member` (null: a new member).
    function openFor(member) {
        form.reset(member)
        open()
    }

    readonly property var host: Overlay.overlay
    modal: true
    anchors.centerIn: Overlay.overlay
    width: Math.min(600, host ? host.width - 16 : 600)
    height: Math.min(700, host ? host.height - 16 : 700)
    padding: 0
    closePolicy: Popup.CloseOnEscape

    background: Rectangle {
        radius: Theme.radiusLarge
        color: Theme.surface
    }

    header: Item {
        implicitHeight: 64
        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 24
            anchors.rightMargin: 12
            Label {
                objectName: "memberFormTitle"
                Layout.fillWidth: true
                text: form.editing ? qsTr("Edit Member") : qsTr("Add Member")
                font.pixelSize: 20
                font.weight: Font.DemiBold
                color: Theme.text
                elide: Text.ElideRight
                horizontalAlignment: Text.AlignLeft
            }
            IconButton {
                objectName: "memberFormClose"
                iconName: "close"
                onClicked: dialog.close()
            }
        }
        Rectangle {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: 1
            color: Theme.outline
        }
    }

    contentItem: MemberForm {
        id: form
        visible: dialog.visible
        onFinished: dialog.close()
    }
}

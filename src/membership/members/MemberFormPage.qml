import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Trelvo

// The member form as the page of "/members/add": always adding, titled
// "Add Member", with the ordinary back control and no close button.
Page {
    id: page
    objectName: "memberFormPage"

    background: Rectangle { color: Theme.background }

    header: ToolBar {
        background: Rectangle {
            color: Theme.surface
            Rectangle {
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                height: 1
                color: Theme.outline
            }
        }
        RowLayout {
            anchors.fill: parent
            spacing: 8
            IconButton {
                objectName: "backButton"
                iconName: page.LayoutMirroring.enabled ? "arrow_forward" : "arrow_back"
                onClicked: RouterHolder.router.back()
            }
            Label {
                Layout.fillWidth: true
                text: qsTr("Add Member")
                font.pixelSize: 20
                font.weight: Font.DemiBold
                color: Theme.text
                horizontalAlignment: Text.AlignLeft
            }
        }
    }

    Rectangle {
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.topMargin: 16
        anchors.bottomMargin: 16
        width: Math.min(600, parent.width - 32)
        radius: Theme.radiusLarge
        color: Theme.surface

        MemberForm {
            id: form
            anchors.fill: parent
            onFinished: RouterHolder.router.back()
            Component.onCompleted: reset(null)
        }
    }
}

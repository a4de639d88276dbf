import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Trelvo

// The page at /plans/add: the plan form in add mode under a top bar with the
// title "Add Plan" and a back control.
Page {
    id: page
    objectName: "planFormPage"

    background: Rectangle { color: Theme.background }

    header: ToolBar {
        Material.background: Theme.surface
        Material.elevation: 0
        height: 56
        Rectangle {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: 1
            color: Theme.outline
        }
        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 4
            anchors.rightMargin: 8
            spacing: 4
            IconButton {
                objectName: "backButton"
                iconName: page.LayoutMirroring.enabled ? "arrow_forward" : "arrow_back"
                onClicked: RouterHolder.router.back()
            }
            Label {
                Layout.fillWidth: true
                text: qsTr("Add Plan")
                font.pixelSize: 20
                font.weight: Font.DemiBold
                color: Theme.text
                elide: Text.ElideRight
                horizontalAlignment: Text.AlignLeft
            }
        }
    }

    Flickable {
        id: scroller
        anchors.fill: parent
        clip: true
        contentWidth: width
        contentHeight: sheet.height + 32
        boundsBehavior: Flickable.StopAtBounds
        // Shown while the form runs past the bottom, so the Save button is found.
        ScrollBar.vertical: ScrollBar { policy: scroller.contentHeight > scroller.height ? ScrollBar.AlwaysOn : ScrollBar.AsNeeded }
        // The form on a white sheet, as on the "/members/add" page.
        Rectangle {
            id: sheet
            width: Math.min(600, scroller.width - 32)
            height: form.implicitHeight + 48
            x: (scroller.width - width) / 2
            y: 16
            radius: Theme.radiusLarge
            color: Theme.surface
            PlanForm {
                id: form
                x: 24
                y: 24
                width: sheet.width - 48
                onFinished: RouterHolder.router.back()
            }
        }
    }
}

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Trelvo

// The plan form as a 500 x 600 dialog: "Add Plan" without a plan, "Edit Plan"
// with one; the close button leaves without saving.
Dialog {
    id: dialog
    objectName: "planFormDialog"
    property var plan: null

    function openFor(planMap) {
        plan = planMap || null
        form.fill() // also when the same plan is opened again
        open()
        scroller.contentY = 0
    }

    modal: true
    anchors.centerIn: Overlay.overlay
    width: Math.min(500, Overlay.overlay ? Overlay.overlay.width - 24 : 500)
    height: Math.min(600, Overlay.overlay ? Overlay.overlay.height - 24 : 600)
    padding: 0
    closePolicy: Popup.CloseOnEscape

    background: Rectangle {
        radius: Theme.radiusLarge
        color: Theme.surface
    }

    header: RowLayout {
        spacing: 8
        Label {
            objectName: "planFormTitle"
            Layout.fillWidth: true
            Layout.leftMargin: 24
            Layout.topMargin: 12
            text: form.editing ? qsTr("Edit Plan") : qsTr("Add Plan")
            font.pixelSize: 20
            font.weight: Font.DemiBold
            color: Theme.text
            elide: Text.ElideRight
            horizontalAlignment: Text.AlignLeft
        }
        IconButton {
            objectName: "planFormClose"
            Layout.rightMargin: 8
            Layout.topMargin: 12
            iconName: "close"
            tooltip: qsTr("Close")
            onClicked: dialog.close()
        }
    }

    contentItem: Flickable {
        id: scroller
        clip: true
        contentWidth: width
        contentHeight: form.implicitHeight + 32
        boundsBehavior: Flickable.StopAtBounds
        // Shown while the form runs past the bottom, so the Save button is found.
        ScrollBar.vertical: ScrollBar { policy: scroller.contentHeight > scroller.height ? ScrollBar.AlwaysOn : ScrollBar.AsNeeded }
        PlanForm {
            id: form
            plan: dialog.plan
            x: 24
            y: 16
            width: scroller.width - 48
            onFinished: dialog.close()
        }
    }
}

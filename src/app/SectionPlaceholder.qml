import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Trelvo

// Stands for a section whose screen is not part of this build yet: its
// localized title on the themed background.
Rectangle {
    id: root
    property string pageName
    property string title: titleFor(pageName)
    property string iconName: "construction"
    property bool showBack: false

    function titleFor(name) {
        switch (name) {
        case "CheckInScreen": return qsTr("Check-in")
        case "MembersScreen": case "MemberFormPage": return qsTr("Members")
        case "SubscriptionsScreen": return qsTr("Member Subscriptions")
        case "PlansScreen": case "PlanFormPage": return qsTr("Plans")
        default: return name
        }
    }

    color: Theme.background

    IconButton {
        visible: root.showBack
        objectName: "backButton"
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.margins: 8
        iconName: root.LayoutMirroring.enabled ? "arrow_forward" : "arrow_back"
        onClicked: RouterHolder.router.back()
    }

    ColumnLayout {
        anchors.centerIn: parent
        spacing: 12
        Rectangle {
            Layout.alignment: Qt.AlignHCenter
            width: 88
            height: 88
            radius: 44
            color: Theme.primaryContainer
            Icon {
                anchors.centerIn: parent
                name: root.iconName
                size: 44
                color: Theme.primaryDark
            }
        }
        Label {
            Layout.alignment: Qt.AlignHCenter
            text: root.title
            font.pixelSize: 26
            font.weight: Font.DemiBold
            color: Theme.text
        }
    }
}

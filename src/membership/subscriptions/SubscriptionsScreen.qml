pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Trelvo

// The subscriptions section: three tabs (All, Expiring Soon, Expired), each
// over its own list state, and the button that assigns a plan to a member.
Item {
    id: screen
    objectName: "subscriptionsScreen"
    anchors.fill: parent

    readonly property real windowWidth: ApplicationWindow.window ? ApplicationWindow.window.width : width
    readonly property bool wide: windowWidth >= Theme.wideBreakpoint
    property alias currentTab: tabs.currentIndex

    // Messages only while the screen is still shown.
    function tell(ok, text) {
        if (!screen.visible)
            return
        if (ok)
            Messages.success(text)
        else
            Messages.error(text)
    }

    function viewMember(subscription) {
        if (!subscription.member_id)
            return
        MemberListState.findById(subscription.member_id).then(function(member) {
            if (!member || !screen.visible)
                return
            memberForm.dialog().openFor(member)
        })
    }

    function renew(subscription) {
        SubscriptionActions.renew(subscription.id).then(function(result) {
            screen.tell(result.success, result.success ? qsTr("Membership renewed successfully")
                                                       : qsTr("Error: %1").arg(result.error))
        })
    }

    function setStatus(subscription, status) {
        const done = status === "active" ? qsTr("Membership activated successfully")
                   : status === "frozen" ? qsTr("Membership frozen successfully")
                   : qsTr("Membership canceled successfully")
        SubscriptionActions.setStatus(subscription.id, status).then(function(result) {
            screen.tell(result.success, result.success ? done : qsTr("Error: %1").arg(result.error))
        })
    }

    function remove(subscription) {
        confirm.dialog().ask(qsTr("Delete Subscription"),
                    qsTr("Are you sure you want to delete this subscription? This action cannot be undone."),
                    function(ok) {
            if (!ok)
                return
            SubscriptionActions.deleteSubscription(subscription.id).then(function(result) {
                if (result.success) {
                    screen.tell(true, qsTr("Membership deleted successfully"))
                    return
                }
                const text = String(result.error)
                screen.tell(false, text.indexOf("Cannot delete active membership") >= 0
                                   ? qsTr("Cannot delete active membership") : text.replace("Exception: ", ""))
            })
        })
    }

    Component.onCompleted: {
        allTab.start()
        // The other tabs read their lists when first shown.
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        TabBar {
            id: tabs
            objectName: "subscriptionTabs"
            Layout.fillWidth: true
            Material.accent: Theme.primary
            background: Rectangle { color: Theme.surface }
            onCurrentIndexChanged: {
                const tab = [allTab, soonTab, expiredTab][currentIndex]
                if (tab)
                    tab.start()
            }
            Repeater {
                // A fixed count, so a change of language only renames the tabs.
                model: 3
                TabButton {
                    required property int index
                    objectName: ["allTabButton", "expiringSoonTabButton", "expiredTabButton"][index]
                    text: [qsTr("All"), qsTr("Expiring Soon"), qsTr("Expired")][index]
                    font.capitalization: Font.MixedCase
                    font.weight: tabs.currentIndex === index ? Font.DemiBold : Font.Normal
                    Material.foreground: tabs.currentIndex === index ? Theme.primary : Theme.textMuted
                }
            }
        }

        StackLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            currentIndex: tabs.currentIndex
            SubscriptionTab {
                id: allTab
                objectName: "allTab"
                listState: SubscriptionLists.all
                wide: screen.wide
                onViewMemberRequested: (s) => screen.viewMember(s)
                onRenewRequested: (s) => screen.renew(s)
                onStatusRequested: (s, status) => screen.setStatus(s, status)
                onDeleteRequested: (s) => screen.remove(s)
            }
            SubscriptionTab {
                id: soonTab
                objectName: "expiringSoonTab"
                listState: SubscriptionLists.expiringSoon
                wide: screen.wide
                onViewMemberRequested: (s) => screen.viewMember(s)
                onRenewRequested: (s) => screen.renew(s)
                onStatusRequested: (s, status) => screen.setStatus(s, status)
                onDeleteRequested: (s) => screen.remove(s)
            }
            SubscriptionTab {
                id: expiredTab
                objectName: "expiredTab"
                listState: SubscriptionLists.expired
                wide: screen.wide
                onViewMemberRequested: (s) => screen.viewMember(s)
                onRenewRequested: (s) => screen.renew(s)
                onStatusRequested: (s, status) => screen.setStatus(s, status)
                onDeleteRequested: (s) => screen.remove(s)
            }
        }
    }

    AddButton {
        objectName: "assignPlanButton"
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 24
        showLabel: screen.wide
        text: qsTr("Assign Plan to Member")
        onClicked: assignDialog.dialog().openFresh()
    }

    // Built when first opened, not with the screen on every visit.
    DialogLoader { id: assignDialog; file: Qt.resolvedUrl("AssignPlanDialog.qml"); initial: ({ parent: screen }) }
    DialogLoader { id: confirm; file: Qt.resolvedUrl("../../ui/ConfirmDeleteDialog.qml"); initial: ({ parent: screen, objectName: "confirmDialog" }) }
    // The members section's form, in edit mode as a 600 x 700 dialog.
    DialogLoader { id: memberForm; file: Qt.resolvedUrl("../members/MemberFormDialog.qml"); initial: ({ parent: screen }) }
}

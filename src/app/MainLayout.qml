pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Trelvo

// The signed-in home: brand, Check-in and Logout on top, the ten section
// tabs below them, and the selected section filling the rest.
Page {
    id: layout
    objectName: "mainLayout"
    property alias currentIndex: tabs.currentIndex

    // One entry per tab, in tab order. `file` is the section's screen; a
    // section without one shows its title. A change of language makes this
    // list anew; the tabs and sections are built from its length, which
    // stays, so they only take the new titles (rebuilding the tabs while the
    // bar stayed right-to-left, Persian to Pashto, left them out of sight).
    readonly property var sections: [
        { title: qsTr("Dashboard"), icon: "dashboard", file: "../reports/dashboard/DashboardScreen.qml" },
        { title: qsTr("Members"), icon: "people", file: "../membership/members/MembersScreen.qml" },
        { title: qsTr("Member Subscriptions"), icon: "card_membership", file: "../membership/subscriptions/SubscriptionsScreen.qml", key: "subscriptions" },
        { title: qsTr("Attendance"), icon: "event_available", file: "../reports/attendance/AttendanceScreen.qml" },
        { title: qsTr("Plans"), icon: "list_alt", file: "../membership/plans/PlansScreen.qml" },
        { title: qsTr("Lockers"), icon: "lock", file: "../membership/lockers/LockersScreen.qml" },
        { title: qsTr("Equipment"), icon: "fitness_center", file: "../facility/equipment/EquipmentScreen.qml" },
        { title: qsTr("Inventory"), icon: "shopping_cart", file: "../facility/products/ProductsScreen.qml" },
        { title: qsTr("Staff"), icon: "supervisor_account", file: "../facility/staff/StaffScreen.qml" },
        { title: qsTr("Settings"), icon: "settings", file: "../settings/SettingsScreen.qml" }
    ]

    background: Rectangle { color: Theme.background }

    // Members is the section a front desk opens most: its first page and
    // count are read while the dashboard shows, so the first click does not
    // wait for a cold count of the whole table. The attendance log's count
    // of every check-in is read ahead too (its rows are read on the visit).
    Timer {
        interval: 500
        running: true
        onTriggered: {
            MemberListState.ensureLoaded()
            AttendanceLogState.readCountAhead()
        }
    }

    header: Rectangle {
        implicitHeight: topRow.height + tabs.height
        color: Theme.surface

        Rectangle {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: 1
            color: Theme.outline
        }

        RowLayout {
            id: topRow
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.leftMargin: 16
            anchors.rightMargin: 8
            height: 64
            spacing: 8

            Row {
                Layout.preferredWidth: 150
                spacing: 10
                Image {
                    source: "../assets/images/logo.png"
                    width: 36
                    height: 36
                    sourceSize.width: 72
                    sourceSize.height: 72
                    anchors.verticalCenter: parent.verticalCenter
                }
                Label {
                    text: "Trelvo"
                    color: Theme.primary
                    font.pixelSize: 16
                    font.bold: true
                    anchors.verticalCenter: parent.verticalCenter
                }
            }

            Item { Layout.fillWidth: true }

            SyncStatusBadge {
                compact: layout.width < 600
                onClicked: tabs.currentIndex = layout.sections.length - 1
            }

            PrimaryButton {
                id: checkInButton
                objectName: "checkInButton"
                iconName: "qr_code_scanner"
                text: qsTr("Check-in")
                cornerRadius: height / 2
                onClicked: RouterHolder.router.go("/checkin")
            }

            IconButton {
                objectName: "logoutButton"
                iconName: "logout"
                tooltip: qsTr("Logout")
                onClicked: logoutConfirm.open()
            }
        }

        // The tabs, and over an end with tabs hidden past it (a narrow
        // window) an arrow that scrolls them in.
        Item {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: topRow.bottom
            height: tabs.height

            TabBar {
                id: tabs
                objectName: "sectionTabs"
                anchors.left: parent.left
                anchors.right: parent.right
                Material.accent: Theme.primary
                background: Item {}
                Repeater {
                    model: layout.sections.length
                    TabButton {
                        id: tabButton
                        required property int index
                        readonly property var section: layout.sections[index]
                        objectName: "sectionTab_" + index
                        width: implicitWidth
                        padding: 12
                        contentItem: Row {
                            spacing: 8
                            Icon {
                                name: tabButton.section.icon
                                size: 20
                                color: tabs.currentIndex === tabButton.index ? Theme.primary : Theme.textMuted
                                anchors.verticalCenter: parent.verticalCenter
                            }
                            Label {
                                text: tabButton.section.title
                                color: tabs.currentIndex === tabButton.index ? Theme.primary : Theme.textMuted
                                font.weight: tabs.currentIndex === tabButton.index ? Font.DemiBold : Font.Normal
                                anchors.verticalCenter: parent.verticalCenter
                            }
                        }
                    }
                }
            }

            TabScrollArrow {
                objectName: "tabScrollStart"
                anchors.left: parent.left
                towardsEnd: false
            }
            TabScrollArrow {
                objectName: "tabScrollEnd"
                anchors.right: parent.right
                towardsEnd: true
            }
        }
    }

    // An arrow at one end of the tab bar (the start or the end of the tabs,
    // so mirrored in right-to-left), fading the tabs under it, while tabs lie
    // hidden past that end; a click scrolls them in.
    component TabScrollArrow: Item {
        id: arrow
        property bool towardsEnd
        readonly property Flickable view: tabs.contentItem as Flickable
        // Where it sits on screen: scrolling and the fade go by the screen's sides.
        readonly property bool onLeft: towardsEnd === LayoutMirroring.enabled
        readonly property bool tabsHidden: view !== null && view.contentWidth > view.width + 1
                                           && (onLeft ? !view.atXBeginning : !view.atXEnd)
        width: 64
        height: tabs.height
        visible: tabsHidden

        function scroll() {
            const step = Math.max(96, view.width * 0.6)
            const last = view.originX + view.contentWidth - view.width
            view.contentX = Math.max(view.originX, Math.min(last, view.contentX + (onLeft ? -step : step)))
        }

        Rectangle {
            anchors.fill: parent
            gradient: Gradient {
                orientation: Gradient.Horizontal
                GradientStop { position: 0; color: arrow.onLeft ? Theme.surface : Qt.rgba(Theme.surface.r, Theme.surface.g, Theme.surface.b, 0) }
                GradientStop { position: arrow.onLeft ? 0.6 : 0.4; color: Theme.surface }
                GradientStop { position: 1; color: arrow.onLeft ? Qt.rgba(Theme.surface.r, Theme.surface.g, Theme.surface.b, 0) : Theme.surface }
            }
        }
        IconButton {
            objectName: arrow.objectName + "Button"
            anchors.verticalCenter: parent.verticalCenter
            anchors.left: arrow.towardsEnd ? undefined : parent.left
            anchors.right: arrow.towardsEnd ? parent.right : undefined
            iconName: arrow.onLeft ? "chevron_left" : "chevron_right"
            iconColor: Theme.primary
            tooltip: arrow.towardsEnd ? qsTr("More tabs") : qsTr("Previous tabs")
            onClicked: arrow.scroll()
        }
    }

    LogoutConfirmDialog {
        id: logoutConfirm
        onConfirmed: AppStateContainer.authState.logoutFromQml()
    }

    // Shows the section with this key, on the given tab of its own when it has tabs.
    function showSection(key, tab) {
        for (let i = 0; i < sections.length; ++i) {
            if (sections[i].key !== key)
                continue
            tabs.currentIndex = i
            const loader = sectionLoaders.itemAt(i)
            if (loader && loader.item && loader.item.currentTab !== undefined && tab >= 0)
                loader.item.currentTab = tab
            return
        }
    }

    StackLayout {
        objectName: "sectionStack"
        anchors.fill: parent
        currentIndex: tabs.currentIndex
        Repeater {
            id: sectionLoaders
            model: layout.sections.length
            Loader {
                id: sectionLoader
                required property int index
                // Only the shown section is built: leaving one frees its items.
                // Its lists, searches and pages live in their C++ states, so
                // coming back shows the same rows without a new read.
                active: tabs.currentIndex === index
                function showPlaceholder() {
                    setSource(Qt.resolvedUrl("SectionPlaceholder.qml"),
                              { title: Qt.binding(() => layout.sections[index].title),
                                iconName: layout.sections[index].icon })
                }
                // A section whose screen is not in this build shows its title.
                onStatusChanged: if (status === Loader.Error) showPlaceholder()
                Connections {
                    target: sectionLoader.item
                    ignoreUnknownSignals: true
                    function onSectionRequested(key, tab) { layout.showSection(key, tab) }
                }
                Component.onCompleted: {
                    const file = layout.sections[index].file
                    if (file)
                        setSource(Qt.resolvedUrl(file))
                    else
                        showPlaceholder()
                }
            }
        }
    }
}

pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Trelvo

// The root window: title, theme, locale and direction, and the pages of the
// current route stacked bottom to top.
ApplicationWindow {
    id: window
    width: 1200
    height: 800
    minimumWidth: 360
    minimumHeight: 480
    visible: true
    title: "Trelvo"
    color: Theme.background

    Material.theme: Material.Light
    Material.primary: Theme.primary
    Material.accent: Theme.primary
    Material.background: Theme.background
    Material.foreground: Theme.text
    font.family: Theme.fontFamily

    // Mirrors the whole window, popups included, for right-to-left languages.
    LayoutMirroring.enabled: LocaleSwitcher.rightToLeft
    LayoutMirroring.childrenInherit: true

    readonly property AppRouter router: RouterHolder.router

    // Page name -> QML file; pages of features not built yet are absent and
    // show SectionPlaceholder with their title.
    readonly property var pageFiles: ({
        "LoginScreen": "../auth/LoginScreen.qml",
        "MainLayout": "MainLayout.qml",
        "CheckInScreen": "../frontdesk/CheckInScreen.qml",
        "MembersScreen": "../membership/members/MembersScreen.qml",
        "MemberFormPage": "../membership/members/MemberFormPage.qml",
        "SubscriptionsScreen": "../membership/subscriptions/SubscriptionsScreen.qml",
        "PlansScreen": "../membership/plans/PlansScreen.qml",
        "PlanFormPage": "../membership/plans/PlanFormPage.qml"
    })

    ListModel { id: pageModel }

    // Keeps the pages that stay on the route (so MainLayout keeps its tab
    // while the check-in page is above it) and replaces the rest.
    function syncPages(reset) {
        const pages = router ? router.pages : []
        let keep = 0
        if (!reset) {
            while (keep < pageModel.count && keep < pages.length && pageModel.get(keep).name === pages[keep])
                ++keep
        }
        while (pageModel.count > keep)
            pageModel.remove(pageModel.count - 1)
        for (let i = keep; i < pages.length; ++i)
            pageModel.append({ name: pages[i] })
    }

    onRouterChanged: syncPages(true)
    Connections {
        target: window.router
        function onLocationChanged() { window.syncPages(false) }
    }
    Component.onCompleted: syncPages(true)

    Repeater {
        model: pageModel
        delegate: Loader {
            id: pageLoader
            required property string name
            required property int index
            anchors.fill: parent
            z: index
            // Only the top page takes input; the ones below stay alive.
            enabled: index === pageModel.count - 1
            visible: index >= pageModel.count - 2
            function showPlaceholder() {
                setSource(Qt.resolvedUrl("SectionPlaceholder.qml"), { pageName: name, showBack: true })
            }
            // A page whose screen is not in this build shows its title.
            onStatusChanged: if (status === Loader.Error) showPlaceholder()
            Component.onCompleted: {
                const file = window.pageFiles[name]
                if (file)
                    setSource(Qt.resolvedUrl(file))
                else
                    showPlaceholder()
            }
        }
    }

    StartupProblem {
        anchors.fill: parent
        z: 2000
    }

    ErrorMessageBar {
        id: messageBar
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 8
    }
}

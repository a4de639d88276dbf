pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Trelvo

// "Find Member": for the member who forgot the card. Part of a name finds
// the member in the database (photo, name, plan); picking one hands the
// member's card code to `picked`, which the page checks in like a scan.
Dialog {
    id: dialog
    objectName: "findMemberDialog"

    signal picked(string cardCode)

    function openFresh() {
        searchField.clear()
        search.refresh()
        open()
    }

    function pick(member) {
        close()
        picked(member.cardCode)
    }

    title: qsTr("Find Member")
    modal: true
    anchors.centerIn: Overlay.overlay
    width: Math.min(480, (Overlay.overlay ? Overlay.overlay.width : 480) - 24)
    height: Math.min(560, (Overlay.overlay ? Overlay.overlay.height : 560) - 48)
    padding: 16
    topPadding: 0
    onOpened: searchField.forceActiveFocus()

    background: Rectangle {
        radius: Theme.radiusLarge
        color: Theme.surface
    }

    header: Label {
        text: dialog.title
        padding: 24
        bottomPadding: 8
        font.pixelSize: 20
        font.weight: Font.DemiBold
        color: Theme.text
        elide: Text.ElideRight
        horizontalAlignment: Text.AlignLeft
    }

    MemberSearchSource {
        id: search
        query: searchField.text
        limit: 30
    }

    contentItem: ColumnLayout {
        spacing: 8

        TextField {
            id: searchField
            objectName: "findMemberSearch"
            Layout.fillWidth: true
            Layout.preferredHeight: 48
            placeholderText: qsTr("Search Members")
            selectByMouse: true
            leftPadding: LayoutMirroring.enabled ? 12 : 44
            rightPadding: LayoutMirroring.enabled ? 44 : 12
            verticalAlignment: TextInput.AlignVCenter
            horizontalAlignment: TextInput.AlignLeft
            background: Rectangle {
                radius: Theme.radiusSmall
                color: Theme.background
                border.width: searchField.activeFocus ? 2 : 1
                border.color: searchField.activeFocus ? Theme.primary : Theme.outline
            }
            Icon {
                name: "search"
                size: 20
                color: Theme.textMuted
                anchors.verticalCenter: parent.verticalCenter
                anchors.left: parent.left
                anchors.leftMargin: 12
            }
            Keys.onDownPressed: results.forceActiveFocus()
            // One match left: Enter checks that member in.
            Keys.onReturnPressed: if (search.results.length === 1) dialog.pick(search.results[0])
            Keys.onEnterPressed: if (search.results.length === 1) dialog.pick(search.results[0])
        }

        ListView {
            id: results
            objectName: "findMemberResults"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            model: search.results
            boundsBehavior: Flickable.StopAtBounds
            keyNavigationEnabled: true
            ScrollBar.vertical: ScrollBar {}
            delegate: ItemDelegate {
                id: row
                required property var modelData
                required property int index
                objectName: "findMemberRow"
                width: ListView.view.width
                height: 64
                highlighted: ListView.isCurrentItem && results.activeFocus
                onClicked: dialog.pick(modelData)
                Keys.onReturnPressed: dialog.pick(modelData)
                contentItem: RowLayout {
                    spacing: 12
                    Rectangle {
                        Layout.preferredWidth: 44
                        Layout.preferredHeight: 44
                        radius: 22
                        color: Theme.primaryContainer
                        Label {
                            anchors.centerIn: parent
                            visible: !photo.ready
                            text: {
                                const name = String(row.modelData.name).trim()
                                return name.length > 0 ? name.charAt(0).toUpperCase() : "?"
                            }
                            font.pixelSize: 18
                            font.weight: Font.DemiBold
                            color: Theme.primaryDark
                        }
                        CircleImage {
                            id: photo
                            anchors.fill: parent
                            source: row.modelData.photo_path
                        }
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 2
                        Label {
                            Layout.fillWidth: true
                            objectName: "findMemberName"
                            text: row.modelData.name
                            elide: Text.ElideRight
                            horizontalAlignment: Text.AlignLeft
                            font.pixelSize: 15
                            font.weight: Font.DemiBold
                            color: Theme.text
                        }
                        Label {
                            Layout.fillWidth: true
                            text: row.modelData.plan_name.length > 0 ? row.modelData.plan_name : qsTr("No Plan")
                            elide: Text.ElideRight
                            horizontalAlignment: Text.AlignLeft
                            font.pixelSize: 13
                            color: Theme.textMuted
                        }
                    }
                    Rectangle {
                        readonly property bool active: String(row.modelData.status).toLowerCase() === "active"
                        implicitWidth: statusText.implicitWidth + 16
                        implicitHeight: statusText.implicitHeight + 6
                        radius: height / 2
                        color: active ? Theme.success : Theme.error
                        Label {
                            id: statusText
                            anchors.centerIn: parent
                            text: String(row.modelData.status).toUpperCase()
                            font.pixelSize: 11
                            font.weight: Font.Bold
                            color: "white"
                        }
                    }
                }
            }

            Label {
                objectName: "findMemberEmpty"
                anchors.centerIn: parent
                visible: results.count === 0 && !search.loading
                text: search.errorText.length > 0 ? qsTr("Error: %1").arg(search.errorText) : qsTr("No members found.")
                color: Theme.textMuted
                font.pixelSize: 14
            }
        }
    }

    footer: Item {
        implicitHeight: closeButton.implicitHeight + 24
        Button {
            id: closeButton
            objectName: "findMemberClose"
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

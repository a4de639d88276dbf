pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Trelvo

// The latest check-ins: photo (or a person icon), name, time and "Checked In".
ColumnLayout {
    id: root
    property var items: []

    spacing: 0

    Label {
        objectName: "noRecentCheckIns"
        Layout.fillWidth: true
        Layout.topMargin: 24
        visible: root.items.length === 0
        text: qsTr("No recent check-ins")
        color: Theme.textMuted
        horizontalAlignment: Text.AlignHCenter
    }

    Repeater {
        model: root.items
        ColumnLayout {
            id: entry
            required property var modelData
            required property int index
            Layout.fillWidth: true
            spacing: 0

            Rectangle {
                Layout.fillWidth: true
                implicitHeight: 1
                color: Theme.surfaceVariant
                visible: entry.index > 0
            }
            RowLayout {
                objectName: "recentCheckIn"
                Layout.fillWidth: true
                Layout.topMargin: 8
                Layout.bottomMargin: 8
                spacing: 12
                PersonAvatar {
                    size: 40
                    name: entry.modelData.name
                    photoPath: entry.modelData.photo_path
                    iconName: "person"
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 2
                    Label {
                        objectName: "recentName"
                        Layout.fillWidth: true
                        text: entry.modelData.known ? entry.modelData.name : qsTr("Unknown Member")
                        font.bold: true
                        elide: Text.ElideRight
                        horizontalAlignment: Text.AlignLeft
                        color: Theme.text
                    }
                    Label {
                        Layout.fillWidth: true
                        text: isNaN(entry.modelData.check_in) ? entry.modelData.check_in_text
                                                         : Format.formatDateTimeMedium(entry.modelData.check_in)
                        font.pixelSize: 12
                        color: Theme.textMuted
                        elide: Text.ElideRight
                        horizontalAlignment: Text.AlignLeft
                    }
                }
                Label {
                    text: qsTr("Checked In")
                    color: Theme.success
                    font.pixelSize: 12
                    font.weight: Font.DemiBold
                }
            }
        }
    }
}

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Trelvo

// One check-in: the member's initial in a circle, the name (or "Unknown
// Member"), the time and the date.
Rectangle {
    id: card
    property var entry: ({})

    radius: Theme.radius
    color: Theme.surface
    border.color: Theme.outline
    implicitHeight: row.implicitHeight + 24

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.margins: 12
        spacing: 10

        Rectangle {
            Layout.alignment: Qt.AlignTop
            width: 44
            height: 44
            radius: 22
            color: Theme.primaryContainer
            Label {
                anchors.centerIn: parent
                text: card.entry.known ? card.entry.initial : "?"
                font.pixelSize: 18
                font.weight: Font.DemiBold
                color: Theme.primaryDark
            }
        }

        ColumnLayout {
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignVCenter
            spacing: 4
            Label {
                objectName: "attendanceName"
                Layout.fillWidth: true
                text: card.entry.known ? card.entry.member_name : qsTr("Unknown Member")
                font.bold: true
                maximumLineCount: 2
                wrapMode: Text.Wrap
                elide: Text.ElideRight
                horizontalAlignment: Text.AlignLeft
                color: Theme.text
            }
            Flow {
                Layout.fillWidth: true
                spacing: 8
                Row {
                    spacing: 4
                    Icon { name: "schedule"; size: 14; color: Theme.textMuted; anchors.verticalCenter: parent.verticalCenter }
                    Label {
                        objectName: "attendanceTime"
                        text: card.entry.time_text || ""
                        font.pixelSize: 12
                        color: Theme.textMuted
                        anchors.verticalCenter: parent.verticalCenter
                    }
                }
                Row {
                    spacing: 4
                    Icon { name: "calendar_today"; size: 14; color: Theme.textMuted; anchors.verticalCenter: parent.verticalCenter }
                    Label {
                        objectName: "attendanceDate"
                        text: card.entry.date_text || ""
                        font.pixelSize: 12
                        color: Theme.textMuted
                        anchors.verticalCenter: parent.verticalCenter
                    }
                }
            }
        }
    }
}

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Trelvo

// A member's check-ins, newest first.
HistoryDialog {
    id: dialog
    objectName: "attendanceHistoryDialog"
    title: qsTr("Attendance - %1").arg(subject)

    function show(memberId, memberName) {
        load(memberName, HistoryStore.memberAttendance(memberId))
    }

    listWidth: Math.min(600, windowWidth - 48)
    listHeight: Math.min(400, windowHeight - 180)
    emptyText: qsTr("No attendance records found.")
    emptyIcon: "schedule"

    rowDelegate: ItemDelegate {
        id: visit
        required property var modelData
        width: ListView.view.width
        height: 68
        hoverEnabled: false
        contentItem: RowLayout {
            spacing: 16
            Rectangle {
                width: 40
                height: 40
                radius: 20
                color: Theme.primaryContainer
                Icon {
                    anchors.centerIn: parent
                    name: "access_time"
                    size: 22
                    color: Theme.primaryDark
                }
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                Label {
                    Layout.fillWidth: true
                    text: visit.modelData.date_text
                    font.weight: Font.Bold
                    font.pixelSize: 15
                    color: Theme.text
                    horizontalAlignment: Text.AlignLeft
                }
                Label {
                    Layout.fillWidth: true
                    // The time is isolated left to right: after a Persian label
                    // "12:34 PM" would otherwise read "PM 12:34".
                    text: qsTr("Check-in Time: %1").arg("\u2066" + visit.modelData.time_text + "\u2069")
                    font.pixelSize: 13
                    color: Theme.textMuted
                    horizontalAlignment: Text.AlignLeft
                }
            }
        }
    }
}

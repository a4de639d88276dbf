import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Trelvo

// Covers the whole window when the program's data cannot be used: why, and
// the way out. Shown instead of an empty gym whose check-ins nobody would
// find again.
Rectangle {
    id: cover
    objectName: "startupProblem"
    readonly property string problem: StartupState.problem
    visible: problem !== ""
    color: Theme.background

    // Nothing below is reachable while the reason is shown.
    MouseArea {
        anchors.fill: parent
        hoverEnabled: true
        acceptedButtons: Qt.AllButtons
        onWheel: (wheel) => wheel.accepted = true
    }

    function reasonText() {
        const place = StartupState.place
        switch (problem) {
        case "unwritable":
            return qsTr("Trelvo cannot write to its data folder %1. Check that the folder can be written to, or start Trelvo with another folder (--data-dir).").arg(place)
        case "diskFull":
            return qsTr("The disk holding Trelvo's data folder %1 is full. Free some space, then start Trelvo again.").arg(place)
        case "inUse":
            return qsTr("Trelvo is already running with the data folder %1. Use the window that is open, or close it before starting Trelvo again.").arg(place)
        case "earlierUnusable":
            return qsTr("The database found at %1 could not be moved to the data folder (%2). It was left as it was and nothing was changed.").arg(place).arg(StartupState.detail)
        case "earlierTooNew":
            return qsTr("The database found at %1 was written by a newer version of Trelvo. Nothing was changed; open it with that version.").arg(place)
        default:
            return qsTr("Trelvo could not open its database: %1").arg(StartupState.detail)
        }
    }

    ColumnLayout {
        anchors.centerIn: parent
        width: Math.min(520, cover.width - 48)
        spacing: Theme.spacing

        Icon {
            Layout.alignment: Qt.AlignHCenter
            name: "error_outline"
            size: 48
            color: Theme.error
        }
        Label {
            Layout.fillWidth: true
            text: qsTr("Trelvo cannot open its data")
            font.pixelSize: 20
            font.weight: Font.DemiBold
            color: Theme.text
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
        }
        Label {
            objectName: "startupProblemText"
            Layout.fillWidth: true
            text: cover.reasonText()
            color: Theme.textMuted
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
        }
        PrimaryButton {
            objectName: "startupProblemQuit"
            Layout.alignment: Qt.AlignHCenter
            text: qsTr("Quit")
            onClicked: Qt.quit()
        }
    }
}

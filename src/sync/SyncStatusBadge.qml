import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Trelvo

// The header's sync light: synced, syncing, offline or failing, and how many
// local changes still wait for upload.
AbstractButton {
    id: badge
    objectName: "syncStatusBadge"
    readonly property string syncState: SyncHealth.state
    readonly property int pending: SyncHealth.pendingChanges
    readonly property color tint: syncState === "failing" ? Theme.error
                                  : syncState === "offline" ? Theme.outlineStrong
                                  : syncState === "syncing" ? Theme.primary
                                  : pending > 0 ? Theme.secondary : Theme.success
    readonly property string label: syncState === "failing" ? qsTr("Sync failing")
                                    : syncState === "offline" ? qsTr("Offline")
                                    : syncState === "syncing" ? qsTr("Syncing...")
                                    : pending > 0 ? qsTr("Waiting to sync") : qsTr("Synced")
    // Narrow headers show the icon and the count only.
    property bool compact: false

    hoverEnabled: true
    padding: 6
    leftPadding: 10
    rightPadding: 10
    ToolTip.visible: hovered
    ToolTip.delay: 500
    // How far the download of a long run has come.
    // Qt 6.4's qmllint has no qint64 (qlonglong) type; the engine reads it as a number.
    readonly property string progress: syncState === "syncing" && SyncService.rowsDone > 0 // qmllint disable type
                                       ? qsTr("%1 of %2 tables, %3 rows downloaded").arg(SyncService.tablesDone)
                                             .arg(SyncService.tablesTotal).arg(SyncService.rowsDone)
                                       : ""
    ToolTip.text: [label, progress, pending > 0 ? qsTr("%1 changes waiting").arg(pending) : ""]
                  // Qt 6.4's qmllint sees a list here as QVariantList without JavaScript's array methods; the engine gives a JS array.
                  .filter(text => text !== "").join(" · ") // qmllint disable type

    background: Rectangle {
        radius: height / 2
        color: Qt.rgba(badge.tint.r, badge.tint.g, badge.tint.b, badge.hovered ? 0.18 : 0.1)
    }

    contentItem: RowLayout {
        spacing: 6
        Icon {
            id: icon
            name: badge.syncState === "failing" ? "sync_problem"
                  : badge.syncState === "offline" ? "cloud_off"
                  : badge.syncState === "syncing" ? "sync"
                  : badge.pending > 0 ? "cloud_upload" : "cloud_done"
            size: 18
            color: badge.tint
            RotationAnimation on rotation {
                running: badge.syncState === "syncing"
                from: 360; to: 0
                duration: 1200
                loops: Animation.Infinite
                onRunningChanged: if (!running) icon.rotation = 0
            }
        }
        Label {
            objectName: "syncStatusLabel"
            visible: !badge.compact
            text: badge.label
            color: badge.tint
            font.pixelSize: 13
            font.weight: Font.Medium
        }
        Label {
            objectName: "syncPendingCount"
            visible: badge.pending > 0
            text: badge.pending > 999 ? "999+" : String(badge.pending)
            color: Theme.textOnPrimary
            font.pixelSize: 11
            font.weight: Font.DemiBold
            leftPadding: 6
            rightPadding: 6
            topPadding: 1
            bottomPadding: 1
            background: Rectangle { radius: height / 2; color: badge.tint }
        }
    }
}

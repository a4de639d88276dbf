import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Trelvo

// Not a bound component file (pragma ComponentBehavior: Bound): Qt 6.4 refuses
// to create a bound component outside the context it was made in, and its row
// delegate is created by the list of HistoryDialog. So qmllint cannot tell
// that the ids reached from inside its components exist; those lines are
// exempted one by one.

// A member's payments, newest first. Narrow windows (below 600) get a
// compact row and a list area of 90% x 50% of the window.
HistoryDialog {
    id: dialog
    objectName: "paymentHistoryDialog"
    title: qsTr("Payments - %1").arg(subject)

    readonly property bool narrow: windowWidth < 600
    readonly property string currency: AppStateContainer.currencyController.currencyCode

    function show(memberId, memberName) {
        load(memberName, HistoryStore.memberPayments(memberId))
    }

    // Label colours by status family: paid, pending, failed, anything else.
    function statusFill(key) {
        if (key === "completed" || key === "paid")
            return "#C8E6C9"
        if (key === "pending")
            return "#FFE0B2"
        if (key === "failed")
            return "#FFCDD2"
        return "#E0E0E0"
    }
    function statusInk(key) {
        if (key === "completed" || key === "paid")
            return "#1B5E20"
        if (key === "pending")
            return "#E65100"
        if (key === "failed")
            return "#B71C1C"
        return "#424242"
    }

    listWidth: narrow ? windowWidth * 0.9 : Math.min(600, windowWidth - 48)
    listHeight: narrow ? windowHeight * 0.5 : Math.min(400, windowHeight - 180)
    emptyText: qsTr("No payments found.")
    emptyIcon: "payment"

    component StatusLabel: Rectangle {
        property string status
        property string key
        implicitWidth: statusText.implicitWidth + 16
        implicitHeight: statusText.implicitHeight + 6
        radius: 6
        color: dialog.statusFill(key) // qmllint disable unqualified
        Label {
            id: statusText
            objectName: "paymentStatus"
            anchors.centerIn: parent
            text: parent.status.toUpperCase()
            font.pixelSize: 11
            font.weight: Font.Bold
            color: dialog.statusInk(parent.key) // qmllint disable unqualified
        }
    }

    rowDelegate: ItemDelegate {
        id: row
        required property var modelData
        readonly property string amountText: Format.formatAmount(dialog.currency, modelData.amount) // qmllint disable unqualified
        readonly property string whenText: modelData.date_text + " " + modelData.time_text
        readonly property bool hasProvider: modelData.provider.length > 0
        width: ListView.view.width
        hoverEnabled: false
        topPadding: 10
        bottomPadding: 10

        contentItem: Loader {
            sourceComponent: dialog.narrow ? narrowRow : wideRow // qmllint disable unqualified
            Component {
                id: wideRow
                RowLayout {
                    spacing: 16
                    Icon {
                        name: "payment"
                        size: 26
                        color: Theme.primary
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 2
                        Label {
                            Layout.fillWidth: true
                            text: qsTr("Amount: %1").arg(row.amountText) // qmllint disable unqualified
                            font.weight: Font.Bold
                            font.pixelSize: 15
                            color: Theme.text
                            horizontalAlignment: Text.AlignLeft
                        }
                        Label {
                            Layout.fillWidth: true
                            text: qsTr("Date: %1").arg(row.whenText) // qmllint disable unqualified
                            font.pixelSize: 13
                            color: Theme.textMuted
                            horizontalAlignment: Text.AlignLeft
                        }
                        Label {
                            objectName: "paymentProvider"
                            Layout.fillWidth: true
                            visible: row.hasProvider // qmllint disable unqualified
                            text: "Provider: " + row.modelData.provider // qmllint disable unqualified
                            font.pixelSize: 13
                            color: Theme.textMuted
                            horizontalAlignment: Text.AlignLeft
                        }
                    }
                    StatusLabel {
                        status: row.modelData.status // qmllint disable unqualified
                        key: row.modelData.status_key // qmllint disable unqualified
                    }
                }
            }
            Component {
                id: narrowRow
                ColumnLayout {
                    spacing: 2
                    RowLayout {
                        Layout.fillWidth: true
                        spacing: 8
                        Label {
                            text: row.amountText // qmllint disable unqualified
                            font.weight: Font.Bold
                            font.pixelSize: 17
                            color: Theme.text
                        }
                        StatusLabel {
                            status: row.modelData.status // qmllint disable unqualified
                            key: row.modelData.status_key // qmllint disable unqualified
                        }
                        Item { Layout.fillWidth: true }
                    }
                    Label {
                        Layout.fillWidth: true
                        text: row.whenText // qmllint disable unqualified
                        font.pixelSize: 12
                        color: Theme.textMuted
                        horizontalAlignment: Text.AlignLeft
                    }
                    Label {
                        objectName: "paymentProvider"
                        Layout.fillWidth: true
                        visible: row.hasProvider // qmllint disable unqualified
                        text: "Provider: " + row.modelData.provider // qmllint disable unqualified
                        font.pixelSize: 12
                        color: Theme.textMuted
                        horizontalAlignment: Text.AlignLeft
                    }
                }
            }
        }
    }
}

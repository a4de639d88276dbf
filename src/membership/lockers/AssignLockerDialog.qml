import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Trelvo

// "Assign Locker: <name>": pick a member, found by name in the database;
// "Assign" hands the locker over without waiting for the write.
Dialog {
    id: dialog
    objectName: "assignLockerDialog"
    property var locker: null

    function openFor(l) {
        locker = l
        picker.currentValue = undefined
        memberSearch.refresh()
        open()
    }

    function assign() {
        if (!locker || picker.currentValue === undefined)
            return
        LockerListState.assignLocker(locker.id, picker.currentValue)
        close()
    }

    title: qsTr("Assign Locker: %1").arg(locker ? locker.name : "")
    modal: true
    anchors.centerIn: Overlay.overlay
    width: Math.min(460, (Overlay.overlay ? Overlay.overlay.width : 460) - 32)
    padding: 24
    topPadding: 8

    background: Rectangle {
        radius: Theme.radiusLarge
        color: Theme.surface
    }

    header: Label {
        objectName: "assignLockerTitle"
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
        id: memberSearch
        query: picker.filterText
    }

    contentItem: SearchableComboBox {
        id: picker
        objectName: "lockerMemberPicker"
        label: qsTr("Member")
        placeholderText: qsTr("Select Member")
        searchHint: qsTr("Search Members")
        emptyText: qsTr("No members found.")
        model: memberSearch.results
        answered: memberSearch.answered
        textRole: "name"
        valueRole: "id"
        maxPopupHeight: 350
    }

    footer: Item {
        implicitHeight: buttons.implicitHeight + 32
        RowLayout {
            id: buttons
            anchors.right: parent.right
            anchors.rightMargin: 24
            anchors.verticalCenter: parent.verticalCenter
            spacing: 8
            Button {
                objectName: "assignLockerCancel"
                text: qsTr("Cancel")
                flat: true
                font.capitalization: Font.MixedCase
                font.weight: Font.DemiBold
                Material.foreground: Theme.primaryDark
                onClicked: dialog.close()
            }
            PrimaryButton {
                objectName: "assignLockerConfirm"
                text: qsTr("Assign")
                onClicked: dialog.assign()
            }
        }
    }
}

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Trelvo

// Rows per page (10, 20, 50, 100), previous and next, and "Page n of m".
RowLayout {
    id: bar
    property int page: 1
    property int pageCount: 1
    property int pageSize: 100
    property int totalCount: 0

    signal pageRequested(int page)
    signal pageSizeRequested(int size)

    spacing: 8

    Item { Layout.fillWidth: true }

    Label {
        text: qsTr("Rows per page") + ": "
        color: Theme.textMuted
    }
    ComboBox {
        id: sizes
        objectName: "rowsPerPage"
        Layout.preferredWidth: 88
        model: [10, 20, 50, 100]
        currentIndex: Math.max(0, model.indexOf(bar.pageSize))
        onActivated: (index) => bar.pageSizeRequested(model[index])
    }
    IconButton {
        objectName: "previousPage"
        // Back points to the start side.
        iconName: LayoutMirroring.enabled ? "chevron_right" : "chevron_left"
        enabled: bar.page >= 2
        onClicked: bar.pageRequested(bar.page - 1)
    }
    Label {
        objectName: "pageOf"
        text: qsTr("Page %1 of %2").arg(bar.page).arg(bar.pageCount)
        color: Theme.text
    }
    IconButton {
        objectName: "nextPage"
        iconName: LayoutMirroring.enabled ? "chevron_left" : "chevron_right"
        enabled: bar.page * bar.pageSize < bar.totalCount
        onClicked: bar.pageRequested(bar.page + 1)
    }
}

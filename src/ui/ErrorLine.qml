import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// The validation message under a form field, one line high whether a message
// is shown or not, so a message appearing moves nothing below it. A message
// too long for the line is cut with "…".
Item {
    id: root
    property string text
    // The message label's objectName.
    property string name

    implicitHeight: metrics.height
    Layout.topMargin: -2

    FontMetrics {
        id: metrics
        font.pixelSize: message.font.pixelSize
    }

    Label {
        id: message
        objectName: root.name
        width: parent.width
        horizontalAlignment: Text.AlignLeft
        visible: root.text.length > 0
        text: root.text
        color: Theme.error
        font.pixelSize: 12
        elide: Text.ElideRight
    }
}

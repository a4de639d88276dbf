import QtQuick

// A Material icon by its ligature name ("search", "logout", "qr_code_scanner").
Text {
    property string name
    property int size: 24
    text: name
    font.family: Theme.iconFamily
    font.pixelSize: size
    color: Theme.text
    horizontalAlignment: Text.AlignHCenter
    verticalAlignment: Text.AlignVCenter
    renderType: Text.QtRendering
}

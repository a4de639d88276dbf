import QtQuick
import Trelvo

// A picture file cropped to fill the item, decoded in the background at the
// size shown; without a path, or when the file cannot be read, a grey
// placeholder icon on a light ground.
Rectangle {
    id: root
    property string path
    property string placeholderIcon: "image"
    readonly property bool ready: image.status === Image.Ready

    color: Theme.surfaceVariant
    clip: true

    Image {
        id: image
        objectName: "photoImage"
        anchors.fill: parent
        asynchronous: true
        fillMode: Image.PreserveAspectCrop
        sourceSize.width: Math.ceil(width * 2)
        // Only pictures inside the program's photo folder are opened.
        source: PhotoFiles.displayUrl(root.path)
        visible: root.ready
    }
    Icon {
        objectName: "photoPlaceholder"
        anchors.centerIn: parent
        visible: !root.ready
        name: root.placeholderIcon
        size: Math.min(root.width, root.height) * 0.4
        color: Theme.outlineStrong
    }
}

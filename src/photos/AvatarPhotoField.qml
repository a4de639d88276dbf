import QtQuick
import QtQuick.Controls
import Trelvo

// A form's round photo with the camera button on it: the button opens the
// choice of camera or picture file, and the chosen path comes back through
// `photoPicked`. Without a photo the avatar shows `iconName`.
Item {
    id: field
    property int size: 96
    property string name
    property string photoPath
    property string iconName: "person"
    // "member", "staff" or "product", as PhotoSourceMenu takes it.
    property string formKind: "member"
    signal photoPicked(string path)

    implicitWidth: size + 8
    implicitHeight: size + 8

    PersonAvatar {
        objectName: "formAvatar"
        anchors.centerIn: parent
        size: field.size
        name: field.name
        photoPath: field.photoPath
        iconName: field.iconName
    }
    AbstractButton {
        id: photoButton
        objectName: "photoButton"
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        width: 38
        height: 38
        hoverEnabled: true
        Accessible.name: qsTr("Take Photo")
        background: Rectangle {
            radius: width / 2
            color: photoButton.down ? Theme.primaryDark : Theme.primary
            border.width: 3
            border.color: Theme.surface
        }
        contentItem: Icon { name: "photo_camera"; size: 18; color: "white" }
        onClicked: photoMenu.popup(photoButton, 0, photoButton.height)
    }
    PhotoSourceMenu {
        id: photoMenu
        formKind: field.formKind
        onPhotoPicked: (path) => field.photoPicked(path)
    }
}

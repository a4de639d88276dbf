import QtQuick
import QtQuick.Controls
import Trelvo

// A round picture of a person (member, staff): the photo file when there is one that reads,
// otherwise `iconName`, or the first letter of the name ("?" for no name).
Rectangle {
    id: avatar
    property int size: 56
    property string name
    property string photoPath
    property string iconName: ""

    implicitWidth: size
    implicitHeight: size
    width: size
    height: size
    radius: size / 2
    color: Theme.primaryContainer

    Label {
        anchors.centerIn: parent
        objectName: "avatarLetter"
        visible: !photo.ready && avatar.iconName.length === 0
        text: avatar.name.length > 0 ? avatar.name.charAt(0).toUpperCase() : "?"
        font.pixelSize: avatar.size * 0.42
        font.weight: Font.DemiBold
        color: Theme.primaryDark
    }
    Icon {
        anchors.centerIn: parent
        visible: !photo.ready && avatar.iconName.length > 0
        name: avatar.iconName
        size: avatar.size * 0.55
        color: Theme.primaryDark
    }
    CircleImage {
        id: photo
        anchors.fill: parent
        source: avatar.photoPath
    }
}

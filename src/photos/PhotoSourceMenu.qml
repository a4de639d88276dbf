import QtQuick
import QtQuick.Controls
import QtQuick.Dialogs
import Trelvo

// The two ways to attach a photo to a form: the camera or a picture file.
// `photoPicked` gives the path the form takes as its photo; a cancelled
// choice gives nothing and a failure only a message.
Menu {
    id: menu
    objectName: "photoSourceMenu"
    // "member", "staff" or "product": products keep a copy of the file.
    property string formKind: "member"
    signal photoPicked(string path)

    MenuItem {
        objectName: "takePhotoItem"
        text: qsTr("Take Photo")
        onTriggered: menu.pickPhoto("camera")
    }
    MenuItem {
        objectName: "chooseFromGalleryItem"
        text: qsTr("Choose from Gallery")
        onTriggered: menu.pickPhoto("gallery")
    }

    function failed(error) {
        const text = qsTr("Error picking image: %1").arg(error)
        // The staff and product forms show it in red; the member form plainly.
        if (menu.formKind === "staff" || menu.formKind === "product")
            Messages.error(text)
        else
            Messages.info(text)
    }

    function pickPhoto(source) {
        PhotoFiles.prepareFor(menu.formKind).then(function(result) {
            if (!result.ok) {
                menu.failed(result.error)
                return
            }
            if (source === "camera")
                menu.openCamera()
            else if (FileDialogSupport.canOpen())
                galleryDialog.open()
            else
                menu.failed(qsTr("No file dialog can be opened on this PC"))
        })
    }

    function openCamera() {
        const page = cameraPageComponent.createObject(menu.parent)
        page.finished.connect(function(path) {
            if (path.length > 0)
                menu.photoPicked(path)
            page.destroy()
        })
        page.open()
        return page
    }

    Component {
        id: cameraPageComponent
        CameraCapturePage {}
    }

    FileDialog {
        id: galleryDialog
        objectName: "galleryDialog"
        fileMode: FileDialog.OpenFile
        // Pictures, else the home folder: not the program's working folder.
        currentFolder: PhotoFiles.pictureFolder()
        nameFilters: ["*.jpg *.jpeg *.png *.bmp *.gif *.webp"]
        onAccepted: {
            PhotoFiles.adoptFile(selectedFile, menu.formKind).then(function(result) {
                if (result.ok)
                    menu.photoPicked(result.path)
                else
                    menu.failed(result.error)
            })
        }
    }
}

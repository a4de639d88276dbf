# Photos of members, products and staff: the camera capture page, the
# picker menu, the files they make and the round picture item.
target_sources(trelvo PRIVATE
    photos/CircleImage.h photos/CircleImage.cpp
    photos/PhotoFiles.h photos/PhotoFiles.cpp
    photos/PhotoAdoption.h photos/PhotoAdoption.cpp
    photos/CameraCapture.h photos/CameraCapture.cpp
)
qt_target_qml_sources(trelvo QML_FILES
    photos/PhotoSourceMenu.qml
    photos/CameraCapturePage.qml
    photos/AvatarPhotoField.qml
    photos/PhotoImage.qml
)

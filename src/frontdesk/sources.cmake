# Platform adapters of the front desk: camera, share sheet, sounds, file dialogs.
target_sources(trelvo PRIVATE
    platform/CameraDevice.h
    platform/QtCamera.h platform/QtCamera.cpp
    platform/ShareSheet.h platform/ShareSheet.cpp
    platform/SoundPlayer.h platform/SoundPlayer.cpp
    platform/FileDialogSupport.h platform/FileDialogSupport.cpp
    platform/PlatformServices.h platform/PlatformServices.cpp
)
if(WIN32)
    target_sources(trelvo PRIVATE platform/ShareSheetWindows.cpp)
    target_link_libraries(trelvo PRIVATE windowsapp)
endif()

# Front desk: check-in, scanner, member card.
target_sources(trelvo PRIVATE
    frontdesk/DiagnosticLog.h frontdesk/DiagnosticLog.cpp
    frontdesk/QrCode.h frontdesk/QrCode.cpp
    frontdesk/FramePixels.h frontdesk/FramePixels.cpp
    frontdesk/QrScanner.h frontdesk/QrScanner.cpp
    frontdesk/RepeatFilter.h frontdesk/RepeatFilter.cpp
    frontdesk/CheckInResult.h frontdesk/CheckInResult.cpp
    frontdesk/CheckInService.h frontdesk/CheckInService.cpp
    frontdesk/CheckInController.h frontdesk/CheckInController.cpp
)
target_sources(trelvo PRIVATE
    frontdesk/BarcodeCard.h frontdesk/BarcodeCard.cpp
)
qt_target_qml_sources(trelvo QML_FILES
    frontdesk/CheckInScreen.qml
    frontdesk/CheckInResultCard.qml
    frontdesk/FindMemberDialog.qml
    frontdesk/BarcodeDialog.qml
)

target_sources(trelvo PRIVATE
    settings/AppSettings.h settings/AppSettings.cpp
    settings/PreferenceTasks.h settings/PreferenceTasks.cpp
    settings/LocaleController.h settings/LocaleController.cpp
    settings/CurrencyController.h settings/CurrencyController.cpp
    settings/Formatting.h settings/Formatting.cpp
    settings/Format.h settings/Format.cpp
    settings/AboutInfo.h settings/AboutInfo.cpp
    settings/backup/ZipWriter.h settings/backup/ZipWriter.cpp
    settings/backup/SqliteFile.h settings/backup/SqliteFile.cpp
    settings/backup/BackupArchive.h settings/backup/BackupArchive.cpp
    settings/backup/BackupService.h settings/backup/BackupService.cpp
    settings/backup/RestoreArchive.h settings/backup/RestoreArchive.cpp
    settings/backup/RestoreService.h settings/backup/RestoreService.cpp)

# qmltyperegistrar includes the headers of QML types by bare file name.
target_include_directories(trelvo PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/settings ${CMAKE_CURRENT_SOURCE_DIR}/settings/backup)
configure_file(settings/AboutInfo.generated.h.in ${CMAKE_CURRENT_BINARY_DIR}/settings/AboutInfo.generated.h @ONLY)
qt_target_qml_sources(trelvo QML_FILES
    settings/SettingsScreen.qml
    settings/SettingsTile.qml
    settings/SyncOptionsDialog.qml
    settings/SyncStatusBlock.qml
    settings/AboutDialog.qml
    settings/RestoreConfirmDialog.qml
)

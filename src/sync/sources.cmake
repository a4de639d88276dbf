# Synchronisation: the sync engine, photo transfer, triggers. The connectivity
# adapter it watches lives in platform/ and is built with it.
target_sources(trelvo PRIVATE
    platform/Connectivity.h platform/Connectivity.cpp
    sync/SyncLog.h sync/SyncLog.cpp
    sync/SyncTables.h sync/SyncTables.cpp
    sync/SyncPreferences.h sync/SyncPreferences.cpp
    sync/DownloadCursor.h sync/DownloadCursor.cpp
    sync/RowJson.h sync/RowJson.cpp
    sync/RowCheck.h sync/RowCheck.cpp
    sync/RowMerge.h sync/RowMerge.cpp
    sync/DownloadBatch.h sync/DownloadBatch.cpp
    sync/PhotoSync.h sync/PhotoSync.cpp
    sync/UploadRefusals.h sync/UploadRefusals.cpp
    sync/SkippedRows.h sync/SkippedRows.cpp
    sync/FailureText.h sync/FailureText.cpp
    sync/SyncService.h sync/SyncService.cpp sync/SyncServiceUpload.cpp sync/SyncServiceDownload.cpp
    sync/SyncHealth.h sync/SyncHealth.cpp
)
qt_target_qml_sources(trelvo QML_FILES
    sync/SyncStatusBadge.qml
)

# Local data store: SQLite on its own worker thread, schema, records, write rule.
target_sources(trelvo PRIVATE
    data/Row.h data/Row.cpp
    data/Timestamp.h data/Timestamp.cpp
    data/SqlBinding.h data/SqlBinding.cpp
    data/SqlConnection.h data/SqlConnection.cpp data/SqlConnectionTables.cpp
    data/Schema.h data/Schema.cpp
    data/LocalDatabase.h data/LocalDatabase.cpp
    data/DataFolder.h data/DataFolder.cpp
    data/PhotoFolder.h data/PhotoFolder.cpp
    data/EarlierDatabase.h data/EarlierDatabase.cpp
    data/RowReader.h data/RowReader.cpp
    data/RowValues.h data/RowValues.cpp
    data/Uuid.h data/Uuid.cpp
    data/DataChanges.h data/DataChanges.cpp
    data/TrackedWrites.h data/TrackedWrites.cpp
    data/records/Member.h data/records/Member.cpp
    data/records/Membership.h data/records/Membership.cpp
    data/records/Plan.h data/records/Plan.cpp
    data/records/Invoice.h data/records/Invoice.cpp
    data/records/Payment.h data/records/Payment.cpp
    data/records/Attendance.h data/records/Attendance.cpp
    data/records/StaffMember.h data/records/StaffMember.cpp
    data/records/InventoryItem.h data/records/InventoryItem.cpp
    data/records/Locker.h data/records/Locker.cpp
    data/records/Equipment.h data/records/Equipment.cpp
    data/records/AppUser.h data/records/AppUser.cpp
)

# Sub-folders with their own file list (e.g. the listing queries).
foreach(data_sub queries)
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/data/${data_sub}/sources.cmake)
        include(data/${data_sub}/sources.cmake)
    endif()
endforeach()

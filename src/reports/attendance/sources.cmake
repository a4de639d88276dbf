# Attendance log: its state holder, the CSV export and the screen.
target_sources(trelvo PRIVATE
    reports/attendance/AttendanceLogState.h reports/attendance/AttendanceLogState.cpp
    reports/attendance/AttendanceCsv.h reports/attendance/AttendanceCsv.cpp
)
# qmltyperegistrar includes the headers of QML types by bare file name.
target_include_directories(trelvo PRIVATE ${CMAKE_CURRENT_LIST_DIR})
qt_target_qml_sources(trelvo QML_FILES
    reports/attendance/AttendanceScreen.qml
    reports/attendance/AttendanceFilterCard.qml
    reports/attendance/AttendanceCard.qml
    reports/attendance/PagingBar.qml
)

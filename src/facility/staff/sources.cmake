# Staff: repository, form input, shared list state, screen, card and form.
target_sources(trelvo PRIVATE
    facility/staff/StaffRepository.h facility/staff/StaffRepository.cpp
    facility/staff/StaffInput.h facility/staff/StaffInput.cpp
    facility/staff/StaffListState.h facility/staff/StaffListState.cpp
)
# qmltyperegistrar includes the headers of QML types by bare file name.
target_include_directories(trelvo PRIVATE ${CMAKE_CURRENT_LIST_DIR})
qt_target_qml_sources(trelvo QML_FILES
    facility/staff/StaffScreen.qml
    facility/staff/StaffCard.qml
    facility/staff/StaffForm.qml
)

# Lockers: repository, shared list state, screen, card and dialogs.
target_sources(trelvo PRIVATE
    membership/lockers/LockerRepository.h membership/lockers/LockerRepository.cpp
    membership/lockers/LockerListState.h membership/lockers/LockerListState.cpp
)
# qmltyperegistrar includes the headers of QML types by bare file name.
target_include_directories(trelvo PRIVATE ${CMAKE_CURRENT_LIST_DIR})
qt_target_qml_sources(trelvo QML_FILES
    membership/lockers/LockersScreen.qml
    membership/lockers/LockerCard.qml
    membership/lockers/AddLockerDialog.qml
    membership/lockers/AssignLockerDialog.qml
)

# Equipment: repository, shared list state, screen, card and dialogs.
target_sources(trelvo PRIVATE
    facility/equipment/EquipmentRules.h facility/equipment/EquipmentRules.cpp
    facility/equipment/EquipmentRepository.h facility/equipment/EquipmentRepository.cpp
    facility/equipment/EquipmentListState.h facility/equipment/EquipmentListState.cpp
)
# qmltyperegistrar includes the headers of QML types by bare file name.
target_include_directories(trelvo PRIVATE ${CMAKE_CURRENT_LIST_DIR})
qt_target_qml_sources(trelvo QML_FILES
    facility/equipment/EquipmentScreen.qml
    facility/equipment/EquipmentCard.qml
    facility/equipment/EquipmentForm.qml
    facility/equipment/ManageStatusDialog.qml
    facility/equipment/EquipmentCountRow.qml
)

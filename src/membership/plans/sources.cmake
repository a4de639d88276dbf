# Plans: repository, form input, shared list state, screen, card and form.
target_sources(trelvo PRIVATE
    membership/plans/PlanRepository.h membership/plans/PlanRepository.cpp
    membership/plans/PlanInput.h membership/plans/PlanInput.cpp
    membership/plans/PlanListState.h membership/plans/PlanListState.cpp
)
# qmltyperegistrar includes the headers of QML types by bare file name.
target_include_directories(trelvo PRIVATE ${CMAKE_CURRENT_LIST_DIR})
qt_target_qml_sources(trelvo QML_FILES
    membership/plans/PlanCard.qml
    membership/plans/PlanForm.qml
    membership/plans/PlanFormDialog.qml
    membership/plans/PlanFormPage.qml
    membership/plans/PlansScreen.qml
)

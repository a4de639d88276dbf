# Members: repository, shared list state, screen, card and form.
target_sources(trelvo PRIVATE
    membership/members/MemberRepository.h membership/members/MemberRepository.cpp
    membership/members/MemberRules.h membership/members/MemberRules.cpp
    membership/members/MemberListState.h membership/members/MemberListState.cpp
)
# qmltyperegistrar includes the headers of QML types by bare file name.
target_include_directories(trelvo PRIVATE ${CMAKE_CURRENT_LIST_DIR})
qt_target_qml_sources(trelvo QML_FILES
    membership/members/MembersScreen.qml
    membership/members/MemberCard.qml
    membership/members/MemberForm.qml
    membership/members/MemberFormDialog.qml
    membership/members/MemberFormPage.qml
)

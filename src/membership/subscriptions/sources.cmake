# Subscriptions: repository, the three list states, the operations, screen,
# card and assign-plan dialog.
target_sources(trelvo PRIVATE
    membership/subscriptions/MembershipRepository.h membership/subscriptions/MembershipRepository.cpp
    membership/subscriptions/SubscriptionListState.h membership/subscriptions/SubscriptionListState.cpp
    membership/subscriptions/SubscriptionLists.h membership/subscriptions/SubscriptionLists.cpp
    membership/subscriptions/SubscriptionActions.h membership/subscriptions/SubscriptionActions.cpp
    membership/subscriptions/SubscriptionCardData.h membership/subscriptions/SubscriptionCardData.cpp
)
# qmltyperegistrar includes the headers of QML types by bare file name.
target_include_directories(trelvo PRIVATE ${CMAKE_CURRENT_LIST_DIR})
qt_target_qml_sources(trelvo QML_FILES
    membership/subscriptions/SubscriptionCard.qml
    membership/subscriptions/SubscriptionTab.qml
    membership/subscriptions/AssignPlanDialog.qml
    membership/subscriptions/SubscriptionsScreen.qml
)

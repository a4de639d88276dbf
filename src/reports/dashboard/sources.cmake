# Dashboard: the summary's reads, its state holder and the screen.
target_sources(trelvo PRIVATE
    reports/dashboard/PeriodTotals.h reports/dashboard/PeriodTotals.cpp
    reports/dashboard/DashboardSummary.h reports/dashboard/DashboardSummary.cpp
    reports/dashboard/DashboardState.h reports/dashboard/DashboardState.cpp
)
# qmltyperegistrar includes the headers of QML types by bare file name.
target_include_directories(trelvo PRIVATE ${CMAKE_CURRENT_LIST_DIR})
qt_target_qml_sources(trelvo QML_FILES
    reports/dashboard/DashboardScreen.qml
    reports/dashboard/StatCard.qml
    reports/dashboard/RecentCheckIns.qml
)

# History dialogs: a member's check-ins and payments, a product's sales.
target_sources(trelvo PRIVATE
    reports/history/HistoryStore.h reports/history/HistoryStore.cpp
)
qt_target_qml_sources(trelvo QML_FILES
    reports/history/HistoryDialog.qml
    reports/history/AttendanceHistoryDialog.qml
    reports/history/PaymentHistoryDialog.qml
    reports/history/ProductSalesDialog.qml
)
# qmltyperegistrar includes the headers of QML types by bare file name.
target_include_directories(trelvo PRIVATE ${CMAKE_CURRENT_LIST_DIR})

set_source_files_properties(ui/Theme.qml ui/Messages.qml PROPERTIES QT_QML_SINGLETON_TYPE TRUE)
qt_target_qml_sources(trelvo QML_FILES
    ui/Theme.qml
    ui/Messages.qml
    ui/Icon.qml
    ui/ErrorMessageBar.qml
    ui/ListSearchBar.qml
    ui/ConfirmDeleteDialog.qml
    ui/LabeledField.qml
    ui/ErrorLine.qml
    ui/PrimaryButton.qml
    ui/IconButton.qml
    ui/SearchableComboBox.qml
    ui/EmptyState.qml
    ui/TileGrid.qml
    ui/AddButton.qml
    ui/FormComboBox.qml
    ui/StatusChip.qml
    ui/StandingChip.qml
    ui/FlatSwitch.qml
    ui/PersonAvatar.qml
    ui/LabeledTextArea.qml
    ui/ReportChart.qml
    ui/DateRangeDialog.qml
    ui/DialogLoader.qml
)
target_sources(trelvo PRIVATE
    ui/MemberSearchSource.h ui/MemberSearchSource.cpp
    ui/MapListModel.h ui/MapListModel.cpp
    ui/PagedListCore.h
    ui/PagedListState.h
    ui/CardColors.h ui/CardColors.cpp
    ui/QmlAnswer.h
    ui/NumberInput.h ui/NumberInput.cpp
    ui/ChartSupport.h ui/ChartSupport.cpp
)

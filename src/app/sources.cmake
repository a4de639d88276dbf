target_sources(trelvo PRIVATE
    app/Startup.h app/Startup.cpp
    app/StartupState.h app/StartupState.cpp
    app/AppStateContainer.h app/AppStateContainer.cpp
    app/LocaleSwitcher.h app/LocaleSwitcher.cpp
    app/AppRouter.h app/AppRouter.cpp
    platform/HeapTrim.h platform/HeapTrim.cpp
)
qt_target_qml_sources(trelvo QML_FILES
    app/AppRoot.qml
    app/LogoutConfirmDialog.qml
    app/MainLayout.qml
    app/SectionPlaceholder.qml
    app/StartupProblem.qml
)

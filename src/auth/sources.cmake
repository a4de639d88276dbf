target_sources(trelvo PRIVATE
    auth/SessionStore.h auth/SessionStore.cpp
    auth/AuthService.h auth/AuthService.cpp
    auth/AuthState.h auth/AuthState.cpp
)
qt_target_qml_sources(trelvo QML_FILES auth/LoginScreen.qml)

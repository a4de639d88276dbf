target_sources(trelvo PRIVATE app/Startup.h app/Startup.cpp)
qt_target_qml_sources(trelvo QML_FILES app/Main.qml)

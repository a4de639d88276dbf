target_sources(trelvo PRIVATE
    settings/AppSettings.h settings/AppSettings.cpp
    settings/PreferenceTasks.h settings/PreferenceTasks.cpp
    settings/LocaleController.h settings/LocaleController.cpp
    settings/CurrencyController.h settings/CurrencyController.cpp
    settings/Formatting.h settings/Formatting.cpp
    settings/Format.h settings/Format.cpp)

# qmltyperegistrar includes the headers of QML types by bare file name.
target_include_directories(trelvo PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/settings)

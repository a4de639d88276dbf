target_sources(trelvo PRIVATE
    l10n/AppLocalizations.h l10n/AppLocalizations.cpp
    l10n/TrelvoTranslator.h l10n/TrelvoTranslator.cpp)

# Persian and Pashto text tables: hand-kept Linguist files (one context,
# "Trelvo"), compiled by lrelease and embedded under :/i18n.
set_source_files_properties(l10n/trelvo_fa.ts l10n/trelvo_ps.ts
    PROPERTIES OUTPUT_LOCATION ${CMAKE_CURRENT_BINARY_DIR}/l10n)
qt_add_lrelease(trelvo
    TS_FILES l10n/trelvo_fa.ts l10n/trelvo_ps.ts
    QM_FILES_OUTPUT_VARIABLE trelvo_qm_files)
qt_add_resources(trelvo "trelvo_text_tables"
    PREFIX /i18n
    BASE ${CMAKE_CURRENT_BINARY_DIR}/l10n
    FILES ${trelvo_qm_files})

# The toolkit's own Persian texts (dialog buttons and the like), taken from the
# Qt installation (Debian: qt6-translations-l10n) and embedded under :/i18n/qt.
set(trelvo_qt_translations_dir "${QT6_INSTALL_PREFIX}/${QT6_INSTALL_TRANSLATIONS}")
set(trelvo_qt_qm_files "")
foreach(catalog qtbase qtdeclarative qtmultimedia)
    if(EXISTS "${trelvo_qt_translations_dir}/${catalog}_fa.qm")
        list(APPEND trelvo_qt_qm_files "${trelvo_qt_translations_dir}/${catalog}_fa.qm")
    endif()
endforeach()
if(trelvo_qt_qm_files)
    qt_add_resources(trelvo "trelvo_qt_translations"
        PREFIX /i18n/qt
        BASE ${trelvo_qt_translations_dir}
        FILES ${trelvo_qt_qm_files})
else()
    message(WARNING "Qt's Persian translations were not found in ${trelvo_qt_translations_dir}; "
                    "the toolkit's standard texts stay in English")
endif()

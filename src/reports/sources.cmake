# Each feature of this folder (dashboard, attendance log, history dialogs) lists
# its own files in <feature>/sources.cmake.
file(GLOB trelvo_reports_features LIST_DIRECTORIES true ${CMAKE_CURRENT_LIST_DIR}/*)
foreach(feature ${trelvo_reports_features})
    if(EXISTS ${feature}/sources.cmake)
        include(${feature}/sources.cmake)
    endif()
endforeach()

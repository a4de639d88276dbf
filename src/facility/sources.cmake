# Each feature of this folder (equipment, products, staff) lists its own
# files in <feature>/sources.cmake.
file(GLOB trelvo_facility_features LIST_DIRECTORIES true ${CMAKE_CURRENT_LIST_DIR}/*)
foreach(feature ${trelvo_facility_features})
    if(EXISTS ${feature}/sources.cmake)
        include(${feature}/sources.cmake)
    endif()
endforeach()

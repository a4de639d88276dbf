# Each feature of this folder (members, plans, subscriptions, lockers) lists
# its own files in <feature>/sources.cmake.
file(GLOB trelvo_membership_features LIST_DIRECTORIES true ${CMAKE_CURRENT_LIST_DIR}/*)
foreach(feature ${trelvo_membership_features})
    if(EXISTS ${feature}/sources.cmake)
        include(${feature}/sources.cmake)
    endif()
endforeach()

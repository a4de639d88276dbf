# The backend address and anonymous key are build settings. They are carried
# in the binary as two integer tables each (value = a XOR b) and rebuilt as
# text at first use.
function(trelvo_xor_tables text out_mask out_data)
    set(mask "")
    set(data "")
    string(LENGTH "${text}" n)
    if(n GREATER 0)
        string(SHA256 digest "${text}")
        string(SUBSTRING "${digest}" 0 7 seed_hex)
        math(EXPR seed "0x${seed_hex}")
        string(RANDOM LENGTH 1 RANDOM_SEED ${seed} unused)
        math(EXPR last "${n} - 1")
        foreach(i RANGE ${last})
            string(SUBSTRING "${text}" ${i} 1 ch)
            string(HEX "${ch}" hex)
            math(EXPR code "0x${hex}")
            string(RANDOM LENGTH 4 ALPHABET "0123456789abcdef" r)
            math(EXPR m "0x${r}")
            math(EXPR d "${code} ^ ${m}")
            list(APPEND mask ${m})
            list(APPEND data ${d})
        endforeach()
    endif()
    list(JOIN mask ", " mask)
    list(JOIN data ", " data)
    if(n GREATER 0)
        # Trailing separator: the header closes each table with a 0 sentinel.
        string(APPEND mask ", ")
        string(APPEND data ", ")
    endif()
    set(${out_mask} "${mask}" PARENT_SCOPE)
    set(${out_data} "${data}" PARENT_SCOPE)
endfunction()

set(trelvo_anon_key "${TRELVO_BACKEND_ANON_KEY}")
if(trelvo_anon_key STREQUAL "")
    set(trelvo_anon_key "trelvo-local-anon-key")
endif()
trelvo_xor_tables("${TRELVO_BACKEND_URL}" TRELVO_URL_MASK TRELVO_URL_DATA)
trelvo_xor_tables("${trelvo_anon_key}" TRELVO_KEY_MASK TRELVO_KEY_DATA)
configure_file(cloud/BackendConfig.generated.h.in ${CMAKE_CURRENT_BINARY_DIR}/cloud/BackendConfig.generated.h @ONLY)

target_sources(trelvo PRIVATE
    cloud/BackendConfig.h cloud/BackendConfig.cpp
    cloud/CloudHttp.h cloud/CloudHttp.cpp
    cloud/CloudClient.h cloud/CloudClient.cpp cloud/CloudClientAuth.cpp cloud/CloudClientStorage.cpp
    cloud/CloudSession.h cloud/CloudSession.cpp
    cloud/SecretStore.h cloud/SecretStore.cpp
)

# The HTTP library of konnexa-log's metrics server (civetweb), as the target Konnexa::Http.
# Linux links Debian's build of it (found by hand: the package's CMake files name a server
# program that another package holds). The Windows programs compile it in statically, from the
# folder that scripts/fetch-civetweb filled with Debian's source; its files are checked against
# the pinned hashes again here, so that nothing unchecked is ever compiled.
if(TARGET Konnexa::Http)
    return()
endif()
if(WIN32)
    set(KONNEXA_CIVETWEB_SOURCE_DIR "${CMAKE_BINARY_DIR}/civetweb"
        CACHE PATH "Folder with the checked civetweb sources (scripts/fetch-civetweb)")
    file(STRINGS ${PROJECT_SOURCE_DIR}/scripts/civetweb-source.env pins REGEX "^CIVETWEB_")
    foreach(pin IN LISTS pins)
        string(REGEX MATCH "^([A-Za-z0-9_]+)=(.*)$" ignored "${pin}")
        set(${CMAKE_MATCH_1} "${CMAKE_MATCH_2}")
    endforeach()
    foreach(file civetweb.c md5.inl response.inl timer.inl sha1.inl handle_form.inl civetweb.h
                 LICENSE.md)
        string(REPLACE "." "_" variable "CIVETWEB_FILE_${file}")
        set(path ${KONNEXA_CIVETWEB_SOURCE_DIR}/${file})
        if(NOT EXISTS ${path})
            message(FATAL_ERROR "${path} is missing: run scripts/fetch-civetweb "
                                "${KONNEXA_CIVETWEB_SOURCE_DIR}")
        endif()
        file(SHA256 ${path} have)
        if(NOT have STREQUAL ${variable})
            message(FATAL_ERROR "${path} does not have the pinned SHA-256 of civetweb "
                                "${CIVETWEB_DEBIAN_VERSION}")
        endif()
    endforeach()

    enable_language(C)
    add_library(konnexa_civetweb STATIC ${KONNEXA_CIVETWEB_SOURCE_DIR}/civetweb.c)
    target_include_directories(konnexa_civetweb SYSTEM PUBLIC ${KONNEXA_CIVETWEB_SOURCE_DIR})
    # A server of answers the program writes itself: no files, no CGI, no TLS; IPv6 as well.
    target_compile_definitions(konnexa_civetweb PRIVATE NO_SSL NO_CGI NO_FILES USE_IPV6
                                                        NO_CACHING)
    # civetweb's own code is not held to the project's warnings.
    target_compile_options(konnexa_civetweb PRIVATE -w)
    target_link_libraries(konnexa_civetweb PUBLIC ws2_32)
    add_library(Konnexa::Http ALIAS konnexa_civetweb)
else()
    find_path(KONNEXA_CIVETWEB_INCLUDE_DIR civetweb.h REQUIRED)
    find_library(KONNEXA_CIVETWEB_LIBRARY civetweb REQUIRED)
    add_library(Konnexa::Http UNKNOWN IMPORTED GLOBAL)
    set_target_properties(Konnexa::Http PROPERTIES
        IMPORTED_LOCATION ${KONNEXA_CIVETWEB_LIBRARY}
        INTERFACE_INCLUDE_DIRECTORIES ${KONNEXA_CIVETWEB_INCLUDE_DIR})
endif()

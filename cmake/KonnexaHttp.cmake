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
    include(${CMAKE_CURRENT_LIST_DIR}/KonnexaPinnedSources.cmake)
    konnexa_read_pins(${PROJECT_SOURCE_DIR}/scripts/civetweb-source.env CIVETWEB_)
    foreach(file civetweb.c md5.inl response.inl timer.inl sha1.inl handle_form.inl civetweb.h
                 LICENSE.md)
        string(REPLACE "." "_" variable "CIVETWEB_FILE_${file}")
        konnexa_check_pinned_file(${KONNEXA_CIVETWEB_SOURCE_DIR}/${file} ${${variable}}
                                  scripts/fetch-civetweb "civetweb ${CIVETWEB_DEBIAN_VERSION}")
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

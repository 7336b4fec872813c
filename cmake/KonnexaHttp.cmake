# The HTTP library of konnexa-log's metrics server (civetweb), as the target Konnexa::Http.
# Linux links Debian's build of it (found by hand: the package's CMake files name a server
# program that another package holds).
if(TARGET Konnexa::Http)
    return()
endif()
if(WIN32)
    message(FATAL_ERROR "The HTTP library is not set up for Windows builds yet")
else()
    find_path(KONNEXA_CIVETWEB_INCLUDE_DIR civetweb.h REQUIRED)
    find_library(KONNEXA_CIVETWEB_LIBRARY civetweb REQUIRED)
    add_library(Konnexa::Http UNKNOWN IMPORTED GLOBAL)
    set_target_properties(Konnexa::Http PROPERTIES
        IMPORTED_LOCATION ${KONNEXA_CIVETWEB_LIBRARY}
        INTERFACE_INCLUDE_DIRECTORIES ${KONNEXA_CIVETWEB_INCLUDE_DIR})
endif()

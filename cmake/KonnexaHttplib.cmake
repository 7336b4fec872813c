# The HTTP library of konnexa-log's metrics server, as the target Konnexa::Httplib. Linux links
# Debian's build of it, with the options it was built with (they change its classes' layout).
if(TARGET Konnexa::Httplib)
    return()
endif()
if(WIN32)
    message(FATAL_ERROR "The HTTP library is not set up for Windows builds yet")
else()
    find_package(PkgConfig REQUIRED)
    pkg_check_modules(CPP_HTTPLIB REQUIRED IMPORTED_TARGET GLOBAL cpp-httplib)
    add_library(Konnexa::Httplib ALIAS PkgConfig::CPP_HTTPLIB)
endif()

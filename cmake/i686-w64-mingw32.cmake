# Cross-build for 32-bit Windows (x86) with MinGW-w64, run under Wine in a 32-bit prefix.
set(CMAKE_SYSTEM_PROCESSOR i686)
set(KONNEXA_MINGW_PREFIX i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/MingwToolchain.cmake)

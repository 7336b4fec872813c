# What both Windows cross-builds share: MinGW-w64 from Debian (posix thread model) for the
# target named by KONNEXA_MINGW_PREFIX, run under Wine.
set(CMAKE_SYSTEM_NAME Windows)

set(CMAKE_C_COMPILER ${KONNEXA_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${KONNEXA_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${KONNEXA_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${KONNEXA_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The programs run on a Windows without the compiler's runtime DLLs.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

set(CMAKE_CROSSCOMPILING_EMULATOR wine)

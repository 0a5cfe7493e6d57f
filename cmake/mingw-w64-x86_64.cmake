# Cross build for 64-bit Windows with Debian's MinGW-w64 toolchain (g++-mingw-w64-x86-64-posix: the
# POSIX thread model, whose C++ runtime has std::thread), the programs run under Wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(ZORVA_MINGW x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${ZORVA_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${ZORVA_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${ZORVA_MINGW}-windres)

# Libraries and headers of the target come from the MinGW tree only; programs run here (CMake's
# own tools) from the build machine.
set(CMAKE_FIND_ROOT_PATH /usr/${ZORVA_MINGW})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Test programs (and their test discovery) run under Wine: the wine64 loader itself, not the wine
# wrapper (which would look for the 32-bit half), with a Wine prefix of the build's own and
# without Wine's debugging messages.
find_program(ZORVA_WINE64 NAMES wine64 PATHS /usr/lib/wine NO_DEFAULT_PATH)
find_program(ZORVA_WINE64 NAMES wine64 wine)
if(ZORVA_WINE64)
  set(CMAKE_CROSSCOMPILING_EMULATOR env WINEPREFIX=${CMAKE_BINARY_DIR}/wine-prefix WINEDEBUG=-all ${ZORVA_WINE64})
endif()

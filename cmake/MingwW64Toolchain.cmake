# Cross build for 64-bit Windows with Debian's mingw-w64 (posix threads); the programs run
# under Wine. Use: cmake -S . -B build-win -DCMAKE_TOOLCHAIN_FILE=cmake/MingwW64Toolchain.cmake
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(QS_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${QS_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${QS_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${QS_MINGW_TRIPLE}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${QS_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Static runtime: without it the programs need the compiler's DLLs next to them, and Wine
# exits silently when they are missing.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static")

# Test programs and other build-time runs go through Wine (the 64-bit loader: the `wine`
# front end wants a 32-bit Wine as well). Each build folder gets a Wine prefix of its own, so
# that runs never touch the user's, and scripts/windows-tests.sh can start and stop its server.
# DISPLAY is dropped: without a display a stray message box returns at once instead of waiting
# for a click. Of Wine's own messages only the module loader's errors are kept (a missing DLL).
find_program(QS_WINE NAMES wine64 wine PATHS /usr/lib/wine)
set(QUILLSTREAM_WINEPREFIX "${CMAKE_BINARY_DIR}/wineprefix" CACHE PATH
    "Wine prefix the Windows programs of this build run in")
if(QS_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR
      env -u DISPLAY WINEPREFIX=${QUILLSTREAM_WINEPREFIX} WINEDEBUG=-all,err+module ${QS_WINE})
endif()

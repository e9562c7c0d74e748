# Cross-compiling the Windows build from Linux with MinGW-w64 (Debian: g++-mingw-w64-x86-64-posix).
# Test programs run through Wine, so ctest checks the Windows build on the same machine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(ZT_MINGW_PREFIX x86_64-w64-mingw32)
find_program(CMAKE_CXX_COMPILER NAMES ${ZT_MINGW_PREFIX}-g++-posix ${ZT_MINGW_PREFIX}-g++ REQUIRED)
find_program(CMAKE_C_COMPILER NAMES ${ZT_MINGW_PREFIX}-gcc-posix ${ZT_MINGW_PREFIX}-gcc)
find_program(CMAKE_RC_COMPILER NAMES ${ZT_MINGW_PREFIX}-windres windres REQUIRED)

set(CMAKE_FIND_ROOT_PATH /usr/${ZT_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)

find_program(ZT_WINE NAMES wine wine64)
if(ZT_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${ZT_WINE})
endif()

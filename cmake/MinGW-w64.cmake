# SPDX-License-Identifier: MIT
# Cross-compiling for 64-bit Windows with Debian's MinGW-w64 (posix threads:
# std::thread and std::mutex need them). FPP_WIN_PREFIX is the folder with the
# Windows libraries (packaging/windows/build-deps.sh makes it); tests run
# through Wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(FPP_MINGW_TRIPLE x86_64-w64-mingw32)

set(CMAKE_C_COMPILER /usr/bin/${FPP_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER /usr/bin/${FPP_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER /usr/bin/${FPP_MINGW_TRIPLE}-windres)
set(CMAKE_AR /usr/bin/${FPP_MINGW_TRIPLE}-ar CACHE FILEPATH "")
set(CMAKE_RANLIB /usr/bin/${FPP_MINGW_TRIPLE}-ranlib CACHE FILEPATH "")

if(NOT FPP_WIN_PREFIX AND DEFINED ENV{FPP_WIN_PREFIX})
  set(FPP_WIN_PREFIX $ENV{FPP_WIN_PREFIX})
endif()
if(NOT FPP_WIN_PREFIX)
  message(FATAL_ERROR "Set FPP_WIN_PREFIX to the Windows libraries (packaging/windows/build-deps.sh)")
endif()
# try_compile projects see the prefix too.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES FPP_WIN_PREFIX)

set(CMAKE_FIND_ROOT_PATH ${FPP_WIN_PREFIX} /usr/${FPP_MINGW_TRIPLE})
set(CMAKE_PREFIX_PATH ${FPP_WIN_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Boost is header-only here: the prefix links Debian's headers, and the
# Linux build's CMake package files must not be found.
set(Boost_NO_BOOST_CMAKE ON)

find_program(FPP_WINE wine)
if(FPP_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${FPP_WINE})
endif()

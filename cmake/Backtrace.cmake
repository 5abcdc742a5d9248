# SPDX-License-Identifier: MIT
# fpp_backtrace: gcc's libbacktrace, which the crash report reads file and line
# numbers with. It ships with gcc (libgcc-N-dev), its header in gcc's own
# include folder, which g++ searches and clang does not: for other compilers
# that folder is searched after all others, so their own headers still win.
add_library(fpp_backtrace INTERFACE)
if(WIN32)
  return()
endif()
target_link_libraries(fpp_backtrace INTERFACE backtrace)
if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  find_program(FPP_GCC NAMES gcc REQUIRED)
  execute_process(COMMAND ${FPP_GCC} -print-file-name=include
    OUTPUT_VARIABLE gcc_include OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT EXISTS ${gcc_include}/backtrace.h)
    message(FATAL_ERROR "backtrace.h not found in ${gcc_include}; install gcc's libgcc-dev")
  endif()
  target_compile_options(fpp_backtrace INTERFACE -idirafter ${gcc_include})
endif()

# SPDX-License-Identifier: MIT
# Warnings apply to our own targets only (fpp_set_warnings), never to moc output
# of third-party headers. They are errors only with FPP_WERROR (setup.sh and CI
# turn it on): a packager's newer or older compiler may warn where ours does not.
function(fpp_set_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE -Wshadow=local)
  elseif(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    target_compile_options(${target} PRIVATE -Wshadow-uncaptured-local)
  endif()
  if(FPP_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
  # With the sanitizers g++ 12 reports uninitialised values inside the
  # standard library's variant and regex that are not there.
  if(FPP_SANITIZE AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE -Wno-maybe-uninitialized)
  endif()
endfunction()

# SPDX-License-Identifier: MIT
# Warnings apply to our own targets only (fpp_set_warnings), never to moc output
# of third-party headers.
function(fpp_set_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow=local)
  if(FPP_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
  # With the sanitizers g++ 12 reports uninitialised values inside the
  # standard library's variant and regex that are not there.
  if(FPP_SANITIZE)
    target_compile_options(${target} PRIVATE -Wno-maybe-uninitialized)
  endif()
endfunction()

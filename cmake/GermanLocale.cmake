# SPDX-License-Identifier: MIT
# A German numeric locale compiled into the build tree, so the locale tests can
# switch LC_NUMERIC to a decimal comma even where the system has none installed.
# Makes <test> depend on it and sets <out_env> to "LOCPATH=<folder>", or to ""
# where localedef or the locale source is missing (the tests then switch only
# Qt's default locale). Call before fpp_add_test, which needs the environment.
function(fpp_german_locale test out_env)
  # Windows takes its locales from the system; the C library's LOCPATH is glibc's.
  find_program(FPP_LOCALEDEF localedef)
  if(WIN32 OR NOT FPP_LOCALEDEF OR NOT EXISTS /usr/share/i18n/locales/de_DE)
    set(${out_env} "" PARENT_SCOPE)
    return()
  endif()
  set(folder ${CMAKE_CURRENT_BINARY_DIR}/locales)
  set(stamp ${folder}/de_DE.UTF-8/LC_NUMERIC)
  # localedef exits non-zero on mere warnings; the stamp file tells success.
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
    COMMAND sh -c "${FPP_LOCALEDEF} -c -i de_DE -f UTF-8 ${folder}/de_DE.UTF-8 || true"
    COMMENT "Compiling the de_DE.UTF-8 locale for the locale tests")
  add_custom_target(${test}_locale DEPENDS ${stamp})
  # The test target does not exist yet; attach the dependency when it does.
  # (EVAL expands the names now; a deferred call would expand them too late.)
  cmake_language(EVAL CODE "cmake_language(DEFER CALL add_dependencies ${test} ${test}_locale)")
  set(${out_env} "LOCPATH=${folder}" PARENT_SCOPE)
endfunction()

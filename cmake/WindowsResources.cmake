# SPDX-License-Identifier: MIT
# fpp_windows_resources(TARGET "File description"): gives a program the
# application icon and its version information (packaging/windows/fpp.rc.in,
# configured with project(VERSION)), which Explorer shows. Nothing elsewhere.
include_guard(GLOBAL)
if(NOT WIN32)
  function(fpp_windows_resources)
  endfunction()
  return()
endif()

enable_language(RC)

# The holder line of the licence, e.g. "Copyright (c) 2026 Teskor".
file(STRINGS ${PROJECT_SOURCE_DIR}/LICENSE.txt FPP_RC_COPYRIGHT REGEX "^Copyright " LIMIT_COUNT 1)
if(NOT FPP_RC_COPYRIGHT)
  message(FATAL_ERROR "LICENSE.txt has no Copyright line")
endif()

# Rendered from the SVG with the other artwork (gui/util): built by
# fpp_resources, which every program waits for here.
set(FPP_RC_ICON ${PROJECT_BINARY_DIR}/gui/util/art/teskor-icon.ico)

function(fpp_windows_resources target description)
  get_target_property(name ${target} OUTPUT_NAME)
  if(NOT name)
    set(name ${target})
  endif()
  set(FPP_RC_DESCRIPTION "${description}")
  set(FPP_RC_INTERNAL_NAME ${name})
  set(FPP_RC_FILENAME ${name}${CMAKE_EXECUTABLE_SUFFIX})
  set(rc ${CMAKE_CURRENT_BINARY_DIR}/${target}.rc)
  configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/fpp.rc.in ${rc} @ONLY)
  set_source_files_properties(${rc} PROPERTIES OBJECT_DEPENDS ${FPP_RC_ICON})
  target_sources(${target} PRIVATE ${rc})
  add_dependencies(${target} fpp_resources)
endfunction()

# SPDX-License-Identifier: MIT
# The window never re-enters itself: no source of the window's layers
# serves events from inside a handler (processEvents, sendPostedEvents) or
# runs an event loop of its own (QEventLoop, exec() of a dialog), except the
# modal dialogs listed below (and Qt's static dialog functions, such as
# QMessageBox::question), which wait for the user's answer by design.
# Run as: cmake -DROOT=<source dir> -P no-reentry.cmake
cmake_minimum_required(VERSION 3.16)
set(allowed
  # Modal dialogs: the question is the user's to answer before anything goes on.
  "app/CrashReporter.cpp:dialog.exec("
  "app/MainWindow_Map.cpp:dialog.exec("
  "app/MainWindow_Records.cpp:dialog.exec("
  "gui/infoboxes.cpp:makeInfoBox(topic)->exec("
  "views/map/MapView.cpp:dialog.exec("
  # Before the application's event loop runs: waits for the window's first
  # exposure to close the splash.
  "app/Startup.cpp:QEventLoop"
  "app/Startup.cpp:loop.exec("
  # The application's own event loop.
  "app/GuardedApplication.cpp:QApplication::exec("
)
set(found "")
foreach(layer app gui views presenters)
  file(GLOB_RECURSE sources RELATIVE "${ROOT}" "${ROOT}/${layer}/*.cpp" "${ROOT}/${layer}/*.h")
  foreach(source IN LISTS sources)
    file(STRINGS "${ROOT}/${source}" lines)
    foreach(line IN LISTS lines)
      # Comments may name what the code must not do.
      string(REGEX REPLACE "//.*" "" code "${line}")
      string(REGEX MATCH
        "processEvents|sendPostedEvents|QEventLoop|[A-Za-z_]+(\\([A-Za-z_]*\\))?(\\.|->|::)exec\\("
        hit "${code}")
      if(hit AND NOT "${source}:${hit}" IN_LIST allowed)
        list(APPEND found "${source}: ${line}")
      endif()
    endforeach()
  endforeach()
endforeach()
if(found)
  list(JOIN found "\n" text)
  message(FATAL_ERROR "The window's code serves events or runs a loop of its own:\n${text}")
endif()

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
include(${CMAKE_CURRENT_LIST_DIR}/../CodeScan.cmake)
fpp_code_scan(found ROOT "${ROOT}"
  LAYERS app gui views presenters
  PATTERN "processEvents|sendPostedEvents|QEventLoop|[A-Za-z_]+(\\([A-Za-z_]*\\))?(\\.|->|::)exec\\("
  ALLOWED ${allowed})
if(found)
  list(JOIN found "\n" text)
  message(FATAL_ERROR "The window's code serves events or runs a loop of its own:\n${text}")
endif()

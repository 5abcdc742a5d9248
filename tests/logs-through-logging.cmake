# SPDX-License-Identifier: MIT
# The libraries and the window report through the logging facility
# (malvorin/Logging.h), never straight to a standard stream: no iostream,
# printf family, Qt message macros or Console writes. The command-line
# programs' own output (cli/ folders, fpp-server, the simulator, the artwork
# renderer) is what they are for and is not searched. The exceptions listed
# below write to a stream by design.
# Run as: cmake -DROOT=<source dir> -P logs-through-logging.cmake
cmake_minimum_required(VERSION 3.16)
set(allowed
  # A crash report goes to standard error as well as the log: the log file
  # may be the thing that failed.
  "app/CrashReporter.cpp:Console::err"
)
set(skipped
  # The programs' standard streams, and the log's own default output.
  "^malvorin/Console\\.cpp$"
  "^malvorin/Logging\\.cpp$"
  # The command-line programs.
  "^malvorin/cli/"
  "^measurement/cli/"
  "^measurement/catalogue/cli/"
  "^measurement/remote/server/"
  "^gui/util/artgen/"
)
include(${CMAKE_CURRENT_LIST_DIR}/CodeScan.cmake)
fpp_code_scan(found ROOT "${ROOT}"
  LAYERS malvorin measurement gui views presenters app
  PATTERN "std::(cout|cerr|clog|wcout|wcerr)|(^|[^A-Za-z0-9_])(f?printf|f?puts|putchar)\\(|q(Debug|Info|Warning|Critical|Fatal)[ (]|Console::(out|err|outBytes)\\(|(^|[^A-Za-z0-9_])(stdout|stderr)([^A-Za-z0-9_]|$)"
  # The name alone, without the character that ends or leads it.
  TRIM "^[^A-Za-z]|[^A-Za-z:_]$"
  SKIPPED ${skipped}
  ALLOWED ${allowed})
if(found)
  list(JOIN found "\n" text)
  message(FATAL_ERROR
    "Write through malvorin/Logging.h, not to a standard stream:\n${text}")
endif()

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
set(found "")
foreach(layer malvorin measurement gui views presenters app)
  file(GLOB_RECURSE sources RELATIVE "${ROOT}" "${ROOT}/${layer}/*.cpp" "${ROOT}/${layer}/*.h")
  foreach(source IN LISTS sources)
    set(skip FALSE)
    foreach(pattern IN LISTS skipped)
      if(source MATCHES "${pattern}")
        set(skip TRUE)
      endif()
    endforeach()
    if(skip)
      continue()
    endif()
    file(STRINGS "${ROOT}/${source}" lines)
    foreach(line IN LISTS lines)
      # Comments may name what the code must not do.
      string(REGEX REPLACE "//.*" "" code "${line}")
      string(REGEX MATCH
        "std::(cout|cerr|clog|wcout|wcerr)|(^|[^A-Za-z0-9_])(f?printf|f?puts|putchar)\\(|q(Debug|Info|Warning|Critical|Fatal)[ (]|Console::(out|err|outBytes)\\(|(^|[^A-Za-z0-9_])(stdout|stderr)([^A-Za-z0-9_]|$)"
        hit "${code}")
      if(hit)
        # The name alone, without the character that ends or leads it.
        string(REGEX REPLACE "^[^A-Za-z]|[^A-Za-z:_]$" "" name "${hit}")
        if(NOT "${source}:${name}" IN_LIST allowed)
          list(APPEND found "${source}: ${line}")
        endif()
      endif()
    endforeach()
  endforeach()
endforeach()
if(found)
  list(JOIN found "\n" text)
  message(FATAL_ERROR
    "Write through malvorin/Logging.h, not to a standard stream:\n${text}")
endif()

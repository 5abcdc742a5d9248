# SPDX-License-Identifier: MIT
# The scan the source checks share: every line of code (comments left out)
# in the .cpp and .h files of `layers` that matches `pattern`, except the
# files matching one of `skipped` and the hits listed in `allowed` as
# "FILE:HIT". HIT is what the pattern matched; `trim` (a regex) is removed
# from it first, to keep the name alone. The lines found are set in `out`
# as "FILE: LINE".
function(fpp_code_scan out)
  cmake_parse_arguments(PARSE_ARGV 1 scan "" "ROOT;PATTERN;TRIM" "LAYERS;SKIPPED;ALLOWED")
  set(found "")
  foreach(layer IN LISTS scan_LAYERS)
    file(GLOB_RECURSE sources RELATIVE "${scan_ROOT}"
      "${scan_ROOT}/${layer}/*.cpp" "${scan_ROOT}/${layer}/*.h")
    foreach(source IN LISTS sources)
      set(skip FALSE)
      foreach(pattern IN LISTS scan_SKIPPED)
        if(source MATCHES "${pattern}")
          set(skip TRUE)
        endif()
      endforeach()
      if(skip)
        continue()
      endif()
      file(STRINGS "${scan_ROOT}/${source}" lines)
      foreach(line IN LISTS lines)
        # Comments may name what the code must not do.
        string(REGEX REPLACE "//.*" "" code "${line}")
        string(REGEX MATCH "${scan_PATTERN}" hit "${code}")
        if(hit)
          if(scan_TRIM)
            string(REGEX REPLACE "${scan_TRIM}" "" hit "${hit}")
          endif()
          if(NOT "${source}:${hit}" IN_LIST scan_ALLOWED)
            list(APPEND found "${source}: ${line}")
          endif()
        endif()
      endforeach()
    endforeach()
  endforeach()
  set(${out} "${found}" PARENT_SCOPE)
endfunction()

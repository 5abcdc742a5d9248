# SPDX-License-Identifier: MIT
# Script mode (cmake -P), run by the windows_installer target:
# installs the build into a clean staging folder (the install step makes it
# self-contained), lists the staged files for the uninstaller, and has NSIS
# pack it. Variables: BUILD_DIR STAGE OUTFILE NAME PUBLISHER VERSION ICON
# LICENSE NSI.
file(REMOVE_RECURSE ${STAGE})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${STAGE}
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "installing into ${STAGE} failed")
endif()

# The uninstaller removes exactly what was installed, deepest folders last.
file(GLOB_RECURSE files RELATIVE ${STAGE} ${STAGE}/*)
set(lines "")
set(dirs "")
foreach(f IN LISTS files)
  string(REPLACE "/" "\\" w "${f}")
  string(APPEND lines "  Delete \"$INSTDIR\\${w}\"\n")
  get_filename_component(d "${f}" DIRECTORY)
  while(d)
    list(APPEND dirs "${d}")
    get_filename_component(d "${d}" DIRECTORY)
  endwhile()
endforeach()
list(REMOVE_DUPLICATES dirs)
list(SORT dirs ORDER DESCENDING)
foreach(d IN LISTS dirs)
  string(REPLACE "/" "\\" w "${d}")
  string(APPEND lines "  RMDir \"$INSTDIR\\${w}\"\n")
endforeach()
set(list_file ${STAGE}-uninstall.nsh)
file(WRITE ${list_file} "${lines}")

get_filename_component(out_dir ${OUTFILE} DIRECTORY)
file(MAKE_DIRECTORY ${out_dir})
execute_process(COMMAND makensis -V2 -DNAME=${NAME} -DPUBLISHER=${PUBLISHER} -DVERSION=${VERSION}
    -DSTAGE=${STAGE} -DSTAGE_LIST=${list_file} -DOUTFILE=${OUTFILE} -DICON=${ICON}
    -DLICENSE=${LICENSE} ${NSI}
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "makensis failed")
endif()
message(STATUS "Installer: ${OUTFILE}")

# SPDX-License-Identifier: MIT
# fpp_version: the header fpp/Version.h generated from project(VERSION), for
# every program (an INTERFACE library: an include folder and nothing to build).
set(FPP_ORGANISATION "Teskor")
set(FPP_APP_NAME "Roror Uzezazezud")
set(FPP_GENERATED_DIR ${PROJECT_BINARY_DIR}/generated)
configure_file(${PROJECT_SOURCE_DIR}/cmake/Version.h.in ${FPP_GENERATED_DIR}/fpp/Version.h @ONLY)
add_library(fpp_version INTERFACE)
target_include_directories(fpp_version INTERFACE ${FPP_GENERATED_DIR})
target_link_libraries(fpp_version INTERFACE Qt5::Core)

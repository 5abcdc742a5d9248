#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Cross-builds the Windows (x86_64, MinGW-w64 posix threads) libraries the
# program links against, from Debian's own source packages, into a cache
# outside the clone:
#   packaging/windows/build-deps.sh CACHE
# CACHE/prefix   Qt 5 (Core, Gui, Widgets, Network, Sql with SQLite and
#                PostgreSQL, Svg, SerialPort), libpq, fmt, spdlog, GoogleTest,
#                QCustomPlot, with CMake and qmake files
# CACHE/src      the downloaded sources
# CACHE/stamps   one file per finished part: a second run rebuilds nothing
# The cross compiler and the apt source entries are set up by setup.sh.
set -Eeuo pipefail

CACHE=${1:?usage: build-deps.sh CACHE}
HERE=$(cd "$(dirname "$0")" && pwd)
ROOT=$(cd "$HERE/../.." && pwd)
JOBS=$(nproc)
TRIPLE=x86_64-w64-mingw32
PREFIX=$CACHE/prefix
SRC=$CACHE/src
STAMPS=$CACHE/stamps
TOOLS=$CACHE/cross-bin
mkdir -p "$PREFIX" "$SRC" "$STAMPS" "$TOOLS"

# Qt's mkspec calls ${CROSS_COMPILE}g++; make that the posix-thread compiler
# whatever the system's alternative says (std::thread needs it).
for t in gcc g++; do
  ln -sf "/usr/bin/$TRIPLE-$t-posix" "$TOOLS/$TRIPLE-$t"
done
for t in ar ranlib strip windres objdump nm ld dlltool; do
  ln -sf "/usr/bin/$TRIPLE-$t" "$TOOLS/$TRIPLE-$t"
done
export PATH=$TOOLS:$PATH
CROSS=$TOOLS/$TRIPLE-

done_() { [ -f "$STAMPS/$1" ]; }
# A finished part keeps only its installed files: its build folder goes
# (Qt's alone is 2 GB).
mark() { touch "$STAMPS/$1"; rm -rf "$SRC/$1-build" "$SRC/$1-cmake.log" "$SRC/$1-build.log"; }
log() { echo "  -- $*" >&2; }

# fetch PKG: unpack the newest version of Debian source package PKG that the
# archive still serves (a security update may be listed before it is there),
# with Debian's patches applied; prints the unpacked folder.
fetch() {
  local pkg=$1 dir=$SRC/$1
  if [ ! -f "$dir/.unpacked" ]; then
    rm -rf "$dir" && mkdir -p "$dir"
    local v ok=""
    for v in $(apt-cache showsrc "$pkg" | awk '/^Version:/ {print $2}' | sort -rV | uniq); do
      if (cd "$dir" && apt-get source -qq "$pkg=$v" >"$dir/fetch.log" 2>&1); then ok=$v; break; fi
    done
    [ -n "$ok" ] || { cat "$dir/fetch.log" >&2; echo "build-deps.sh: cannot fetch source package $pkg" >&2; return 1; }
    touch "$dir/.unpacked"
  fi
  find "$dir" -mindepth 1 -maxdepth 1 -type d | head -1
}

# --- SQLite amalgamation (Debian's qtbase tarball has none in 3rdparty) ----
sqlite_amalgamation() {
  local out=$SRC/sqlite-amalgamation
  if [ ! -f "$out/sqlite3.c" ]; then
    local s; s=$(fetch sqlite3)
    log "making the SQLite amalgamation"
    mkdir -p "$SRC/sqlite-build" "$out"
    (cd "$SRC/sqlite-build" && "$s/configure" --disable-tcl >/dev/null && make -s sqlite3.c >/dev/null)
    cp "$SRC/sqlite-build/sqlite3.c" "$SRC/sqlite-build/sqlite3.h" "$SRC/sqlite-build/sqlite3ext.h" "$out/"
  fi
  echo "$out"
}

# --- libpq: the lab catalogue's PostgreSQL client ---------------------------
build_libpq() {
  done_ libpq && return 0
  local s; s=$(fetch postgresql-15)
  log "libpq"
  local b=$SRC/libpq-build
  rm -rf "$b" && mkdir -p "$b"
  (cd "$b" && CC=${CROSS}gcc AR=${CROSS}ar RANLIB=${CROSS}ranlib "$s/configure" \
     --host=$TRIPLE --prefix="$PREFIX" --without-readline --without-zlib --without-icu \
     --without-openssl --without-gssapi --without-ldap >configure.log 2>&1) ||
    { tail -30 "$b/configure.log" >&2; return 1; }
  (cd "$b" && make -s -j"$JOBS" -C src/include >/dev/null &&
    make -s -j"$JOBS" -C src/common >/dev/null && make -s -j"$JOBS" -C src/port >/dev/null &&
    make -s -j"$JOBS" -C src/interfaces/libpq >/dev/null &&
    make -s -C src/include install >/dev/null && make -s -C src/interfaces/libpq install >/dev/null &&
    make -s -C src/bin/pg_config install >/dev/null 2>&1 || true)
  [ -f "$PREFIX/lib/libpq.dll.a" ] || [ -f "$PREFIX/lib/libpq.a" ] ||
    { echo "build-deps.sh: libpq did not build" >&2; return 1; }
  mark libpq
}

# --- Qt 5 qtbase ------------------------------------------------------------
build_qtbase() {
  done_ qtbase && return 0
  local s; s=$(fetch qtbase-opensource-src)
  local sq; sq=$(sqlite_amalgamation)
  mkdir -p "$s/src/3rdparty/sqlite"
  cp "$sq"/sqlite3.c "$sq"/sqlite3.h "$sq"/sqlite3ext.h "$s/src/3rdparty/sqlite/"
  # MinGW's import libraries are lower case; Windows' own names are not.
  sed -i 's/-lSecur32/-lsecur32/; s/-lCrypt32/-lcrypt32/' "$s/src/network/ssl/ssl.pri"
  local b=$SRC/qtbase-build
  rm -rf "$b" && mkdir -p "$b"
  log "qtbase (configure)"
  (cd "$b" && "$s/configure" -prefix "$PREFIX" -opensource -confirm-license \
     -xplatform win32-g++ -device-option CROSS_COMPILE="$CROSS" \
     -release -shared -nomake examples -nomake tests \
     -qt-zlib -qt-pcre -qt-libpng -qt-libjpeg -qt-freetype -qt-harfbuzz \
     -sql-sqlite -qt-sqlite -no-opengl -no-dbus -no-icu -schannel -no-openssl \
     -no-feature-tabletevent >configure.log 2>&1) ||
    { tail -40 "$b/configure.log" >&2; return 1; }
  log "qtbase (build)"
  (cd "$b" && make -s -j"$JOBS" >build.log 2>&1 && make -s install >install.log 2>&1) ||
    { grep -m20 -B2 -A5 'error' "$b/build.log" >&2; return 1; }
  mark qtbase
}

# qmake_module NAME DIR: a Qt module built with the cross qmake
qmake_module() {
  local name=$1 s=$2 b=$SRC/$1-build
  rm -rf "$b" && mkdir -p "$b"
  log "$name"
  (cd "$b" && "$PREFIX/bin/qmake" "$s" >qmake.log 2>&1 && make -s -j"$JOBS" >build.log 2>&1 &&
    make -s install >install.log 2>&1) ||
    { grep -m20 -B2 -A5 'error' "$b"/*.log >&2; return 1; }
}

build_qtsvg() {
  done_ qtsvg && return 0
  qmake_module qtsvg "$(fetch qtsvg-opensource-src)"
  mark qtsvg
}

build_qtserialport() {
  done_ qtserialport && return 0
  local tarball=$ROOT/../shared/vendor/qtserialport-everywhere-src-5.15.8.tar.xz
  [ -f "$tarball" ] || tarball=${FPP_VENDOR:-/nonexistent}/qtserialport-everywhere-src-5.15.8.tar.xz
  [ -f "$tarball" ] || { echo "build-deps.sh: Qt Serial Port sources not found in $ROOT/../shared/vendor or FPP_VENDOR" >&2; return 1; }
  (cd "$(dirname "$tarball")" && sha256sum -c --quiet --ignore-missing SHA256SUMS) ||
    { echo "build-deps.sh: $tarball does not match SHA256SUMS" >&2; return 1; }
  local s=$SRC/qtserialport
  rm -rf "$s" && mkdir -p "$s"
  tar -xf "$tarball" -C "$s" --strip-components=1
  mkdir -p "$s/.git" # syncqt makes the module headers only inside a checkout
  qmake_module qtserialport "$s"
  mark qtserialport
}

# The PostgreSQL driver, built once libpq is there.
build_qpsql() {
  done_ qpsql && return 0
  local s; s=$(fetch qtbase-opensource-src)
  local b=$SRC/qpsql-build
  rm -rf "$b" && mkdir -p "$b"
  log "Qt's PostgreSQL driver"
  (cd "$b" && "$PREFIX/bin/qmake" "$s/src/plugins/sqldrivers/sqldrivers.pro" -- \
     PSQL_INCDIR="$PREFIX/include" PSQL_LIBDIR="$PREFIX/lib" PSQL_LIBS="-lpq" >qmake.log 2>&1 &&
    grep -q 'PostgreSQL .* yes' qmake.log &&
    make -s -j"$JOBS" sub-psql >build.log 2>&1 && make -s sub-psql-install_subtargets >install.log 2>&1) ||
    { cat "$b"/qmake.log >&2; grep -m20 -B2 -A5 'error' "$b"/*.log >&2; return 1; }
  mark qpsql
}

# cmake_dep NAME SRC [cmake args...]: a CMake project into the prefix
cmake_dep() {
  local name=$1 s=$2; shift 2
  local b=$SRC/$name-build
  rm -rf "$b"
  log "$name"
  cmake -S "$s" -B "$b" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/MinGW-w64.cmake" -DFPP_WIN_PREFIX="$PREFIX" \
    -DCMAKE_INSTALL_PREFIX="$PREFIX" "$@" >"$SRC/$name-cmake.log" 2>&1 &&
    cmake --build "$b" -j "$JOBS" >"$SRC/$name-build.log" 2>&1 &&
    cmake --install "$b" >/dev/null ||
    { tail -30 "$SRC/$name-cmake.log" "$SRC/$name-build.log" >&2; return 1; }
}

build_fmt() {
  done_ fmt && return 0
  cmake_dep fmt "$(fetch fmtlib)" -DBUILD_SHARED_LIBS=ON -DFMT_TEST=OFF -DFMT_DOC=OFF
  mark fmt
}

build_spdlog() {
  done_ spdlog && return 0
  # Against the fmt above, as Debian builds it; wide file names for the log
  # path (a profile folder may hold any character).
  cmake_dep spdlog "$(fetch spdlog)" -DBUILD_SHARED_LIBS=ON -DSPDLOG_FMT_EXTERNAL=ON \
    -DSPDLOG_WCHAR_FILENAMES=ON -DSPDLOG_BUILD_EXAMPLE=OFF -DSPDLOG_BUILD_TESTS=OFF
  mark spdlog
}

build_gtest() {
  done_ gtest && return 0
  cmake_dep gtest "$(fetch googletest)" -DBUILD_SHARED_LIBS=OFF -Dgtest_disable_pthreads=OFF
  mark gtest
}

# QCustomPlot ships as one source file; Debian builds it as a shared library.
build_qcustomplot() {
  done_ qcustomplot && return 0
  local s; s=$(fetch qcustomplot)
  local w=$SRC/qcustomplot-cmake
  mkdir -p "$w"
  cp "$s/qcustomplot.cpp" "$s/qcustomplot.h" "$w/"
  cat >"$w/CMakeLists.txt" <<'EOF'
cmake_minimum_required(VERSION 3.16)
project(qcustomplot CXX)
set(CMAKE_AUTOMOC ON)
find_package(Qt5 REQUIRED COMPONENTS Widgets PrintSupport)
add_library(qcustomplot SHARED qcustomplot.cpp)
set_target_properties(qcustomplot PROPERTIES OUTPUT_NAME QCustomPlot)
target_compile_definitions(qcustomplot PRIVATE QCUSTOMPLOT_COMPILE_LIBRARY)
target_link_libraries(qcustomplot PUBLIC Qt5::Widgets Qt5::PrintSupport)
install(TARGETS qcustomplot RUNTIME DESTINATION bin ARCHIVE DESTINATION lib LIBRARY DESTINATION lib)
install(FILES qcustomplot.h DESTINATION include)
EOF
  cmake_dep qcustomplot "$w"
  mark qcustomplot
}

echo "==> Windows libraries in $CACHE"
# Boost is header-only for us: Debian's headers serve every target.
mkdir -p "$PREFIX/include" && ln -sfn /usr/include/boost "$PREFIX/include/boost"
build_qtbase
build_qtsvg
build_qtserialport
build_libpq
build_qpsql
build_fmt
build_spdlog
build_gtest
build_qcustomplot
echo "==> Windows libraries ready"

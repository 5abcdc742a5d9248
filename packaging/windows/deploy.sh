#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Makes an installed Windows tree self-contained:
#   packaging/windows/deploy.sh DIR PREFIX
# copies the Qt plugins the programs load into DIR, then every DLL that a
# program, plugin or copied DLL imports, found in the cross prefix or the
# MinGW-w64 runtime, and nothing else. Windows' own DLLs stay out.
set -Eeuo pipefail
DIR=${1:?usage: deploy.sh DIR PREFIX}
PREFIX=${2:?usage: deploy.sh DIR PREFIX}
TRIPLE=x86_64-w64-mingw32
OBJDUMP=$TRIPLE-objdump

# Where the DLLs we ship come from, in the order Windows' loader would find
# them beside the programs.
SEARCH=("$PREFIX/bin" "$PREFIX/lib")
for d in /usr/lib/gcc/$TRIPLE/*-posix /usr/$TRIPLE/lib; do
  [ -d "$d" ] && SEARCH+=("$d")
done

# Plugins, by the folder Qt looks in beside the program: the Windows
# platform, the native style, the SQLite and PostgreSQL drivers, and ICO
# images (the window icon). SVG artwork is drawn by Qt Svg itself (the About
# window) or rendered at build time, so no SVG plugin is needed.
PLUGINS=(
  platforms/qwindows.dll
  styles/qwindowsvistastyle.dll
  sqldrivers/qsqlite.dll sqldrivers/qsqlpsql.dll
  imageformats/qico.dll
)
for p in "${PLUGINS[@]}"; do
  src=$PREFIX/plugins/$p
  [ -f "$src" ] || { echo "deploy.sh: Qt plugin $p not in $PREFIX/plugins" >&2; exit 1; }
  mkdir -p "$DIR/$(dirname "$p")"
  cp -u "$src" "$DIR/$p"
done

find_dll() { # NAME: the first copy in the search path (case-insensitive)
  local d f
  for d in "${SEARCH[@]}"; do
    f=$(find "$d" -maxdepth 1 -iname "$1" -print -quit 2>/dev/null)
    [ -n "$f" ] && { echo "$f"; return 0; }
  done
  return 1
}

imports() { # FILE: the DLL names it imports
  "$OBJDUMP" -p "$1" | sed -n 's/^\s*DLL Name: //p'
}

declare -A seen=()
queue=()
while IFS= read -r -d '' f; do queue+=("$f"); done < <(find "$DIR" -iname '*.exe' -print0 -o -iname '*.dll' -print0)
while [ ${#queue[@]} -gt 0 ]; do
  f=${queue[0]}; queue=("${queue[@]:1}")
  for dll in $(imports "$f"); do
    key=${dll,,}
    [ -n "${seen[$key]:-}" ] && continue
    seen[$key]=1
    # Already beside the programs (ours, or deployed before).
    [ -n "$(find "$DIR" -maxdepth 1 -iname "$dll" -print -quit)" ] && continue
    if src=$(find_dll "$dll"); then
      cp "$src" "$DIR/"
      queue+=("$DIR/$(basename "$src")")
    fi
    # Not found: one of Windows' own (kernel32, user32, ws2_32, ...).
  done
done

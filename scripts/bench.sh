#!/bin/bash
# Runs every benchmark program of the build (Google Benchmark); arguments go to each.
# Win32 benchmarks run under Wine in the build's prefix.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build"
cmake --build "$build" -j "$(nproc)"
"$root/scripts/wine-prefix" up "$build" >/dev/null
trap '"$root/scripts/wine-prefix" down "$build" >/dev/null' EXIT
export STELVO_BUILD_DIR="$build" STELVO_SOURCE_DIR="$root"
find "$build" -path "$build/wineprefix" -prune -o -type f -name 'bench_*' -perm -u+x -print | sort |
while read -r prog; do
  case "$prog" in
    *.exe) continue ;;                     # launcher script of a Winelib program
    *.exe.so) "$root/scripts/wine-run" "$prog" "$@" ;;
    *) "$prog" "$@" ;;
  esac
done

#!/bin/bash
# Builds everything and runs every test:
#   build/       the program and all code, with the native and the Wine tests;
#   build-asan/  the portable code again with AddressSanitizer and UBSan, and its native tests.
# Installs what is missing first; a second run rebuilds only what changed.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
jobs="$(nproc)"

"$root/scripts/setup.sh"

configure() {  # <dir> [cmake options...]
  local dir="$1"; shift
  if [ ! -f "$dir/build.ninja" ]; then
    cmake -S "$root" -B "$dir" -G Ninja "$@"
  fi
}

configure "$root/build"
configure "$root/build-asan" -DSTELVO_SANITIZE=ON
cmake --build "$root/build" -j "$jobs"
cmake --build "$root/build-asan" -j "$jobs"

status=0
ctest --test-dir "$root/build-asan" -L native -j "$jobs" --output-on-failure --no-tests=ignore || status=1
ctest --test-dir "$root/build" -j "$jobs" --output-on-failure || status=1
exit $status

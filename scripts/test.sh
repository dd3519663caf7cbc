#!/bin/bash
# Builds everything and runs every test:
#   build/       the program and all code, with the native and the Wine tests;
#   build-asan/  the portable code again with AddressSanitizer and UBSan, and its native tests.
# Installs what is missing first; a second run rebuilds only what changed. Ends with the tests
# that were skipped; exits with 0 only when every test passed.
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

# Each run's output is kept for the closing report of the tests that skipped themselves: a
# set-up machine skips none, so one there is a missing peer or a broken harness.
status=0
skipped=""
run_tests() {  # <build dir> [ctest options...]
  local dir="$1"; shift
  local out
  out="$(mktemp)"
  ctest --test-dir "$dir" -j "$jobs" --output-on-failure "$@" 2>&1 | tee "$out" || status=1
  skipped+="$(sed -n "s|^[[:space:]]*[0-9]* - \(.*\) (Skipped)\$|  ${dir#"$root/"}: \1|p" "$out")"
  skipped+=$'\n'
  rm -f "$out"
}
run_tests "$root/build-asan" -L native --no-tests=ignore
run_tests "$root/build"

skipped="$(printf '%s' "$skipped" | sed '/^$/d')"
if [ -n "$skipped" ]; then
  echo "Skipped tests (why: Testing/Temporary/LastTest.log in the build directory):"
  echo "$skipped"
else
  echo "Skipped tests: none"
fi
exit $status

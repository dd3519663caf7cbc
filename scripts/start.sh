#!/bin/bash
# Builds the program and starts it under Wine, in the build's own prefix, on this desktop.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/setup.sh"
if [ ! -f "$root/build/build.ninja" ]; then
  cmake -S "$root" -B "$root/build" -G Ninja
fi
cmake --build "$root/build" -j "$(nproc)"
program="$root/build/app/stelvo.exe.so"
if [ ! -f "$program" ]; then
  echo "start: the application is not built yet; only the libraries and their tests exist." >&2
  exit 1
fi
export WINEPREFIX="$root/build/wineprefix"
export WINEDEBUG="${WINEDEBUG:--all}"
if [ ! -f "$WINEPREFIX/.stelvo-prefix" ]; then
  "$root/scripts/wine-prefix" up "$root/build" >/dev/null
  "$root/scripts/wine-prefix" down "$root/build" >/dev/null
fi
if [ -z "${DISPLAY:-}" ]; then
  echo "start: no DISPLAY; starting the program on the harness's Xvfb display" >&2
  "$root/scripts/xvfb" up "$root/build"
  DISPLAY="$(cat "$root/build/xvfb/display")"
  export DISPLAY
fi
exec /usr/lib/wine/wine64 "$program" "$@"

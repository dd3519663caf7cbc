#!/bin/bash
# Runs a Winelib test program on a display of 8 bits per pixel, for the palette paths: its own
# Xvfb and its own Wine prefix (made once in the build), since Wine 8 takes the display per
# desktop and the harness's desktop is on the true-colour display.
#   gv_win_palette_display.sh <program.exe.so> [args...]
set -euo pipefail
prog="$1"; shift
build="${STELVO_BUILD_DIR:?STELVO_BUILD_DIR must name the build directory}"
dir="$build/tests/gv/win/palette-display"
mkdir -p "$dir"
export WINEPREFIX="$dir/wineprefix"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
export WINEDLLPATH="$(dirname "$prog")"
wine=/usr/lib/wine/wine64
server=/usr/lib/wine/wineserver

exec 3>"$dir/displayfd"
Xvfb -displayfd 3 -screen 0 800x600x8 -nolisten tcp >"$dir/xvfb.log" 2>&1 &
xvfb=$!
exec 3>&-
stop() {
  "$server" -k 2>/dev/null || true
  "$server" -w 2>/dev/null || true
  kill "$xvfb" 2>/dev/null || true
}
trap stop EXIT
for _ in $(seq 100); do
  if [ -s "$dir/displayfd" ]; then break; fi
  sleep 0.1
done
DISPLAY=":$(head -n1 "$dir/displayfd" | tr -d '[:space:]')"
export DISPLAY
version="$($wine --version 2>/dev/null || echo unknown)"
if [ ! -f "$WINEPREFIX/.stelvo-prefix" ] || [ "$(cat "$WINEPREFIX/.stelvo-prefix")" != "$version" ]; then
  rm -rf "$WINEPREFIX"
  mkdir -p "$WINEPREFIX"
  "$wine" wineboot -i >/dev/null 2>&1 || true
  "$wine" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
  echo "$version" > "$WINEPREFIX/.stelvo-prefix"
fi
"$wine" "$prog" "$@"

#!/bin/bash
# Builds Stelvo and starts it under Wine, in a prefix and (without DISPLAY) on an Xvfb display
# of its own, build/wineprefix-stelvo and build/xvfb-stelvo: the tests' harness ends its own
# prefix's wineserver and its own display when a test run ends (scripts/wine-prefix down), and
# so never ends a Stelvo that runs meanwhile.
#
# Without a video input device (no /dev/video*), the project's virtual camera is registered as
# one, playing a clip of the printed target that the build renders (build/demo/target.tif), so
# that "Connect Input Device..." has a live source at once. Without a display (DISPLAY unset),
# a private Xvfb display is started and named, and Stelvo runs there until it is closed or
# interrupted (Ctrl-C); a screenshot can be taken meanwhile from another terminal.
#   STELVO_CLIP=<file>  play this file (it must exist) on the virtual camera instead
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build"
source "$root/scripts/start-clip"
start_clip "$build"
targets=(stelvo virtualcam virtualcam_register "${clip_targets[@]}")
"$root/scripts/setup.sh"

export WINEPREFIX="$build/wineprefix-stelvo"
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
wine=/usr/lib/wine/wine64
mkdir -p "$build"

if [ -z "${DISPLAY:-}" ]; then
  "$root/scripts/xvfb" up "$build" xvfb-stelvo >/dev/null
  trap '"$root/scripts/xvfb" down "$build" xvfb-stelvo >/dev/null' EXIT
  DISPLAY="$(cat "$build/xvfb-stelvo/display")"
  export DISPLAY
  # No window manager runs there: unmanaged windows.
  managed=N
else
  # On a person's desktop the window manager frames the window.
  managed=Y
fi

# The prefix is made once (or given Wine's title-bar font), while the build runs.
prefix_job=""
marlett="$WINEPREFIX/drive_c/windows/Fonts/marlett.ttf"
if [ ! -f "$WINEPREFIX/.stelvo-prefix" ] || [ ! -e "$marlett" ]; then
  echo "start: making the Wine prefix $WINEPREFIX (once)" >&2
  "$root/scripts/wine-prefix" make "$WINEPREFIX" >/dev/null &
  prefix_job=$!
fi
if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$root" -B "$build" -G Ninja
fi
cmake --build "$build" -j "$(nproc)" --target "${targets[@]}"
if [ -n "$prefix_job" ]; then wait "$prefix_job"; fi
"$wine" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d "$managed" /f >/dev/null 2>&1 ||
  true
if [ "$managed" = N ]; then
  echo "start: no DISPLAY; Stelvo runs on a private Xvfb display $DISPLAY" >&2
  echo "start: screenshot: DISPLAY=$DISPLAY import -window root stelvo.png  (Ctrl-C ends Stelvo)" >&2
fi

camera_dir="$build/tools/virtualcam"
if ! compgen -G "/dev/video*" >/dev/null; then
  WINEDLLPATH="$camera_dir" "$wine" "$camera_dir/virtualcam_register.exe.so" >/dev/null
  export WINEDLLPATH="$camera_dir" STELVO_VIRTUALCAM_SOURCE="file:$clip"
  export STELVO_VIRTUALCAM_FPS="${STELVO_VIRTUALCAM_FPS:-25}"
  echo "start: no video input device; the virtual camera plays $clip" >&2
fi

# Wine gives a program without a console no Ctrl-C: an interrupt here ends it instead.
"$wine" "$build/app/stelvo.exe.so" "$@" &
program=$!
trap 'kill -TERM "$program" 2>/dev/null' INT TERM
status=0
wait "$program" || status=$?
if kill -0 "$program" 2>/dev/null; then wait "$program" || status=$?; fi
exit "$status"

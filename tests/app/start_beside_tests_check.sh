#!/bin/bash
# A Stelvo that scripts/start.sh started outlives a test run of the same build. start.sh runs
# from a folder of its own, without a display: its build there holds the real build's program,
# virtual camera and clip, and its install and build steps are stand-ins that do nothing. While
# Stelvo's window is up, the harness's prefix and display of that build go down, as at the end
# of every test run (scripts/wine-prefix down: its wineserver -k and its display's end; "up"
# is left out, since it would make a second prefix of 700 MB). Stelvo and its window must
# still be there, and go only when start.sh is interrupted. Stelvo's prefix stays in the work
# folder, made once.
#   start_beside_tests_check.sh <source dir> <build dir> <work dir>
set -u
root="$1"
real="$2"
work="$3"
copy="$work/start"
build="$copy/build"
mkdir -p "$copy/scripts" "$copy/bin" "$build/tools"
for script in start.sh start-clip wine-prefix xvfb; do
  ln -sfn "$root/scripts/$script" "$copy/scripts/$script"
done
for step in scripts/setup.sh bin/cmake; do
  printf '#!/bin/bash\nexit 0\n' >"$copy/$step"
  chmod +x "$copy/$step"
done
touch "$build/build.ninja"
ln -sfn "$real/app" "$build/app"
ln -sfn "$real/demo" "$build/demo"
ln -sfn "$real/tools/virtualcam" "$build/tools/virtualcam"
if [ ! -f "$real/app/stelvo.exe.so" ]; then
  echo "no $real/app/stelvo.exe.so: build the stelvo target first" >&2
  exit 1
fi

PATH="$copy/bin:$PATH" env -u DISPLAY "$copy/scripts/start.sh" >"$work/start.log" 2>&1 </dev/null &
start=$!
# Stelvo's process, started by start.sh, and the display start.sh gave it.
program=""
display=""
shown() {
  [ -n "$display" ] && DISPLAY="$display" xwininfo -root -tree 2>/dev/null | grep -q '"Stelvo"'
}
# The first run makes Stelvo's prefix.
for _ in $(seq 1200); do
  if [ -z "$program" ]; then
    program="$(ps -o pid=,args= --ppid "$start" | awk '/stelvo\.exe\.so/ {print $1}')"
    if [ -n "$program" ]; then
      display="$(tr '\0' '\n' <"/proc/$program/environ" | sed -n 's/^DISPLAY=//p')"
    fi
  fi
  if shown || ! kill -0 "$start" 2>/dev/null; then break; fi
  sleep 0.1
done
failures=0
if ! shown || [ -z "$program" ]; then
  echo "Stelvo did not come up; start.sh said:" >&2
  cat "$work/start.log" >&2
  kill -TERM "$start" 2>/dev/null
  wait "$start"
  exit 1
fi

harness_xvfb="$(cat "$build/xvfb/pid" 2>/dev/null)"
"$root/scripts/wine-prefix" down "$build" >"$work/harness.log" 2>&1 || failures=$((failures + 1))
# "down" waits for the harness's wineserver, whose end kills its programs at once; its display
# is ended by a signal, waited for here.
for _ in $(seq 100); do
  if [ -z "$harness_xvfb" ] || ! kill -0 "$harness_xvfb" 2>/dev/null; then break; fi
  sleep 0.1
done
if [ "$failures" -ne 0 ]; then
  echo "wine-prefix down failed:" >&2
  cat "$work/harness.log" >&2
fi
if ! kill -0 "$program" 2>/dev/null || ! shown; then
  echo "the harness's wine-prefix down ended Stelvo or its display" >&2
  failures=$((failures + 1))
fi

kill -TERM "$start" 2>/dev/null
wait "$start"
for _ in $(seq 100); do
  if ! shown; then break; fi
  sleep 0.1
done
if kill -0 "$program" 2>/dev/null || shown; then
  echo "Stelvo or its display outlived start.sh" >&2
  kill -TERM "$program" 2>/dev/null
  failures=$((failures + 1))
fi
exit "$failures"

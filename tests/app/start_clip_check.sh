#!/bin/bash
# The clip check of scripts/start.sh (start_clip, from scripts/start-clip) refuses a STELVO_CLIP
# that names no file, without making anything at that name, and takes one that does; start.sh
# runs it before it installs, builds or starts anything. start.sh runs here only from a folder
# of its own in which the steps it takes next (setup.sh, wine-prefix, xvfb) are stand-ins that
# leave a mark and fail: nothing is ever installed, built or started.
#   start_clip_check.sh <source dir> <work dir>
set -u
root="$1"
work="$2"
rm -rf "$work"
mkdir -p "$work/a folder"
cd "$work"
failures=0
# Each clip as given: a missing file in a missing folder, a relative name, a folder.
for clip in "$work/no such folder/clip.avi" "missing.tif" "a folder"; do
  out="$(STELVO_CLIP="$clip" bash -c 'source "$1"; start_clip "$2"' check \
           "$root/scripts/start-clip" "$work/build" 2>&1 </dev/null)"
  code=$?
  expected="start: STELVO_CLIP names no file: $clip (unset it for the target clip)"
  if [ "$code" -ne 2 ] || [ "$out" != "$expected" ]; then
    echo "STELVO_CLIP=$clip: exit $code, said:"$'\n'"$out" >&2
    failures=$((failures + 1))
  fi
done
if [ -e "$work/no such folder" ] || [ -e "$work/missing.tif" ]; then
  echo "a file was made at the clip's name" >&2
  failures=$((failures + 1))
fi
# A file is taken by its full name, with nothing to build for it; no STELVO_CLIP plays the
# target clip the build renders.
touch "$work/a folder/clip.tif"
for case in "$work/a folder/clip.tif|$work/a folder/clip.tif|" "|$work/build/demo/target.tif|demo_clip"; do
  IFS='|' read -r given clip targets <<<"$case"
  out="$(cd "$work/a folder" && STELVO_CLIP="${given:+clip.tif}" bash -c \
           'source "$1"; start_clip "$2"; echo "$clip|${clip_targets[*]}"' check \
           "$root/scripts/start-clip" "$work/build" 2>&1 </dev/null)"
  if [ "$out" != "$clip|$targets" ]; then
    echo "STELVO_CLIP=${given:+clip.tif}: said $out, not $clip|$targets" >&2
    failures=$((failures + 1))
  fi
done
# start.sh refuses a clip that names no file before any step: none of them ran, nothing was
# made beside its scripts.
copy="$work/start"
mkdir -p "$copy/scripts"
ln -s "$root/scripts/start.sh" "$root/scripts/start-clip" "$copy/scripts/"
for step in setup.sh wine-prefix xvfb; do
  printf '#!/bin/bash\necho %s >>"%s/ran"\nexit 1\n' "$step" "$copy" >"$copy/scripts/$step"
  chmod +x "$copy/scripts/$step"
done
clip="$work/missing.avi"
# Without a display, so that a display is one of the stand-ins' steps too.
out="$(env -u DISPLAY STELVO_CLIP="$clip" "$copy/scripts/start.sh" 2>&1 </dev/null)"
code=$?
expected="start: STELVO_CLIP names no file: $clip (unset it for the target clip)"
made="$(ls -A "$copy" | paste -sd ' ')"
if [ "$code" -ne 2 ] || [ "$out" != "$expected" ] || [ "$made" != scripts ]; then
  echo "start.sh with STELVO_CLIP=$clip: exit $code, said:"$'\n'"$out" >&2
  echo "ran first: $(cat "$copy/ran" 2>/dev/null); made: $made" >&2
  failures=$((failures + 1))
fi
exit "$failures"

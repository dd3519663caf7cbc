#!/bin/bash
# scripts/start.sh refuses a STELVO_CLIP that names no file, at once (before it installs,
# builds or starts anything) and without making anything at that name.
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
  out="$(STELVO_CLIP="$clip" "$root/scripts/start.sh" 2>&1 </dev/null)"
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
exit "$failures"

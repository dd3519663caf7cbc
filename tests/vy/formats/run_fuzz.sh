#!/bin/sh
# Builds the formats' fuzz target with clang++ (libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer) from the imaging toolkit's portable sources and runs it for a
# bounded time over the fixtures as seeds. Any crash or sanitizer report fails the run.
#   run_fuzz.sh <work directory> [seconds]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../../.." && pwd)
work=${1:?work directory}
seconds=${2:-60}
mkdir -p "$work"

# The core and every format but the Win32 ones.
sources=$(ls "$root"/vy/*.cpp "$root"/vy/formats/*.cpp | grep -v -e '_win\.cpp$' -e '/vy_avi\.cpp$')
binary="$work/fuzz_formats"
clang++ -std=c++20 -O1 -g -fno-omit-frame-pointer \
    -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all \
    -I"$root" $(pkg-config --cflags libpng libjpeg libtiff-4 libexif zlib 2>/dev/null || true) \
    "$here/fuzz_formats.cpp" $sources \
    -lpng -ljpeg -ltiff -lexif -lz -o "$binary"

# New inputs go to a corpus of this run; the fixtures are read only.
corpus="$work/fuzz_corpus"
rm -rf "$corpus"
mkdir -p "$corpus"
cd "$work"
exec "$binary" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
    -print_final_stats=1 "$corpus" "$here/data"

#!/bin/sh
# Builds the formats' fuzz target with clang++ (libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer) from the imaging toolkit's portable sources and runs it over the
# committed inputs: the fixtures (data/) and what earlier runs found (fuzz_corpus/).
#   run_fuzz.sh <work directory>
#       replays every committed input, then a fixed number of runs from a fixed seed, so the
#       result is the same on every run; any finding fails it.
#   run_fuzz.sh --long <work directory> [seconds]
#       a random run for that long (default 600 s); new inputs go to <work>/fuzz_corpus and
#       findings to <work>/crash-*: add each one to fuzz_corpus/ with its fix.
#   run_fuzz.sh --memory <work directory>
#       the peak resident memory of each committed input alone, in MB, the worst last.
# Memory is held to 256 MB in all, 256 MB in one allocation: readers must refuse a header
# that claims more before they allocate it.
set -eu
mode=replay
case "${1:-}" in --long|--memory) mode=${1#--}; shift ;; esac
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../../.." && pwd)
work=${1:?work directory}
seconds=${2:-600}
seed=1801
runs=25000
mkdir -p "$work"

# The core and every format but the Win32 ones; rebuilt when a source or header is newer.
sources=$(ls "$root"/vy/*.cpp "$root"/vy/formats/*.cpp | grep -v -e '_win\.cpp$' -e '/vy_avi\.cpp$')
binary="$work/fuzz_formats"
newest=$(ls -t $sources "$root"/vy/*.h "$root"/vy/formats/*.h "$here/fuzz_formats.cpp" | head -n 1)
if [ ! -f "$binary" ] || [ "$newest" -nt "$binary" ]; then
    clang++ -std=c++20 -O1 -g -fno-omit-frame-pointer \
        -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all \
        -I"$root" $(pkg-config --cflags libpng libjpeg libtiff-4 libexif zlib 2>/dev/null || true) \
        "$here/fuzz_formats.cpp" $sources \
        -lpng -ljpeg -ltiff -lexif -lz -o "$binary.new"
    mv "$binary.new" "$binary"
fi

limits="-timeout=10 -rss_limit_mb=256 -malloc_limit_mb=256 -max_len=65536"
# Freed memory is held back by AddressSanitizer to catch late uses; a smaller hold keeps the
# memory of earlier inputs out of the limit.
export ASAN_OPTIONS=quarantine_size_mb=32:detect_leaks=1
cd "$work"
case $mode in
replay)
    # A scratch corpus first: libFuzzer writes new inputs there, never into the committed ones.
    rm -rf scratch_corpus
    mkdir scratch_corpus
    exec "$binary" -seed=$seed -runs=$runs $limits -print_final_stats=1 \
        -artifact_prefix="$work/" scratch_corpus "$here/data" "$here/fuzz_corpus"
    ;;
long)
    mkdir -p fuzz_corpus
    exec "$binary" -max_total_time="$seconds" $limits -print_final_stats=1 \
        -artifact_prefix="$work/" fuzz_corpus "$here/data" "$here/fuzz_corpus"
    ;;
memory)
    for input in "$here"/data/* "$here"/fuzz_corpus/*; do
        peak=$(/usr/bin/time -f %M "$binary" $limits "$input" 2>&1 >/dev/null | tail -n 1)
        echo "$((peak / 1024)) MB $(basename "$input")"
    done | sort -n
    ;;
esac

#!/bin/sh
# Builds the mask pattern engine's fuzz target with clang++ (libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs it over the committed seeds (pattern_fuzz_seeds/).
#   run_fuzz_pattern.sh <work directory>
#       replays every seed, then a fixed number of runs from a fixed seed, so the result is the
#       same on every run; any finding fails it.
#   run_fuzz_pattern.sh --long <work directory> [seconds]
#       a random run for that long (default 600 s); findings go to <work>/crash-*: add each one
#       to pattern_fuzz_seeds/ with its fix.
set -eu
mode=replay
case "${1:-}" in --long) mode=long; shift ;; esac
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../../.." && pwd)
work=${1:?work directory}
seconds=${2:-600}
seed=2707
runs=30000
mkdir -p "$work"

sources=$(ls "$root"/zan/controls/zan_pattern_*.cpp)
binary="$work/fuzz_zan_pattern"
newest=$(ls -t $sources "$root"/zan/controls/zan_pattern.h "$here/fuzz_zan_pattern.cpp" | head -n 1)
if [ ! -f "$binary" ] || [ "$newest" -nt "$binary" ]; then
    clang++ -std=c++20 -O1 -g -fno-omit-frame-pointer \
        -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all \
        -I"$root" "$here/fuzz_zan_pattern.cpp" $sources -o "$binary.new"
    mv "$binary.new" "$binary"
fi

limits="-timeout=10 -rss_limit_mb=512 -max_len=2048"
export ASAN_OPTIONS=detect_leaks=1
cd "$work"
case $mode in
replay)
    rm -rf scratch_corpus
    mkdir scratch_corpus
    exec "$binary" -seed=$seed -runs=$runs $limits -print_final_stats=1 \
        -artifact_prefix="$work/" scratch_corpus "$here/pattern_fuzz_seeds"
    ;;
long)
    mkdir -p long_corpus
    exec "$binary" -max_total_time="$seconds" $limits -print_final_stats=1 \
        -artifact_prefix="$work/" long_corpus "$here/pattern_fuzz_seeds"
    ;;
esac

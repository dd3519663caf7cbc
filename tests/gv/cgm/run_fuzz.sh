#!/bin/sh
# Builds the metafile player's two fuzz targets (binary and clear text) with clang++
# (libFuzzer, AddressSanitizer and UndefinedBehaviorSanitizer) from the drawing library's
# portable sources and runs each over the committed metafiles of data/ and fuzz_corpus/.
#   run_fuzz.sh <work directory>
#       replays every committed input, then a fixed number of runs from a fixed seed, so the
#       result is the same on every run; any finding fails it.
#   run_fuzz.sh --long <work directory> [seconds]
#       a random run for that long per target (default 600 s); new inputs go to
#       <work>/corpus_*, findings to <work>/crash-*: add each one to fuzz_corpus/ with its fix.
set -eu
mode=replay
if [ "${1:-}" = --long ]; then mode=long; shift; fi
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../../.." && pwd)
work=${1:?work directory}
seconds=${2:-600}
seed=1801
runs=20000
mkdir -p "$work" "$here/fuzz_corpus"

# The portable library's sources are the first list of gv/CMakeLists.txt.
# The portable library's sources are the first list of gv/CMakeLists.txt.
sources=$(ls "$root"/gv/cgm/*.cpp
          sed -n '1,/^stelvo_library(gv_win/s/^  \([a-z_]*\.cpp\))\{0,1\}$/\1/p' "$root/gv/CMakeLists.txt" |
              sed "s|^|$root/gv/|")
newest_header=$(ls -t "$root"/gv/*.h "$root"/gv/cgm/*.h | head -n 1)
# Clang spells the byte shuffle of the RGB driver's zoom differently.
flags="-std=c++20 -O1 -g -fno-omit-frame-pointer -fno-sanitize-recover=all -I$root"
flags="$flags -D__builtin_shuffle=__builtin_shufflevector $(pkg-config --cflags freetype2)"
sanitize=address,undefined
# Each object is rebuilt when its source or any header is newer.
mkdir -p "$work/obj"
object_of() { echo "$work/obj/$(basename "$(dirname "$1")")_$(basename "$1" .cpp).o"; }
objects=""
for source in $sources; do objects="$objects $(object_of "$source")"; done
for source in $sources; do
    object=$(object_of "$source")
    if [ ! -f "$object" ] || [ "$source" -nt "$object" ] || [ "$newest_header" -nt "$object" ]; then
        echo "$source $object"
    fi
done | xargs -r -n 2 -P 4 sh -c "clang++ $flags -fsanitize=fuzzer-no-link,$sanitize -c \"\$0\" -o \"\$1\""

limits="-timeout=10 -rss_limit_mb=512 -malloc_limit_mb=256 -max_len=65536"
export ASAN_OPTIONS=quarantine_size_mb=32:detect_leaks=1
status=0
for target in bin txt; do
    binary="$work/fuzz_cgm_$target"
    define=""
    [ $target = bin ] && define=-DCGM_FUZZ_BINARY
    clang++ $flags $define -fsanitize=fuzzer,$sanitize "$here/fuzz_cgm_play.cpp" $objects \
        $(pkg-config --libs freetype2) -o "$binary"
    cd "$work"
    if [ $mode = replay ]; then
        rm -rf "scratch_$target"
        mkdir "scratch_$target"
        "$binary" -seed=$seed -runs=$runs $limits -print_final_stats=1 \
            -artifact_prefix="$work/" "scratch_$target" "$here/data" "$here/fuzz_corpus" || status=1
    else
        mkdir -p "corpus_$target"
        "$binary" -max_total_time="$seconds" $limits -print_final_stats=1 \
            -artifact_prefix="$work/" "corpus_$target" "$here/data" "$here/fuzz_corpus" || status=1
    fi
done
exit $status

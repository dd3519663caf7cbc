#!/bin/sh
# Builds the fuzz targets of the scripting runtime with clang's libFuzzer (and AddressSanitizer
# and UndefinedBehaviorSanitizer) and runs each for a bounded time over its committed seeds.
# Usage: run_fuzz.sh <source dir> <work dir> [seconds per target]
set -eu
src=$1
work=$2
seconds=${3:-60}
cxx=${CLANGXX:-clang++}
sanitize="address,undefined"
flags="-std=c++20 -g -O1 -fno-omit-frame-pointer -fno-sanitize-recover=all -I$src"

mkdir -p "$work/obj"
# The runtime and the chunk writer, instrumented for coverage; rebuilt when a source or any
# header of the runtime is newer than the object.
newest_header=$(ls -t "$src"/kel/*.h "$src"/tests/kel/*.h | head -n 1)
objects=""
for source in "$src"/kel/*.cpp "$src"/tests/kel/kel_chunk_writer.cpp; do
    objects="$objects $work/obj/$(basename "$source" .cpp).o"
done
for source in "$src"/kel/*.cpp "$src"/tests/kel/kel_chunk_writer.cpp; do
    object="$work/obj/$(basename "$source" .cpp).o"
    if [ ! -f "$object" ] || [ "$source" -nt "$object" ] || [ "$newest_header" -nt "$object" ]; then
        echo "$source $object"
    fi
done | xargs -r -n 2 -P 4 sh -c "$cxx $flags -fsanitize=fuzzer-no-link,$sanitize -c \"\$0\" -o \"\$1\""

status=0
for target in fuzz_load fuzz_parse; do
    "$cxx" $flags -fsanitize=fuzzer,$sanitize "$src/tests/kel/$target.cpp" $objects \
        -o "$work/$target"
    corpus="$work/corpus_$target"
    mkdir -p "$corpus"
    echo "== $target: $seconds s"
    # Huge allocations fail (the runtime then reports memory exhaustion) instead of ending the run.
    ASAN_OPTIONS=allocator_may_return_null=1:max_allocation_size_mb=256:detect_leaks=1 \
        "$work/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -print_final_stats=1 -artifact_prefix="$work/$target-" "$corpus" \
        "$src/tests/kel/fuzz_seeds/${target#fuzz_}" || status=1
done
exit $status

#!/bin/sh
# Builds the fuzz targets of the scripting runtime with clang's libFuzzer (and AddressSanitizer
# and UndefinedBehaviorSanitizer) and runs each over its committed seeds.
# Usage: run_fuzz.sh <source dir> <work dir>
#            replays the seeds, then a fixed number of runs from a fixed seed, so the result
#            is the same on every run; any finding fails it.
#        run_fuzz.sh --long <source dir> <work dir> [seconds per target]
#            a random run for that long (default 600 s); new inputs go to <work>/corpus_*,
#            findings to <work>/fuzz_*-crash-*: add each one to fuzz_seeds/ with its fix.
set -eu
long=0
if [ "${1:-}" = --long ]; then long=1; shift; fi
src=$1
work=$2
seconds=${3:-600}
seed=1801
runs=20000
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
    if [ $long = 1 ]; then
        mkdir -p "$corpus"
        echo "== $target: $seconds s"
        budget="-max_total_time=$seconds"
    else
        # A scratch corpus: libFuzzer writes new inputs there, never into the seeds.
        rm -rf "$corpus"
        mkdir -p "$corpus"
        echo "== $target: seed $seed, $runs runs"
        budget="-seed=$seed -runs=$runs"
    fi
    # Huge allocations fail (the runtime then reports memory exhaustion) instead of ending the
    # run; a small hold of freed memory keeps earlier inputs' memory out of the 256 MB limit.
    ASAN_OPTIONS=allocator_may_return_null=1:max_allocation_size_mb=256:detect_leaks=1:quarantine_size_mb=32 \
        "$work/$target" $budget -timeout=10 -rss_limit_mb=256 -malloc_limit_mb=256 \
        -print_final_stats=1 -artifact_prefix="$work/$target-" "$corpus" \
        "$src/tests/kel/fuzz_seeds/${target#fuzz_}" || status=1
done
exit $status

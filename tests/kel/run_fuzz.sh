#!/bin/bash
# The scripting runtime's two fuzz targets (chunk loading and parsing), each over its committed
# seeds in fuzz_seeds/ (the parser's large ones in parse_once/, run once each); modes as in
# tests/support/fuzz_run.sh (--long, --memory). The time-out is the runtime's bound of 2 s per
# MB of source, for the largest input (1 MB).
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../support/fuzz_run.sh"
fuzz_sources="$(ls "$fuzz_root"/kel/*.cpp) $here/kel_chunk_writer.cpp"
fuzz_headers="$fuzz_root/kel/*.h $here/*.h"
fuzz_seed=1801
fuzz_runs=20000
fuzz_limits="-timeout=2 -rss_limit_mb=256 -malloc_limit_mb=256"
# Huge allocations fail (the runtime then reports memory exhaustion) instead of ending the run;
# a small hold of freed memory keeps earlier inputs' memory out of the 256 MB limit.
export ASAN_OPTIONS=allocator_may_return_null=1:max_allocation_size_mb=256:detect_leaks=1:quarantine_size_mb=32
fuzz_target fuzz_load "$here/fuzz_load.cpp" "" "$here/fuzz_seeds/load"
fuzz_target fuzz_parse "$here/fuzz_parse.cpp" "" "$here/fuzz_seeds/parse" \
    "$here/fuzz_seeds/parse_once"
fuzz_main "$@"

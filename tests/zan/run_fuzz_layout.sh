#!/bin/bash
# The layout's fuzz target over the committed attribute lists (layout_fuzz_corpus/); modes as
# in tests/support/fuzz_run.sh (--long, --memory).
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../support/fuzz_run.sh"
fuzz_sources="$(ls "$fuzz_root"/zan/zan_*.cpp "$fuzz_root"/kel/*.cpp) $here/zan_driver_double.cpp"
fuzz_headers="$fuzz_root/zan/*.h $fuzz_root/kel/*.h $here/zan_driver_double.h"
fuzz_seed=1801
fuzz_runs=20000
fuzz_limits="-timeout=10 -rss_limit_mb=512 -max_len=1024"
export ASAN_OPTIONS=detect_leaks=1
fuzz_target fuzz_zan_layout "$here/fuzz_zan_layout.cpp" "" "$here/layout_fuzz_corpus"
fuzz_main "$@"

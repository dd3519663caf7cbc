#!/bin/bash
# The mask pattern engine's fuzz target over the committed seeds (pattern_fuzz_seeds/); modes as
# in tests/support/fuzz_run.sh (--long, --memory).
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../../support/fuzz_run.sh"
fuzz_sources=$(ls "$fuzz_root"/zan/controls/zan_pattern_*.cpp)
fuzz_headers="$fuzz_root/zan/controls/zan_pattern.h"
fuzz_seed=2707
fuzz_runs=30000
fuzz_limits="-timeout=10 -rss_limit_mb=512 -max_len=2048"
export ASAN_OPTIONS=detect_leaks=1
fuzz_target fuzz_zan_pattern "$here/fuzz_zan_pattern.cpp" "" "$here/pattern_fuzz_seeds"
fuzz_main "$@"

#!/bin/bash
# The text's two fuzz targets (TrueType files and stroke fonts) over the committed files of
# fuzz_corpus/ttf and fuzz_corpus/vfont; modes as in tests/support/fuzz_run.sh (--long,
# --memory).
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../support/fuzz_run.sh"
. "$here/fuzz_gv_library.sh"
fuzz_sources=$fuzz_gv_sources
fuzz_seed=1801
fuzz_runs=5000
fuzz_limits="-timeout=10 -rss_limit_mb=512 -malloc_limit_mb=256 -max_len=16384"
export ASAN_OPTIONS=quarantine_size_mb=32:detect_leaks=1
fuzz_target fuzz_ttf "$here/fuzz_text.cpp" "" "$here/fuzz_corpus/ttf"
fuzz_target fuzz_vfont "$here/fuzz_text.cpp" -DGV_FUZZ_VFONT "$here/fuzz_corpus/vfont"
fuzz_main "$@"

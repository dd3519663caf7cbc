#!/bin/bash
# The text's two fuzz targets (TrueType files and stroke fonts) over the committed files of
# fuzz_corpus/ttf and fuzz_corpus/vfont; modes as in tests/support/fuzz_run.sh (--long,
# --memory).
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../support/fuzz_run.sh"
# The portable drawing library (the first list of gv/CMakeLists.txt).
fuzz_sources=$(sed -n '1,/^stelvo_library(gv_win/s/^  \([a-z_]*\.cpp\))\{0,1\}$/\1/p' \
                   "$fuzz_root/gv/CMakeLists.txt" | sed "s|^|$fuzz_root/gv/|")
fuzz_headers="$fuzz_root/gv/*.h"
# Clang spells the byte shuffle of the RGB driver's zoom differently.
fuzz_flags="-D__builtin_shuffle=__builtin_shufflevector $(pkg-config --cflags freetype2)"
fuzz_libs=$(pkg-config --libs freetype2)
fuzz_seed=1801
fuzz_runs=5000
fuzz_limits="-timeout=10 -rss_limit_mb=512 -malloc_limit_mb=256 -max_len=16384"
export ASAN_OPTIONS=quarantine_size_mb=32:detect_leaks=1
fuzz_target fuzz_ttf "$here/fuzz_text.cpp" "" "$here/fuzz_corpus/ttf"
fuzz_target fuzz_vfont "$here/fuzz_text.cpp" -DGV_FUZZ_VFONT "$here/fuzz_corpus/vfont"
fuzz_main "$@"

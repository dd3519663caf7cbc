#!/bin/bash
# The metafile player's two fuzz targets (binary and clear text) over the committed metafiles of
# data/ and fuzz_corpus/; modes as in tests/support/fuzz_run.sh (--long, --memory).
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../../support/fuzz_run.sh"
. "$here/../fuzz_gv_library.sh"
# The player and the portable drawing library.
fuzz_sources="$(ls "$fuzz_root"/gv/cgm/*.cpp) $fuzz_gv_sources"
fuzz_headers="$fuzz_headers $fuzz_root/gv/cgm/*.h"
fuzz_seed=1801
fuzz_runs=20000
# Every committed input plays in well under 0.1 s and allocates a few MB here; a play of 3 s
# or one allocation of 128 MB is a finding (a huge circle marker walked whole took 20 s, a
# claimed cell count 201 MB at once).
fuzz_limits="-timeout=3 -rss_limit_mb=512 -malloc_limit_mb=128 -max_len=65536"
export ASAN_OPTIONS=quarantine_size_mb=32:detect_leaks=1
# The text paths need fonts: the file names the TrueType text looks for, linked to Debian's
# fonts-liberation as for the tests (tests/gv/CMakeLists.txt).
GVDIR=$(mktemp -d)
export GVDIR
trap 'rm -rf "$GVDIR"' EXIT
for pair in cour:Mono times:Serif arial:Sans; do
    for style in :Regular bd:Bold i:Italic bi:BoldItalic; do
        ln -s "/usr/share/fonts/truetype/liberation/Liberation${pair#*:}-${style#*:}.ttf" \
            "$GVDIR/${pair%%:*}${style%%:*}.ttf"
    done
done
mkdir -p "$here/fuzz_corpus"
fuzz_target fuzz_cgm_bin "$here/fuzz_cgm_play.cpp" -DCGM_FUZZ_BINARY "$here/data $here/fuzz_corpus"
fuzz_target fuzz_cgm_txt "$here/fuzz_cgm_play.cpp" "" "$here/data $here/fuzz_corpus"
fuzz_main "$@"

#!/bin/bash
# The formats' fuzz target over the committed inputs: the fixtures (data/) and what earlier runs
# found (fuzz_corpus/); modes as in tests/support/fuzz_run.sh (--long, --memory).
# Memory is held to 256 MB in all, 256 MB in one allocation: readers must refuse a header that
# claims more before they allocate it. Each input has 2 s, ten times what the slowest committed
# one takes: images read in turn cost what they hold (the corpus has a GIF of clear codes and a
# TIFF of 1200 pages, which took 6 to 15 s when a clear code cost the whole LZW table and each
# page was found from the first). TIFFs whose strips or tiles share one stream, or reach far past
# the image, took 2.5 to 22 s or 236 to 267 MB when a read decoded all they claim.
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../../support/fuzz_run.sh"
# The core and every format but the Win32 ones.
fuzz_sources=$(ls "$fuzz_root"/vy/*.cpp "$fuzz_root"/vy/formats/*.cpp | grep -v -e '_win\.cpp$' -e '/vy_avi\.cpp$' -e '/vy_avi_riff\.cpp$')
fuzz_headers="$fuzz_root/vy/*.h $fuzz_root/vy/formats/*.h"
fuzz_flags=$(pkg-config --cflags libpng libjpeg libtiff-4 libexif zlib 2>/dev/null || true)
fuzz_libs="-lpng -ljpeg -ltiff -lexif -lz"
fuzz_seed=1801
fuzz_runs=25000
fuzz_limits="-timeout=2 -rss_limit_mb=256 -malloc_limit_mb=256 -max_len=65536"
# Freed memory is held back by AddressSanitizer to catch late uses; a smaller hold keeps the
# memory of earlier inputs out of the limit.
export ASAN_OPTIONS=quarantine_size_mb=32:detect_leaks=1
# The inputs of fuzz_bounded/ once took seconds or 60 MB at a time: each is read alone within a
# second and no allocation of 32 MB. libFuzzer's timer reaches the target only with its memory
# thread off, and catches what takes 2 s. They stay out of the run's corpus: what their mutants
# inflate, up to the PNG limits, would crowd the run's memory limit.
fuzz_target fuzz_formats "$here/fuzz_formats.cpp" "" "$here/data $here/fuzz_corpus" \
    "$here/fuzz_bounded" "-timeout=1 -rss_limit_mb=0 -malloc_limit_mb=32"
fuzz_main "$@"

# The portable drawing library for the drawing library's fuzz scripts, sourced after
# tests/support/fuzz_run.sh: its sources (the first list of gv/CMakeLists.txt) in
# fuzz_gv_sources, its headers, and the flags clang and FreeType need.
fuzz_gv_sources=$(sed -n '1,/^stelvo_library(gv_win/s/^  \([a-z_]*\.cpp\))\{0,1\}$/\1/p' \
                      "$fuzz_root/gv/CMakeLists.txt" | sed "s|^|$fuzz_root/gv/|")
fuzz_headers="$fuzz_root/gv/*.h"
# Clang spells the byte shuffle of the RGB driver's zoom differently.
fuzz_flags="-D__builtin_shuffle=__builtin_shufflevector $(pkg-config --cflags freetype2)"
fuzz_libs=$(pkg-config --libs freetype2)

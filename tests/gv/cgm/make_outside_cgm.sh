#!/bin/sh
# Writes the outside-made metafiles of data/ anew with the tools that made them (gnuplot,
# plotutils' graph in both encodings, fig2dev) from the inputs in data/.
#   make_outside_cgm.sh <output directory>
# Exits 77 (skipped) when a tool is missing.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
out=${1:?output directory}
for tool in gnuplot graph fig2dev; do
    command -v $tool >/dev/null 2>&1 || { echo "no $tool: skipped"; exit 77; }
done
mkdir -p "$out"
cd "$out"
gnuplot -e "set terminal cgm; set output 'gnuplot.cgm'; set samples 60; plot sin(x) with lines, cos(x) with points; set output"
graph -T cgm < "$here/data/data.txt" > plotutils_bin.cgm
CGM_ENCODING=clear_text graph -T cgm < "$here/data/data.txt" > plotutils_txt.cgm
graph -T png < "$here/data/data.txt" > plotutils.png
fig2dev -L cgm "$here/data/a.fig" fig2dev.cgm

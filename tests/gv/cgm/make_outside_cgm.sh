#!/bin/sh
# Writes the outside-made metafiles of data/ anew with the tools that made them (gnuplot,
# plotutils' graph and pic2plot in both encodings, fig2dev) from the inputs in data/, with each
# tool's own PNG of the same picture beside its metafile.
#   make_outside_cgm.sh <output directory>
# Exits 77 (skipped) when a tool is missing.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
out=${1:?output directory}
for tool in gnuplot graph pic2plot fig2dev; do
    command -v $tool >/dev/null 2>&1 || { echo "no $tool: skipped"; exit 77; }
done
mkdir -p "$out"
out=$(cd "$out" && pwd)
cd "$out"
gnuplot -e "set terminal cgm; set output 'gnuplot.cgm'; set samples 60; plot sin(x) with lines, cos(x) with points; set output"
# The plot area at fixed places of the page and no tick labels: the two terminals lay out alike.
# The metafile's lines are 75 VDC units wide, two pixels of the PNG.
plot="set samples 60; unset key; set lmargin at screen 0.1; set rmargin at screen 0.9;
set tmargin at screen 0.9; set bmargin at screen 0.1; set format x ''; set format y '';
plot sin(x) with lines, cos(x) with lines"
gnuplot -e "set terminal cgm; set output 'gnuplot_lines.cgm'; $plot; set output"
gnuplot -e "set terminal png size 693,500 linewidth 2; set output 'gnuplot_lines.png'; $plot;
set output"
graph -T cgm < "$here/data/data.txt" > plotutils_bin.cgm
CGM_ENCODING=clear_text graph -T cgm < "$here/data/data.txt" > plotutils_txt.cgm
graph -T png < "$here/data/data.txt" > plotutils.png
pic2plot -T cgm "$here/data/shapes.pic" > pic2plot_bin.cgm
CGM_ENCODING=clear_text pic2plot -T cgm "$here/data/shapes.pic" > pic2plot_txt.cgm
pic2plot -T png "$here/data/shapes.pic" > pic2plot.png
# fig2dev names its input in the file: the short name, as in the committed files.
cd "$here/data"
fig2dev -L cgm a.fig "$out/fig2dev.cgm"
fig2dev -L cgm arcs.fig "$out/fig2dev_arcs.cgm"
fig2dev -L png arcs.fig "$out/fig2dev_arcs.png"

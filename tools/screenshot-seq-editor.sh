#!/usr/bin/env bash
# Shows the sequence editor on a virtual screen and saves a picture of it as
# PNG, in build/screenshots/seq-editor-<kind>.png: nucleotides, amino acids,
# "Align only" with the Edit menu open, and changed colours and fonts. Needs
# the project built and xvfb-run.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
out=$root/build/screenshots
helper=$out/show_seq_editor
mkdir -p "$out"
if [ ! -x "$helper" ] || [ "$root/tools/screenshot/show_seq_editor.cpp" -nt "$helper" ] || [ "$root/build/libkorvi_app.a" -nt "$helper" ] || [ "$root/build/libkorvi_gui.a" -nt "$helper" ]; then
    g++ -std=c++20 -O1 -fPIC -I"$root/src" -I"$root/build/korvi_app_autogen/include" \
        "$root/tools/screenshot/show_seq_editor.cpp" -o "$helper" \
        "$root/build/libkorvi_app.a" "$root/build/libkorvi_gui.a" "$root/build/libkorvi_core.a" \
        $(pkg-config --cflags --libs Qt6Widgets Qt6PrintSupport Qt6Svg Qt6Charts Qt6DataVisualization lapacke libcurl) \
        -lQCustomPlotQt6 -lpugixml -lstaden-read >&2
fi
for kind in nuc aa alignonly colors; do
  xvfb-run -a -s "-screen 0 1024x700x24" "$helper" "$kind" "$out/seq-editor-$kind.png"
  echo "$out/seq-editor-$kind.png"
done

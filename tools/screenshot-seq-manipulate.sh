#!/usr/bin/env bash
# Shows the sequence manipulation window on a virtual screen and saves a
# picture of it as PNG, in build/screenshots/seq-manipulate-<kind>.png: the
# opening choice, the name list, the deletion frame, and amino-acid data.
# Needs the project built and xvfb-run.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
out=$root/build/screenshots
helper=$out/show_seq_manipulate
mkdir -p "$out"
if [ ! -x "$helper" ] || [ "$root/tools/screenshot/show_seq_manipulate.cpp" -nt "$helper" ] || [ "$root/build/libkorvi_app.a" -nt "$helper" ] || [ "$root/build/libkorvi_gui.a" -nt "$helper" ]; then
    g++ -std=c++20 -O1 -fPIC -I"$root/src" -I"$root/build/korvi_app_autogen/include" \
        "$root/tools/screenshot/show_seq_manipulate.cpp" -o "$helper" \
        "$root/build/libkorvi_app.a" "$root/build/libkorvi_gui.a" "$root/build/libkorvi_core.a" \
        $(pkg-config --cflags --libs Qt6Widgets Qt6PrintSupport Qt6Svg Qt6Charts Qt6DataVisualization lapacke libcurl) \
        -lQCustomPlotQt6 -lpugixml -lstaden-read >&2
fi
for kind in keep names delete aa; do
  xvfb-run -a -s "-screen 0 1024x700x24" "$helper" "$kind" "$out/seq-manipulate-$kind.png"
  echo "$out/seq-manipulate-$kind.png"
done

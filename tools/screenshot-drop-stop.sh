#!/usr/bin/env bash
# Saves two pictures of the main window on a virtual screen, in
# build/screenshots/: drop-refused.png, a text dropped on the display and
# refused in a box over the text, which stays; colored-view-stopped.png, a
# coloured and paged view stopped a second into its layout over the same
# view laid out to its end, which shows again. Needs the project built and
# xvfb-run.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
out=$root/build/screenshots
helper=$out/show_drop_and_stop
mkdir -p "$out"
if [ ! -x "$helper" ] || [ "$root/tools/screenshot/show_drop_and_stop.cpp" -nt "$helper" ] || [ "$root/build/libkorvi_app.a" -nt "$helper" ]; then
    g++ -std=c++20 -O1 -fPIC -I"$root/src" -I"$root/build/korvi_app_autogen/include" \
        "$root/tools/screenshot/show_drop_and_stop.cpp" -o "$helper" \
        "$root/build/libkorvi_app.a" "$root/build/libkorvi_gui.a" "$root/build/libkorvi_core.a" \
        $(pkg-config --cflags --libs Qt6Widgets Qt6PrintSupport Qt6Svg Qt6Charts Qt6DataVisualization lapacke libcurl) \
        -lQCustomPlotQt6 -lpugixml -lstaden-read >&2
fi
xvfb-run -a -s "-screen 0 1024x700x24" "$helper" drop "$out/drop-refused.png"
xvfb-run -a -s "-screen 0 1024x700x24" "$helper" stop "$out/colored-view-stopped.png"
echo "$out/drop-refused.png $out/colored-view-stopped.png"

#!/usr/bin/env bash
# Builds the small program that shows the tree window, against the libraries
# of build/, and prints its path.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
bin=$root/build/screenshots/show_tree
mkdir -p "$(dirname "$bin")"
if [ ! -x "$bin" ] || [ "$root/tools/screenshot/show_tree.cpp" -nt "$bin" ] || [ "$root/build/libkorvi_gui.a" -nt "$bin" ]; then
    g++ -std=c++20 -O1 -fPIC -I"$root/src" "$root/tools/screenshot/show_tree.cpp" -o "$bin" \
        "$root/build/libkorvi_gui.a" "$root/build/libkorvi_core.a" \
        $(pkg-config --cflags --libs Qt6Widgets Qt6PrintSupport Qt6Svg Qt6Charts Qt6DataVisualization lapacke libcurl pugixml) -lQCustomPlotQt6 -lstaden-read >&2
fi
echo "$bin"

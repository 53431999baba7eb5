#!/usr/bin/env bash
# Builds the small program that shows the trace plot and the NeXML window,
# against the libraries of build/, and prints its path.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
bin=$root/build/screenshots/show_nexml_traces
mkdir -p "$(dirname "$bin")"
if [ ! -x "$bin" ] || [ "$root/tools/screenshot/show_nexml_traces.cpp" -nt "$bin" ] || [ "$root/build/libkorvi_gui.a" -nt "$bin" ]; then
    g++ -std=c++20 -O1 -fPIC -I"$root/src" "$root/tools/screenshot/show_nexml_traces.cpp" -o "$bin" \
        "$root/build/libkorvi_gui.a" "$root/build/libkorvi_core.a" -lQCustomPlotQt6 -lpugixml -lstaden-read \
        $(pkg-config --cflags --libs Qt6Widgets Qt6PrintSupport Qt6Svg lapacke libcurl) >&2
fi
echo "$bin"

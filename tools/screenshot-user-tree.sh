#!/usr/bin/env bash
# Shows the tree editor mid-edit on a virtual screen and saves a picture of
# the screen as PNG (default: build/screenshots/user-tree.png); with a second
# argument --rf, the Robinson-Foulds options window instead.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
out=${1:-$root/build/screenshots/user-tree.png}
mkdir -p "$(dirname "$out")"
bin=$root/build/screenshots/show_user_tree
g++ -std=c++20 -O1 -fPIC -I"$root/src" "$root/tools/screenshot/show_user_tree.cpp" -o "$bin" \
    "$root/build/libkorvi_gui.a" "$root/build/libkorvi_core.a" \
    $(pkg-config --cflags --libs Qt6Widgets Qt6PrintSupport Qt6Svg lapacke libcurl) >&2
xvfb-run -a -s "-screen 0 1024x768x24" bash -c '
    "$1" $3 & pid=$!
    sleep 3
    import -window root "$2"
    kill "$pid"
' _ "$bin" "$out" "${2:-}"
echo "$out"

#!/usr/bin/env bash
# Shows the tree window with a 20-taxon tree on a virtual screen and saves a
# picture of the screen as PNG (default: build/screenshots/tree-window.png).
# Needs the project built (tools/build.sh), xvfb-run and ImageMagick's import.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
out=${1:-$root/build/screenshots/tree-window.png}
mkdir -p "$(dirname "$out")"
helper=$(bash "$root/tools/screenshot/build-show-tree.sh")
xvfb-run -a -s "-screen 0 1024x768x24" bash -c '
    "$1" & pid=$!
    sleep 3
    import -window root "$2"
    kill "$pid"
' _ "$helper" "$out"
echo "$out"

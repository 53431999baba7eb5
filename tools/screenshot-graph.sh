#!/usr/bin/env bash
# Shows the graph window on a virtual screen and saves a picture of the screen
# as PNG: a line graph, a box plot or a 3-D scatter (first argument: line, box
# or scatter; default line; second: the PNG, default build/screenshots/graph-KIND.png).
# Needs the project built, xvfb-run and ImageMagick's import.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
kind=${1:-line}
out=${2:-$root/build/screenshots/graph-$kind.png}
mkdir -p "$(dirname "$out")"
helper=$(bash "$root/tools/screenshot/build-show-graph.sh")
xvfb-run -a -s "-screen 0 1024x768x24" bash -c '
    "$1" "$3" & pid=$!
    sleep 3
    import -window root "$2"
    kill "$pid"
' _ "$helper" "$out" "$kind"
echo "$out"

#!/usr/bin/env bash
# Shows the least-squares dating windows on a virtual screen and saves a picture
# of the screen as PNG: dating on sequences or on a matrix, tip dating, and a
# dated tree in the tree window (default: all, in build/screenshots/dating-<name>.png).
# Needs the project built, xvfb-run and ImageMagick's import.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
out=$root/build/screenshots
mkdir -p "$out"
helper=$(bash "$root/tools/screenshot/build-show-dating.sh")
for name in ${@:-dating dating-matrix tipdating dated-tree}; do
  xvfb-run -a -s "-screen 0 900x640x24" bash -c '
      "$1" "$2" & pid=$!
      sleep 3
      import -window root "$3"
      kill "$pid"
  ' _ "$helper" "$name" "$out/dating-$name.png"
  echo "$out/dating-$name.png"
done

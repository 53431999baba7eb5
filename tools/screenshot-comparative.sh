#!/usr/bin/env bash
# Shows the comparative-methods window on a virtual
# screen and saves a picture of the screen as PNG: continuous or discrete frame in front
# (default: both, in build/screenshots/comparative-<name>.png). Needs the project
# built, xvfb-run and ImageMagick's import.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
out=$root/build/screenshots
mkdir -p "$out"
helper=$(bash "$root/tools/screenshot/build-show-comparative.sh")
for name in ${@:-continuous discrete}; do
  xvfb-run -a -s "-screen 0 640x480x24" bash -c '
      "$1" "$2" & pid=$!
      sleep 3
      import -window root "$3"
      kill "$pid"
  ' _ "$helper" "$name" "$out/comparative-$name.png"
  echo "$out/comparative-$name.png"
done

#!/usr/bin/env bash
# Shows a perceptron window on a virtual screen and saves a picture of the
# screen as PNG: trained, scanned, input, train or featureid (default: all,
# in build/screenshots/perceptron-<name>.png). Needs the project built,
# xvfb-run and ImageMagick's import.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
out=$root/build/screenshots
mkdir -p "$out"
helper=$(bash "$root/tools/screenshot/build-show-perceptron.sh")
for name in ${@:-trained scanned input train featureid}; do
  xvfb-run -a -s "-screen 0 1024x768x24" bash -c '
      "$1" "$2" & pid=$!
      sleep 3
      import -window root "$3"
      kill "$pid"
  ' _ "$helper" "$name" "$out/perceptron-$name.png"
  echo "$out/perceptron-$name.png"
done

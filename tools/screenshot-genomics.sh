#!/usr/bin/env bash
# Shows windows of the Genomics menu on a virtual screen and saves a picture
# of the screen as PNG: pmf (peptide mass fingerprinting), sage (SAGE tags), skew and zcurve
# (the skew options in both modes), skew-chart (a GC skew in the chart window), gel (the 2-D gel with labels)
# (default: all, in build/screenshots/<name>.png). Needs the project built,
# xvfb-run and ImageMagick's import.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
out=$root/build/screenshots
mkdir -p "$out"
helper=$(bash "$root/tools/screenshot/build-show-genomics.sh")
for name in ${@:-pmf sage skew zcurve skew-chart gel}; do
  xvfb-run -a -s "-screen 0 800x720x24" bash -c '
      "$1" "$2" & pid=$!
      sleep 3
      import -window root "$3"
      kill "$pid"
  ' _ "$helper" "$name" "$out/$name.png"
  echo "$out/$name.png"
done

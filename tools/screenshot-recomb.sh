#!/usr/bin/env bash
# Shows the recombination window (nuc, aa, codon, boot) or the graph of a
# scan (simplot-chart, bootscan-chart) on a virtual screen and saves a
# picture of the screen as PNG; default: all, in
# build/screenshots/recomb-<name>.png. Needs the project built, xvfb-run and
# ImageMagick's import.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
out=$root/build/screenshots
mkdir -p "$out"
helper=$(bash "$root/tools/screenshot/build-show-recomb.sh")
for name in ${@:-nuc aa codon boot simplot-chart bootscan-chart}; do
  xvfb-run -a -s "-screen 0 1024x900x24" bash -c '
      "$1" "$2" & pid=$!
      sleep 3
      import -window root "$3"
      kill "$pid"
  ' _ "$helper" "$name" "$out/recomb-$name.png"
  echo "$out/recomb-$name.png"
done

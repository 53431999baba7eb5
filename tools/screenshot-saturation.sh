#!/usr/bin/env bash
# Shows the windows of the saturation and signal measures on a virtual screen
# and saves a picture of the screen as PNG: subsatur-nuc, subsatur-aa, steel,
# ssplot, varsubsite, phyloinfo, phyloinfo-f84, plot-saturation, plot-sitevar,
# distr, invar and invar-hastree (default: all, in
# build/screenshots/<name>.png). Needs the project built, xvfb-run and
# ImageMagick's import.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
out=$root/build/screenshots
mkdir -p "$out"
helper=$(bash "$root/tools/screenshot/build-show-saturation.sh")
all="subsatur-nuc subsatur-aa steel ssplot varsubsite phyloinfo phyloinfo-f84 plot-saturation plot-sitevar distr invar
     invar-hastree"
for name in ${@:-$all}; do
  xvfb-run -a -s "-screen 0 1000x760x24" bash -c '
      "$1" "$2" & pid=$!
      sleep 3
      import -window root "$3"
      kill "$pid"
  ' _ "$helper" "$name" "$out/$name.png"
  echo "$out/$name.png"
done

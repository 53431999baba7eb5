#!/usr/bin/env bash
# Shows the pairwise-alignment parameter window on a virtual screen and saves
# a picture of the screen as PNG, for nucleotide, protein or codon data
# (default: all three, in build/screenshots/pairwise-<kind>.png). Needs the
# project built, xvfb-run and ImageMagick's import.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
out=$root/build/screenshots
mkdir -p "$out"
helper=$(bash "$root/tools/screenshot/build-show-pairwise-aln.sh")
for name in ${@:-nucleotide protein codon}; do
  xvfb-run -a -s "-screen 0 640x480x24" bash -c '
      "$1" "$2" & pid=$!
      sleep 3
      import -window root "$3"
      kill "$pid"
  ' _ "$helper" "$name" "$out/pairwise-$name.png"
  echo "$out/pairwise-$name.png"
done

#!/usr/bin/env bash
# Shows the windows of the sequence simulation (and the complement chooser) on a virtual screen and saves a
# picture of each as PNG (default: all of them, in
# build/screenshots/simulation-<name>.png). Needs the project built, xvfb-run
# and ImageMagick's import.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
out=$root/build/screenshots
mkdir -p "$out"
helper=$(bash "$root/tools/screenshot/build-show-simulation.sh")
for name in ${@:-evolver-nuc evolver-aa evolver-codon seqmult randseq randcodseq shotgun getcomp}; do
  xvfb-run -a -s "-screen 0 900x700x24" bash -c '
      "$1" "$2" & pid=$!
      sleep 3
      import -window root "$3"
      kill "$pid"
  ' _ "$helper" "$name" "$out/simulation-$name.png"
  echo "$out/simulation-$name.png"
done

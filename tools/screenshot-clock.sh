#!/usr/bin/env bash
# Shows the least-squares clock window on a virtual screen and saves a picture
# of the screen as PNG: nucleotide, codon or matrix data, or the likelihood-ratio window (lrt) (default: both, in
# build/screenshots/clock-ls-<name>.png). Needs the project built, xvfb-run and
# ImageMagick's import.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
out=$root/build/screenshots
mkdir -p "$out"
helper=$(bash "$root/tools/screenshot/build-show-clock-ls.sh")
for name in ${@:-nucleotide codon matrix lrt}; do
  xvfb-run -a -s "-screen 0 800x600x24" bash -c '
      "$1" "$2" & pid=$!
      sleep 3
      import -window root "$3"
      kill "$pid"
  ' _ "$helper" "$name" "$out/clock-ls-$name.png"
  echo "$out/clock-ls-$name.png"
done

#!/usr/bin/env bash
# Shows an options window of the codon-usage analyses on a virtual screen and
# saves a picture of the screen as PNG: the Nc window (defaults, question) and
# the codon-usage window (rscu, cai, aaai, site, modify) and the ITE window
# (ite, ite-user), the site-entropy window (entropy), the codon-site window
# (codonsite, codonsite-two, codonsite-pair) and the di-codon window
# (dicodon); default: all, in
# build/screenshots/codon-<name>.png. Needs the project built, xvfb-run and
# ImageMagick's import.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
out=$root/build/screenshots
mkdir -p "$out"
helper=$(bash "$root/tools/screenshot/build-show-codonusage.sh")
for name in ${@:-defaults question rscu cai aaai site modify ite ite-user entropy codonsite codonsite-two codonsite-pair dicodon}; do
  xvfb-run -a -s "-screen 0 1024x900x24" bash -c '
      "$1" "$2" & pid=$!
      sleep 3
      import -window root "$3"
      kill "$pid"
  ' _ "$helper" "$name" "$out/codon-$name.png"
  echo "$out/codon-$name.png"
done

#!/usr/bin/env bash
# Shows the PAML windows on a virtual screen and saves a picture of each as
# PNG (build/screenshots/paml-<name>.png): baseml, codonml, aaml, pamp, and
# baseml-run, the baseml window while baseml runs. Needs the project built,
# xvfb-run and ImageMagick's import. KORVI_SCREEN sets the screen (1100x900).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
out=$root/build/screenshots
mkdir -p "$out"
helper=$(bash "$root/tools/screenshot/build-show-paml.sh")
for name in ${@:-baseml codonml aaml pamp baseml-run}; do
  wait=3
  [ "$name" = baseml-run ] && wait=8
  xvfb-run -a -s "-screen 0 ${KORVI_SCREEN:-1100x900}x24" bash -c '
      "$1" "$2" & pid=$!
      sleep "$4"
      import -window root "$3"
      kill "$pid"
  ' _ "$helper" "$name" "$out/paml-$name.png" "$wait"
  echo "$out/paml-$name.png"
done

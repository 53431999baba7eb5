#!/usr/bin/env bash
# Shows the external-programs launcher and windows on a virtual screen and
# saves a picture of each as PNG (build/screenshots/external-<name>.png):
# launcher-paml, launcher-phylip, launcher-phyml, dnaml, proml, phyml, and
# dnaml-run, the DNAML window while dnaml runs. Needs the project built,
# xvfb-run and ImageMagick's import.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
out=$root/build/screenshots
mkdir -p "$out"
helper=$(bash "$root/tools/screenshot/build-show-external.sh")
for name in ${@:-launcher-paml launcher-phylip launcher-phyml dnaml proml phyml dnaml-run}; do
  wait=3
  [ "$name" = dnaml-run ] && wait=8
  xvfb-run -a -s "-screen 0 1200x900x24" bash -c '
      "$1" "$2" & pid=$!
      sleep "$4"
      import -window root "$3"
      kill "$pid"
  ' _ "$helper" "$name" "$out/external-$name.png" "$wait"
  echo "$out/external-$name.png"
done

#!/usr/bin/env bash
# Shows the likelihood window of continuous characters (and the allele-frequency options) on a virtual
# screen and saves a picture of the screen as PNG: genes, continuous, usertrees or alleles
# (default: all, in build/screenshots/cntml-<name>.png). Needs the project
# built, xvfb-run and ImageMagick's import.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
out=$root/build/screenshots
mkdir -p "$out"
helper=$(bash "$root/tools/screenshot/build-show-cntml.sh")
for name in ${@:-genes continuous usertrees alleles}; do
  xvfb-run -a -s "-screen 0 640x480x24" bash -c '
      "$1" "$2" & pid=$!
      sleep 3
      import -window root "$3"
      kill "$pid"
  ' _ "$helper" "$name" "$out/cntml-$name.png"
  echo "$out/cntml-$name.png"
done

#!/usr/bin/env bash
# Shows windows taller than a small screen on a virtual screen of 1280x720
# and saves a picture of each as PNG (build/screenshots/screen-<name>.png):
# baseml, codonml and gel (the 2-D gel), each fitted on the screen as the
# program fits every window; then baseml again at twice the scale
# (screen-baseml-scale2.png). Needs the project built, xvfb-run and
# ImageMagick's import.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
out=$root/build/screenshots
mkdir -p "$out"
helper=$(bash "$root/tools/screenshot/build-show-screen.sh")
shoot() {  # name, picture, scale
  xvfb-run -a -s "-screen 0 1280x720x24" env QT_SCALE_FACTOR="$3" bash -c '
      "$1" "$2" & pid=$!
      sleep 3
      import -window root "$3"
      kill "$pid"
  ' _ "$helper" "$1" "$2"
  echo "$2"
}
for name in ${@:-baseml codonml gel}; do
  shoot "$name" "$out/screen-$name.png" 1
done
[ $# -eq 0 ] && shoot baseml "$out/screen-baseml-scale2.png" 2
exit 0

#!/usr/bin/env bash
# Shows the options window of the Gibbs motif sampler on a virtual screen and
# saves a picture of the screen as PNG: gibbs (the motif sampler checked) or
# gibbs-plain (default: both, in build/screenshots/<name>.png). Needs the
# project built, xvfb-run and ImageMagick's import.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
out=$root/build/screenshots
mkdir -p "$out"
helper=$(bash "$root/tools/screenshot/build-show-gibbs.sh")
for what in "${@:-gibbs gibbs-plain}"; do
  for name in $what; do
    xvfb-run -a -s "-screen 0 1024x768x24" bash -c '
        "$1" "$2" & pid=$!
        sleep 3
        import -window root "$3"
        kill "$pid"
    ' _ "$helper" "$name" "$out/$name.png"
    echo "$out/$name.png"
  done
done

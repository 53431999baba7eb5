#!/usr/bin/env bash
# Shows the peptide mass fingerprinting window on a virtual screen and saves a
# picture of the screen as PNG (build/screenshots/pmf.png). Needs the project
# built, xvfb-run and ImageMagick's import.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
out=$root/build/screenshots
mkdir -p "$out"
helper=$(bash "$root/tools/screenshot/build-show-genomics.sh")
xvfb-run -a -s "-screen 0 640x720x24" bash -c '
    "$1" & pid=$!
    sleep 3
    import -window root "$2"
    kill "$pid"
' _ "$helper" "$out/pmf.png"
echo "$out/pmf.png"

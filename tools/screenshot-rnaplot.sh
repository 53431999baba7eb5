#!/usr/bin/env bash
# Shows the RNA plot window on a virtual screen with a tRNA and then a 1,500-nt
# structure, and saves a picture of the screen of each as PNG
# (build/screenshots/rnaplot-trna.png, rnaplot-1500.png). Needs the project
# built, xvfb-run and ImageMagick's import.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
out=$root/build/screenshots
mkdir -p "$out"
helper=$(bash "$root/tools/screenshot/build-show-rnaplot.sh")
for entry in 1 2; do
    name=$([ "$entry" = 1 ] && echo trna || echo 1500)
    xvfb-run -a -s "-screen 0 940x620x24" bash -c '
        "$1" "$2" & pid=$!
        sleep 8
        import -window root "$3"
        kill "$pid"
    ' _ "$helper" "$entry" "$out/rnaplot-$name.png"
    echo "$out/rnaplot-$name.png"
done

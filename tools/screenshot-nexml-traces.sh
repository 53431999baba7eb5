#!/usr/bin/env bash
# Shows the trace plot and the NeXML window on a virtual screen and saves a
# picture of each as PNG (build/screenshots/trace.png and nexml.png).
# Needs the project built, xvfb-run and ImageMagick's import.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
out=$root/build/screenshots
mkdir -p "$out"
helper=$(bash "$root/tools/screenshot/build-show-nexml-traces.sh")
for name in trace nexml; do
    xvfb-run -a -s "-screen 0 1100x560x24" bash -c '
        "$1" "$2" & pid=$!
        sleep 3
        import -window root "$3"
        kill "$pid"
    ' _ "$helper" "$name" "$out/$name.png"
    echo "$out/$name.png"
done

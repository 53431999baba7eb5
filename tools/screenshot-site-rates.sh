#!/usr/bin/env bash
# Shows the bar chart of "Fit gamma distribution to substitutions" (the
# corrected substitutions per site of tests/data/phylo/siterates8.fas) on a
# virtual screen and saves a picture of the screen as PNG (argument: the PNG,
# default build/screenshots/site-rates-gamma.png). Needs the project built,
# baseml (Debian package paml), xvfb-run and ImageMagick's import.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
out=${1:-$root/build/screenshots/site-rates-gamma.png}
mkdir -p "$(dirname "$out")"
helper=$(bash "$root/tools/screenshot/build-show-site-rates.sh")
xvfb-run -a -s "-screen 0 1024x768x24" bash -c '
    "$1" "$3" & pid=$!
    sleep 4
    import -window root "$2"
    kill "$pid"
' _ "$helper" "$out" "$root/tests/data/phylo/siterates8.fas"
echo "$out"

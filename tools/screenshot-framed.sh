#!/usr/bin/env bash
# Shows the BASEML options window on a virtual screen of 1280x720 under a
# real window manager (openbox), which frames it with a title bar and
# borders, and saves a picture of the screen
# (build/screenshots/screen-<name>-openbox.png; baseml unless another window
# of tools/screenshot/show_screen.cpp is named). Needs the project built,
# xvfb-run, openbox and ImageMagick's import.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
out=$root/build/screenshots
mkdir -p "$out"
helper=$(bash "$root/tools/screenshot/build-show-screen.sh")
name=${1:-baseml}
picture=$out/screen-$name-openbox.png
ready=$(mktemp -d)
trap 'rm -rf "$ready"' EXIT
xvfb-run -a -s "-screen 0 1280x720x24" bash -c '
    openbox --startup "touch $3/up" & wm=$!
    for _ in $(seq 100); do [ -e "$3/up" ] && break; sleep 0.1; done
    "$1" "$2" & pid=$!
    sleep 3
    import -window root "$4"
    kill "$pid" "$wm"
' _ "$helper" "$name" "$ready" "$picture"
echo "$picture"

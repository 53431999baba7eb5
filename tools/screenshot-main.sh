#!/usr/bin/env bash
# Starts the program on a virtual X display, waits until the splash has given
# way to the main window, and saves a picture of the main window as PNG.
# Usage: tools/screenshot-main.sh [picture.png] [program]
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
out=$(realpath -m "${1:-$root/build/screenshot-main.png}")
program=$(realpath "${2:-$root/build/korvi}")
wait_seconds=${KORVI_SCREENSHOT_WAIT:-6}

xvfb-run -a -s "-screen 0 1280x1024x24" bash -c '
    program=$1 out=$2 wait_seconds=$3
    "$program" & pid=$!
    sleep "$wait_seconds"
    # The main window by its title; the whole screen when it has none yet.
    if ! xwd -silent -name KORVI > "$out.xwd" 2>/dev/null; then xwd -silent -root > "$out.xwd"; fi
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    convert "xwd:$out.xwd" "png:$out"
    rm -f "$out.xwd"
' bash "$program" "$out" "$wait_seconds"
echo "$out"

#!/usr/bin/env bash
# Starts the program with a text file on a virtual 1280x720 screen, opens
# File > Print Preview from the keyboard and saves a picture of the screen as
# PNG. Set QT_SCALE_FACTOR=2 to see it at twice the size.
# Usage: tools/screenshot-print-preview.sh TEXTFILE [picture.png] [program]
# Needs the project built, xvfb-run, xdotool and ImageMagick's import.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
text=$(realpath "$1")
out=$(realpath -m "${2:-$root/build/screenshots/print-preview.png}")
program=$(realpath "${3:-$root/build/korvi}")
mkdir -p "$(dirname "$out")"
xvfb-run -a -s "-screen 0 1280x720x24" bash -c '
    "$1" "$2" & pid=$!
    sleep 6
    # No window manager gives the window the keyboard: it is given here.
    xdotool search --name KORVI | while read -r window; do xdotool windowfocus "$window" 2>/dev/null || true; done
    xdotool key alt+f
    sleep 1
    # Open, Load text file, Save Display Buffer, then Print Preview.
    xdotool key Down Down Down Return
    sleep 6
    import -window root "$3"
    kill "$pid" 2>/dev/null || true
' _ "$program" "$text" "$out"
echo "$out"

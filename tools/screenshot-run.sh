#!/usr/bin/env bash
# Drives the real program through a whole Procrustes run on a virtual X
# display, the way a user would with the keyboard (and one click of the mouse
# to re-root the tree): File > Open files for analysis, Run in the options
# window, Yes to the format question, the sample files in the file dialog,
# Run in the distance-method window. It saves three
# pictures: the tree window over the main window as the tree is first drawn,
# the same once the tree is re-rooted (Tree > Re-root the tree, and a click on
# node 15, where the families of face05-08 and face09-12 meet), and the main
# window with the report once the tree window is closed.
# Usage: tools/screenshot-run.sh [output folder] [program]
# Needs the project built (tools/build.sh), xvfb-run, xdotool and ImageMagick.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
out=$(realpath -m "${1:-$root/build/screenshots}")
program=$(realpath "${2:-$root/build/korvi}")
mkdir -p "$out"

drive() {
    local program=$1 out=$2 examples=$3

    # Waits for a visible window whose title matches, gives it the keyboard
    # and prints its id; fails after ten seconds.
    focus_window() {
        local id
        for _ in $(seq 100); do
            id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | tail -1 || true)
            if [ -n "$id" ]; then
                xdotool windowfocus --sync "$id"
                sleep 0.3  # let the window settle before it gets keys
                echo "$id"
                return 0
            fi
            sleep 0.1
        done
        echo "no window titled $1 appeared" >&2
        return 1
    }

    "$program" & program_pid=$!
    trap 'kill "$program_pid" 2>/dev/null || true' EXIT

    focus_window '^KORVI$' > /dev/null
    xdotool key alt+f && sleep 0.3 && xdotool key o
    focus_window '^Genealogical relationship' > /dev/null
    xdotool key Return                       # Run
    focus_window '^KORVI$' > /dev/null       # "Is this correct?"
    xdotool key Return                       # Yes
    focus_window '^Open$' > /dev/null
    xdotool type --delay 5 "$examples/" && xdotool key Return
    sleep 0.5
    local names=""
    for file in "$examples"/face*.txt; do names+="\"$(basename "$file")\" "; done
    xdotool type --delay 5 "$names" && xdotool key Return
    focus_window '^Options for Distance Methods$' > /dev/null
    xdotool key Return                       # Run
    local tree
    tree=$(focus_window '^Tree Tool$')
    sleep 1
    import -window root "$out/tree-over-main.png"
    xdotool key ctrl+r
    focus_window '^KORVI$' > /dev/null       # "Click the node ..."
    xdotool key Return
    sleep 0.5
    # Node 15's number, where the tree window of this screen size draws it
    xdotool mousemove --window "$tree" 316 184 click 1
    sleep 1
    import -window root "$out/tree-rerooted.png"
    xdotool key Escape                       # close the tree window
    sleep 1.5
    xwd -silent -name KORVI | convert xwd:- "png:$out/report.png"
}

if [ "${KORVI_ON_VIRTUAL_DISPLAY:-}" = 1 ]; then
    drive "$program" "$out" "$root/examples"
    exit
fi
KORVI_ON_VIRTUAL_DISPLAY=1 xvfb-run -a -s "-screen 0 1280x1024x24" bash "$0" "$out" "$program"
echo "$out/tree-over-main.png"
echo "$out/tree-rerooted.png"
echo "$out/report.png"

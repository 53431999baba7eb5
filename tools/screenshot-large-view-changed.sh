#!/usr/bin/env bash
# Shows a text file of 3 MB in the main window's large view on a virtual X
# display, rewrites the file in place with other lines of the same size and
# puts its times back (as `touch -r` does), clicks a line, and saves a
# picture of the screen as PNG: the box says that the file changed; a second
# picture (-closed.png) after the box is closed shows the view saying it.
# Usage: tools/screenshot-large-view-changed.sh [picture.png] [program]
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
out=$(realpath -m "${1:-$root/build/screenshots/large-view-changed.png}")
program=$(realpath "${2:-$root/build/korvi}")
mkdir -p "$(dirname "$out")"
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
file=$folder/reads.txt
python3 - "$file" <<'PY'
import sys
lines = ''.join('>seq%d abc ACGTACGTACGT\n' % k for k in range(160000))
open(sys.argv[1], 'w').write(lines)
PY

xvfb-run -a -s "-screen 0 1024x768x24" bash -c '
    program=$1 out=$2 file=$3
    "$program" "$file" & pid=$!
    sleep 6
    python3 - "$file" <<PY
import os, sys
path = sys.argv[1]
before = os.stat(path)
text = open(path, "rb").read()
with open(path, "r+b") as f:
    f.write(text[7:] + text[:7])
os.utime(path, ns=(before.st_atime_ns, before.st_mtime_ns))
PY
    xdotool search --name KORVI windowactivate --sync 2>/dev/null || true
    xdotool mousemove 300 300 click 1
    sleep 2
    import -window root "$out"
    xdotool key Return
    sleep 2
    import -window root "${out%.png}-closed.png"
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
' bash "$program" "$out" "$file"
echo "$out" "${out%.png}-closed.png"

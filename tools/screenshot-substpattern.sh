#!/usr/bin/env bash
# Shows a window of the substitution-pattern analyses on a virtual screen and
# saves a picture of the screen as PNG: the pair chooser (pairs, seqs), the
# amino-acid substitution window (aadiff), the codon comparison window with
# sliding windows (coddiff), the expected-pattern window (expsub) and the two
# charts (isp-chart, li93-chart); default: all, in
# build/screenshots/subst-<name>.png. Needs the project built, xvfb-run and
# ImageMagick's import.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
out=$root/build/screenshots
mkdir -p "$out"
helper=$(bash "$root/tools/screenshot/build-show-substpattern.sh")
for name in ${@:-pairs seqs aadiff coddiff expsub isp-chart li93-chart}; do
  xvfb-run -a -s "-screen 0 1024x900x24" bash -c '
      "$1" "$2" & pid=$!
      sleep 3
      import -window root "$3"
      kill "$pid"
  ' _ "$helper" "$name" "$out/subst-$name.png"
  echo "$out/subst-$name.png"
done

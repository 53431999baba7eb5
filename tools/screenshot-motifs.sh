#!/usr/bin/env bash
# Shows a motif-analysis window on a virtual screen and saves a picture of the
# screen as PNG: pwm, pwm-aa, counts, weights, pca, lda, cpg, cpg-noncoding,
# context-aug or context-motif (default: all, in
# build/screenshots/motif-<name>.png). Needs the project built, xvfb-run and
# ImageMagick's import.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
out=$root/build/screenshots
mkdir -p "$out"
helper=$(bash "$root/tools/screenshot/build-show-motifs.sh")
for what in "${@:-pwm pwm-aa counts weights pca lda cpg cpg-noncoding context-aug context-motif}"; do
  for name in $what; do
    xvfb-run -a -s "-screen 0 1024x768x24" bash -c '
        "$1" "$2" & pid=$!
        sleep 3
        import -window root "$3"
        kill "$pid"
    ' _ "$helper" "$name" "$out/motif-$name.png"
    echo "$out/motif-$name.png"
  done
done

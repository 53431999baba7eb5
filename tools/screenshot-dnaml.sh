#!/usr/bin/env bash
# Shows the likelihood search window ("DNAML options") on a virtual screen and
# saves a picture of it as PNG (build/screenshots/dnaml-<name>.png):
# nucleotides, proteins, sets, resampling; and the best-model window:
# bestmodel, bestmodel-gamma; and the model-based window: plus, plus-gamma,
# plus-resampling, plus-user, plus-partial. Needs the project built, xvfb-run
# and ImageMagick's import.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
out=$root/build/screenshots
mkdir -p "$out"
helper=$(bash "$root/tools/screenshot/build-show-dnaml.sh")
for name in ${@:-nucleotides proteins sets resampling bestmodel bestmodel-gamma plus plus-gamma plus-resampling plus-user plus-partial}; do
  xvfb-run -a -s "-screen 0 900x700x24" bash -c '
      "$1" "$2" & pid=$!
      sleep 5
      import -window root "$3"
      kill "$pid"
  ' _ "$helper" "$name" "$out/dnaml-$name.png"
  echo "$out/dnaml-$name.png"
done

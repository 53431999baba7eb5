#!/usr/bin/env bash
# Converts an enhanced metafile to PNG with LibreOffice, to look at what the
# tree window's metafile copy holds. Without an argument it first writes the
# 20-taxon tree of tools/screenshot-tree.sh as build/screenshots/tree.emf.
# Installs Debian's libreoffice-draw when LibreOffice is missing.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
emf=${1:-}
if [ -z "$emf" ]; then
    emf=$root/build/screenshots/tree.emf
    helper=$(bash "$root/tools/screenshot/build-show-tree.sh")
    QT_QPA_PLATFORM=offscreen "$helper" --emf "$emf"
fi
if ! command -v libreoffice >/dev/null; then
    sudo=; [ "$(id -u)" -eq 0 ] || sudo=sudo
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends libreoffice-draw >&2
fi
outdir=$(dirname "$emf")
libreoffice --headless --convert-to png --outdir "$outdir" "$emf" >&2
echo "$outdir/$(basename "${emf%.*}").png"

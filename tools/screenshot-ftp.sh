#!/usr/bin/env bash
# Shows the FTP window logged in to a pyftpdlib server on 127.0.0.1 (a folder
# with a few sequence files and a subfolder), on a virtual screen, and saves a
# picture of the screen as PNG (first argument; default
# build/screenshots/ftp.png). Needs the project built, xvfb-run, ImageMagick's
# import and python3-pyftpdlib.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
out=$(realpath -m "${1:-$root/build/screenshots/ftp.png}")
mkdir -p "$(dirname "$out")"
helper=$(bash "$root/tools/screenshot/build-show-ftp.sh")
served=$(mktemp -d)
trap 'kill "$ftp" 2>/dev/null || true; rm -rf "$served"' EXIT
mkdir -p "$served/alignments" "$served/genomes"
printf '>Human\nATGGCCCTGTGGATGCGCCTCCTG\n>Chimpanzee\nATGGCCCTGTGGATGCGCCTCCTA\n>Gorilla\nATGGCCCTGTGGATGCGTCTCCTG\n' > "$served/primates.fas"
printf ' 2 8\nHuman     ATGGCCCT\nChimp     ATGGCCCA\n' > "$served/primates.phy"
printf '>x\nACGT\n' > "$served/mito.fasta"
echo "no extension" > "$served/README"
port=$(/usr/bin/python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
/usr/bin/python3 -m pyftpdlib -i 127.0.0.1 -p "$port" -d "$served" >/dev/null 2>&1 & ftp=$!
sleep 1
xvfb-run -a -s "-screen 0 1024x768x24" bash -c '
    "$1" "$2" & pid=$!
    sleep 3
    import -window root "$3"
    kill "$pid"
' _ "$helper" "127.0.0.1:$port" "$out"
echo "$out"

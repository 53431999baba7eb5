#!/usr/bin/env bash
# Installs the Debian packages the project needs. Safe to run again: packages
# already present are skipped, and the package index is refreshed only when
# something is missing.
#   install.sh            every list of packages.d: the program, its tests,
#                         benchmarks and fuzz targets
#   install.sh --program  packages.d/program.txt only: what the program needs
#                         to be built and run
#   --dry-run             prints the packages wanted and those missing, and
#                         installs nothing
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

lists=("$here"/packages.d/*.txt)
dry_run=false
for option in "$@"; do
    case $option in
        --program) lists=("$here/packages.d/program.txt") ;;
        --dry-run) dry_run=true ;;
        *) echo "install.sh: unknown option $option (use --program, --dry-run)" >&2; exit 2 ;;
    esac
done

wanted=$(cat "${lists[@]}" | sed 's/#.*//' | tr -s ' \t' '\n' | sed '/^$/d' | sort -u)
missing=()
for pkg in $wanted; do
    status=$(dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null || true)
    [ "$status" = "install ok installed" ] || missing+=("$pkg")
done
if $dry_run; then
    echo "Wanted ($(echo "$wanted" | wc -l)):" $wanted
    echo "Missing (${#missing[@]}): ${missing[*]:-none}"
    exit 0
fi
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
echo "Installing: ${missing[*]}"
$sudo apt-get update -q
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"

#!/usr/bin/env bash
# Installs what is missing, builds, and starts the program. The sample
# landmark files are in examples/ (File > Open files for analysis).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
bash "$root/tools/setup/install.sh"
bash "$root/tools/build.sh"
cd "$root/examples"
exec "$root/build/korvi" "$@"

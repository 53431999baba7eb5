#!/usr/bin/env bash
# Installs what the program needs and is missing, builds the program alone
# (tools/test.sh builds and installs the rest), and starts it. The sample
# landmark files are in examples/ (File > Open files for analysis).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
bash "$root/tools/setup/install.sh" --program
bash "$root/tools/build.sh" --program
cd "$root/examples"
exec "$root/build/korvi" "$@"

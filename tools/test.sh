#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test.
# KORVI_JOBS limits the parallel jobs (default: one per core).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
bash "$root/tools/setup/install.sh"
bash "$root/tools/build.sh"
cd "$root/build"
QT_QPA_PLATFORM=offscreen ctest --output-on-failure --parallel "${KORVI_JOBS:-$(nproc)}" --timeout 900

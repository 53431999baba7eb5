#!/usr/bin/env bash
# Configures and builds the project in build/ (Ninja, ccache when present).
# KORVI_JOBS limits the parallel jobs (default: one per core).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
[ -f build/build.ninja ] || cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build --parallel "${KORVI_JOBS:-$(nproc)}"

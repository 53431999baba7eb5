#!/usr/bin/env bash
# Configures and builds the project in build/ (Ninja, ccache when present).
#   build.sh            the program, its tests and benchmarks; any compiler
#                       warning fails the build
#   build.sh --tests    the program and its tests, not the benchmarks (what
#                       tools/test.sh runs)
#   build.sh --tests test_a test_b
#                       those test programs alone, configured as --tests
#   build.sh --program  the program alone; a new build/ is configured without
#                       the tests and benchmarks and lets warnings pass (a
#                       newer compiler than Debian 12's may find new ones), and
#                       a later full build turns both on
# KORVI_JOBS limits the parallel jobs (default: one per core).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
configure() {
    cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORVI_TESTS="$1" -DKORVI_BENCH="$1" \
        -DKORVI_WERROR="$1"
}
jobs=${KORVI_JOBS:-$(nproc)}
if [ "${1:-}" = --program ]; then
    [ -f build/build.ninja ] || configure OFF
    cmake --build build --parallel "$jobs" --target korvi
else
    if [ ! -f build/build.ninja ] || ! grep -qx 'KORVI_TESTS:BOOL=ON' build/CMakeCache.txt ||
        ! grep -qx 'KORVI_WERROR:BOOL=ON' build/CMakeCache.txt; then
        configure ON
    fi
    targets=()
    # The tests' folder holds every test program; the program is built for its install test.
    if [ "${1:-}" = --tests ]; then
        shift
        if [ $# -gt 0 ]; then targets=(--target "$@"); else targets=(--target korvi tests/all); fi
    fi
    cmake --build build --parallel "$jobs" "${targets[@]}"
fi

#!/usr/bin/env bash
# Configures and builds the tree of AddressSanitizer and UBSan (build-san/,
# clang): the library once, with the sanitizers and the fuzzer's coverage,
# and on it the libFuzzer targets (tools/test-fuzz.sh) and the plain test
# programs (tools/test-san.sh). The windows and their tests are not built
# there. Any sanitizer report ends its program.
#   build-san.sh [target ...]   default: everything the tree builds
# KORVI_JOBS limits the parallel jobs (default: one per core).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
jobs=${KORVI_JOBS:-$(nproc)}
if [ ! -f build-san/build.ninja ]; then
    cmake -S . -B build-san -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_CXX_COMPILER=clang++ -DKORVI_FUZZ=ON -DKORVI_TESTS=ON -DKORVI_BENCH=OFF
fi
targets=()
for target in "$@"; do targets+=(--target "$target"); done
cmake --build build-san --parallel "$jobs" "${targets[@]}"

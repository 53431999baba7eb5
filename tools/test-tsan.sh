#!/usr/bin/env bash
# The threaded likelihood search under ThreadSanitizer: configures a build
# folder of its own (build-tsan/), builds the one test program of the tests
# of the threaded search, the resampling's searches and the trial crew
# (test_threads, on the part of the library they use) and runs it. The first
# report of the race detector ends the program and fails the command.
# KORVI_JOBS limits the parallel jobs (default: one per core).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
jobs=${KORVI_JOBS:-$(nproc)}
if [ ! -f build-tsan/build.ninja ]; then
    cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORVI_TSAN=ON -DKORVI_TESTS=OFF \
        -DKORVI_BENCH=OFF -DKORVI_WERROR=ON
fi
cmake --build build-tsan --parallel "$jobs" --target test_threads
TSAN_OPTIONS="halt_on_error=1 exitcode=66 second_deadlock_stack=1" LC_ALL=C.UTF-8 \
    build-tsan/test_threads --gtest_shuffle

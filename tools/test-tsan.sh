#!/usr/bin/env bash
# The tests of the threaded code under ThreadSanitizer: configures a build
# folder of its own (build-tsan/), builds the one test program of the test
# files that tests/ThreadedSources.txt lists (test_threads, on the part of
# the library they use) and runs each test the list names in a process of
# its own, KORVI_JOBS of them at a time (default: one per core). A test that
# forks and signals its child needs a parent of one thread: the race
# detector holds back the signals of a child forked beside other threads,
# such as the workers another test left running. The first report of the
# race detector ends its process and fails the command.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
jobs=${KORVI_JOBS:-$(nproc)}
if [ ! -f build-tsan/build.ninja ]; then
    cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORVI_TSAN=ON -DKORVI_TESTS=OFF \
        -DKORVI_BENCH=OFF -DKORVI_WERROR=ON
fi
cmake --build build-tsan --parallel "$jobs" --target test_threads
logs=build-tsan/tests
rm -rf "$logs"
mkdir -p "$logs"
run_test() {
    local log="$logs/$1.txt" status=0
    TSAN_OPTIONS="halt_on_error=1 exitcode=66 second_deadlock_stack=1" LC_ALL=C.UTF-8 \
        build-tsan/test_threads --gtest_filter="$1" >"$log" 2>&1 || status=$?
    if [ "$status" != 0 ]; then
        echo "$1: failed (exit $status)" >"$logs/$1.failed"
    elif ! grep -q '^\[  PASSED  \] 1 test\.' "$log"; then
        echo "$1: no such test in test_threads" >"$logs/$1.failed"
    fi
}
export -f run_test
export logs
# The names of tests: the words of the list that are no path.
sed 's/#.*//' tests/ThreadedSources.txt | tr -s ' \t' '\n\n' | grep -v -e / -e '^$' | sort -u |
    xargs -P "$jobs" -I{} bash -c 'run_test "$1"' _ {}
failed=("$logs"/*.failed)
if [ -e "${failed[0]}" ]; then
    for mark in "${failed[@]}"; do
        cat "$mark" "${mark%.failed}.txt"
    done
    exit 1
fi
echo "test_threads: every test passed under ThreadSanitizer"

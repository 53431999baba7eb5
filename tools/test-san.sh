#!/usr/bin/env bash
# The tests nearest a change under AddressSanitizer and UBSan, built with
# clang in the tree of tools/build-san.sh (build-san/, whose library the
# fuzz targets share, so that CI compiles it once for both).
#   test-san.sh [base]   the change: from base to HEAD (default: HEAD's first
#                        parent, KORVI_SAN_BASE if set)
# The whole suite under the sanitizers runs for hours on two cores; CI has
# minutes. What runs is what a change most likely breaks: for each file the
# change adds, alters or removes under src/ or tests/, the plain test program
# of its area runs the suites of a test file, or of a source's own tests in
# the mirror of its folder (tests/phylo/ml/F84Tree*.cpp for
# src/phylo/ml/F84Tree.cpp), or for a source without tests of its own those
# of the files in that mirror folder (tools/mutants --near-tests). A
# landing is a merge, whose first parent is the main line before it, so on
# the main line the change is everything the landing brought. Only the
# programs that run are built. A clone without HEAD's parent (too shallow)
# runs every plain test program whole. Windows and their tests are not in
# the tree; a file of a shared folder (tests/support) or of no area adds
# nothing. Each program runs its tests shuffled (seed KORVI_SHUFFLE_SEED,
# default 1), KORVI_JOBS programs at a time (default: one per core); logs in
# build-san/san-tests/. Any sanitizer report, a leak among them, ends its
# program and fails the command, which shows the end of its log.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
jobs=${KORVI_JOBS:-$(nproc)}
base=${1:-${KORVI_SAN_BASE:-HEAD^1}}
# Tests that cannot hold in this tree, each with its reason:
#  - the tree has no program to install;
#  - clang's build lands the GTR least-squares fit on another optimum than
#    R's, without a sanitizer report (gcc's build agrees with R, and
#    memcheck finds no read of memory unset or not its own in it).
excluded=DataFolder.InstallLaysOutProgramDataAndDesktopEntry:CompositeOracle.CompositeEstimatesAgreeWithR
declare -A filters=()
if git rev-parse --verify --quiet "$base^{commit}" > /dev/null; then
    while IFS=$'\t' read -r program filter; do filters[$program]=$filter; done \
        < <(python3 tools/mutants --near-tests --base "$base")
    echo "sanitized tests: the change $(git rev-parse --short "$base")..$(git rev-parse --short HEAD)"
else
    echo "sanitized tests: no commit $base here (a shallow clone?): every plain test program whole"
    bash tools/build-san.sh
    for program in build-san/tests/test_*; do filters[$(basename "$program")]='*'; done
fi
if [ ${#filters[@]} -eq 0 ]; then
    echo "sanitized tests: the change touches no test program's area"
    exit 0
fi
bash tools/build-san.sh "${!filters[@]}"
logs=build-san/san-tests
rm -rf "$logs"
mkdir -p "$logs"
run_program() {
    local program=$1 filter=$2 status=0
    ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
        "build-san/tests/$program" --gtest_filter="$filter-$excluded" --gtest_shuffle \
        --gtest_random_seed="$seed" >"$logs/$program.log" 2>&1 || status=$?
    if [ "$status" != 0 ]; then echo "$program: failed (exit $status)" >"$logs/$program.failed"; fi
}
export -f run_program
export logs excluded
export seed=${KORVI_SHUFFLE_SEED:-1}
for program in "${!filters[@]}"; do printf '%s\0%s\0' "$program" "${filters[$program]}"; done |
    xargs -0 -n 2 -P "$jobs" bash -c 'run_program "$1" "$2"' _
failed=("$logs"/*.failed)
if [ -e "${failed[0]}" ]; then
    for mark in "${failed[@]}"; do
        cat "$mark"
        tail -n 60 "${mark%.failed}.log"
    done
    exit 1
fi
for log in "$logs"/*.log; do echo "$(basename "$log" .log): $(grep -h '^\[  PASSED  \]' "$log")"; done
echo "sanitized tests: no sanitizer report"

#!/usr/bin/env bash
# Plain test programs under AddressSanitizer and UBSan, built with clang in
# the tree of tools/build-san.sh (build-san/, whose library the fuzz targets
# share, so that CI compiles it once for both).
#   test-san.sh [base]   the tests nearest a change: from base to HEAD
#                        (default: HEAD's first parent, KORVI_SAN_BASE if set)
#   test-san.sh --stage  CI's stage: the programs of the kernels that
#                        tests/SanitizedStage.txt lists, whole but for the
#                        suites it leaves out, each with its reason
# The whole suite under the sanitizers runs for hours on two cores; CI has
# minutes. The stage runs where memory is handled by hand (the likelihood,
# parsimony, distance and alignment kernels, the sequence and tree readers,
# the text and file code), whatever the change; a test the list leaves out
# that matches none of its program's tests fails it. By hand, what runs is
# what a change most likely breaks: for each file the change adds, alters or
# removes under src/ or tests/, the plain test program of its area runs the
# suites of a test file, or of a source's own tests in the mirror of its
# folder (tests/phylo/ml/F84Tree*.cpp for src/phylo/ml/F84Tree.cpp), or for
# a source without tests of its own those of the files in that mirror folder
# (tools/mutants --near-tests). A landing is a fast-forward of main, whose
# start a clean clone cannot tell, so CI runs the stage and the change's
# pick is run by hand before the landing, with main as its base. Only the
# programs that run are built. A clone without the base (too shallow) runs
# every plain test program whole. Windows and their tests are not in the
# tree; a file of a shared folder (tests/support) or of no area adds
# nothing. Each program runs its tests shuffled (seed KORVI_SHUFFLE_SEED,
# default 1), KORVI_JOBS programs at a time (default: one per core); logs in
# build-san/san-tests/. Each runs under the test command's guard (a program
# that does no work is stopped, tools/test-guard.sh) and each test under its
# limit of processor time (tests/support/BusyTestLimit.h). Any sanitizer
# report, a leak among them, ends its program and fails the command, which
# shows the end of its log.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
jobs=${KORVI_JOBS:-$(nproc)}
source tools/test-guard.sh
base=${1:-${KORVI_SAN_BASE:-HEAD^1}}
# Tests that cannot hold in this tree, each with its reason:
#  - the tree has no program to install.
excluded=DataFolder.InstallLaysOutProgramDataAndDesktopEntry
# A child whose address space is capped at room for the plain heap and its
# workers' stacks: AddressSanitizer's allocator needs more, runs out there,
# and its report, short of memory too, hangs instead of ending the child.
excluded+=:PhylipPlans.SetsRunAtOnceWithoutAThreadEndInARefusalAndLeaveNoFolder
declare -A filters=() leftout=()
programs=()
# The programs of the stage's list in its order, each run whole but for the
# suites indented under it (a pattern, then its reason).
read_stage_list() {
    local line program=''
    while IFS= read -r line; do
        line=${line%%#*}
        if [[ $line =~ ^[^[:space:]] ]]; then
            program=${line%%[[:space:]]*}
            filters[$program]='*'
            programs+=("$program")
        elif [[ $line =~ ^[[:space:]]+([^[:space:]]+) ]]; then
            leftout[$program]+=":${BASH_REMATCH[1]}"
        fi
    done < tests/SanitizedStage.txt
}
# A left-out pattern that matches no test of its program has outlived its
# suite (renamed or gone): the list must follow.
check_leftout() {
    local program pattern listed stale=0
    local -a patterns
    for program in "${!leftout[@]}"; do
        if ! "build-san/tests/$program" --gtest_list_tests > /dev/null; then
            echo "$program: failed before its first test, listing them"
            return 1
        fi
        IFS=: read -ra patterns <<< "${leftout[$program]#:}"
        for pattern in "${patterns[@]}"; do
            # GoogleTest lists a test indented under its suite.
            listed=$("build-san/tests/$program" --gtest_list_tests --gtest_filter="$pattern")
            if ! grep -q '^  ' <<< "$listed"; then
                echo "tests/SanitizedStage.txt: $program has no test $pattern"
                stale=1
            fi
        done
    done
    return "$stale"
}
if [ "${1:-}" = --stage ]; then
    read_stage_list
    echo "sanitized tests: CI's stage, the kernels' programs of tests/SanitizedStage.txt"
elif git rev-parse --verify --quiet "$base^{commit}" > /dev/null; then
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
if [ ${#programs[@]} -eq 0 ]; then programs=("${!filters[@]}"); fi
bash tools/build-san.sh "${programs[@]}"
if [ "${1:-}" = --stage ]; then check_leftout; fi
logs=build-san/san-tests
rm -rf "$logs"
mkdir -p "$logs"
# Each program under the test command's guard (tools/test-guard.sh), and each
# of its tests under its own limit of processor time (its main's).
run_program() {
    local program=$1 filter=$2 left_out=$3 status=0
    guarded "$(run_mark "$program")" "$logs/$program.log" "$logs/$program.stopped" \
        ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
        "build-san/tests/$program" --gtest_filter="$filter-$excluded$left_out" --gtest_shuffle \
        --gtest_random_seed="$seed" || status=$?
    if [ "$status" != 0 ]; then
        echo "$program: failed (exit $status)" >"$logs/$program.failed"
        if [ -e "$logs/$program.stopped" ]; then echo "  stopped as hung: $(cat "$logs/$program.stopped")" >>"$logs/$program.failed"; fi
    fi
}
export -f run_program
export logs excluded
export seed=${KORVI_SHUFFLE_SEED:-1}
for program in "${programs[@]}"; do printf '%s\0' "$program" "${filters[$program]}" "${leftout[$program]:-}"; done |
    xargs -0 -n 3 -P "$jobs" bash -c 'run_program "$1" "$2" "$3"' _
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

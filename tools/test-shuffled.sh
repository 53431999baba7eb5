#!/usr/bin/env bash
# Runs every test program of build/tests whole, its tests in a random order,
# once per seed, so that a test which leaves state behind for the next one
# fails.
#   test-shuffled.sh [seed ...]     default seeds: 1 2 3
# The window guards (the option sweep and the typed-words guard, each a run of
# many minutes) start first, then the programs with the most tests, one per
# core at most (KORVI_JOBS may ask fewer: tools/test-jobs.sh), so that the
# longest runs do not end the pass alone. Logs go to
# build/shuffled/<program>.<seed>.log with GoogleTest's report of every test
# beside them (.xml). Each run is listed with its time and its count of passed
# and failed tests, then every failed test by name; a program that crashed is
# named with the test it was running. A program that does no work is stopped
# and named as hung (tools/test-guard.sh says when: KORVI_TEST_IDLE,
# KORVI_TEST_LIMIT). A program that leaves a process running after it ended
# (a server, an outside program it started), however it ended, fails too: the
# process is named and killed.
# KORVI_TEST_ONLY names the programs to run (by their names, separated by
# blanks), KORVI_TEST_OTHERS those to leave out: two runs side by side, one
# of each, run every program once (tools/test.sh starts the window guards so
# while the others are still built). Each run cleans and reports the logs of
# its own programs only.
set -uo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
source "$root/tools/test-jobs.sh"
source "$root/tools/test-guard.sh"
seeds=("$@")
[ ${#seeds[@]} -gt 0 ] || seeds=(1 2 3)
logs="$root/build/shuffled"
mkdir -p "$logs"

# Waits a little for the marked processes to end (a killed program's
# children take a moment); those still running are listed in `list` and
# killed.
leftovers() {
    local mark=$1 list=$2 pids=() until=$((SECONDS + 5))
    while :; do
        mapfile -t pids < <(marked "$mark")
        [ ${#pids[@]} -eq 0 ] && return 0
        [ $SECONDS -lt $until ] || break
        sleep 0.2
    done
    ps -o pid=,args= -p "$(IFS=,; echo "${pids[*]}")" > "$list"
    kill -KILL "${pids[@]}" 2> /dev/null
    return 1
}

run_one() {
    local program=$1 seed=$2 logs=$3
    local run="$logs/$(basename "$program").$seed"
    local start=$SECONDS status=0 mark
    mark=$(run_mark "$(basename "$program").$seed")
    guarded "$mark" "$run.log" "$run.stopped" QT_QPA_PLATFORM=offscreen LC_ALL=C.UTF-8 \
        "$program" --gtest_shuffle --gtest_random_seed="$seed" --gtest_output="xml:$run.xml" || status=$?
    leftovers "$mark" "$run.leftover"
    local passed failed
    passed=$(grep -c '^\[       OK \]' "$run.log")
    failed=$(grep -E '^\[  FAILED  \] [^ ]+(, where .*)? \([0-9]+ ms\)$' "$run.log" | sort -u | wc -l)
    echo "$((SECONDS - start)) s  $(basename "$program") seed $seed: $passed passed, $failed failed" > "$run.summary"
    [ $status -eq 0 ] || echo "$status" > "$run.failed"
}
export -f leftovers run_one

longest_first=(test_app_ui_sweep test_app_ui_typed_words)

# Whether the run takes the program: one of KORVI_TEST_ONLY, where it names
# any, and none of KORVI_TEST_OTHERS.
chosen() {
    local name
    name=" $(basename "$1") "
    [[ -z ${KORVI_TEST_ONLY:-} || " $KORVI_TEST_ONLY " == *"$name"* ]] && [[ " ${KORVI_TEST_OTHERS:-} " != *"$name"* ]]
}

programs() {
    for program in "$root"/build/tests/test_*; do
        [ -f "$program" ] && [ -x "$program" ] || continue
        chosen "$program" || continue
        local count
        count=$("$program" --gtest_list_tests | grep -c '^  ')
        [[ " ${longest_first[*]} " == *" $(basename "$program") "* ]] && count=$((count + 1000000))
        printf '%s %s\n' "$count" "$program"
    done | sort -rn | cut -d' ' -f2
}

mapfile -t ordered < <(programs)
[ ${#ordered[@]} -gt 0 ] || { echo "FAILED: no test program in $root/build/tests"; exit 1; }
# The logs of each run of this pass, as build/shuffled/<program>.<seed>.
runs=()
for program in "${ordered[@]}"; do
    for seed in "${seeds[@]}"; do runs+=("$logs/$(basename "$program").$seed"); done
done
for run in "${runs[@]}"; do
    rm -f "$run.log" "$run.xml" "$run.failed" "$run.summary" "$run.leftover" "$run.stopped"
done
for program in "${ordered[@]}"; do
    for seed in "${seeds[@]}"; do printf '%s %s\n' "$program" "$seed"; done
done | xargs -P "$(test_jobs)" -L 1 bash -c 'run_one "$0" "$1" '"'$logs'"

for run in "${runs[@]}"; do cat "$run.summary" 2> /dev/null; done | sort -rn
failed=0
# A run that left no summary was itself stopped before it could report.
for run in "${runs[@]}"; do
    [ -e "$run.summary" ] || [ -e "$run.failed" ] || echo "unreported" > "$run.failed"
done
for run in "${runs[@]}"; do
    mark="$run.failed"
    [ -e "$mark" ] || continue
    failed=1
    log="${mark%.failed}.log"
    status=$(cat "$mark")
    if [ "$status" = unreported ]; then
        echo "FAILED: $(basename "$log" .log) ended without its report (killed with its runner?); log: $log"
        tail -n 20 "$log" 2>/dev/null | sed 's/^/  /'
        continue
    fi
    echo "FAILED: $(basename "$log" .log) (exit status $status; log: $log)"
    [ -e "${mark%.failed}.stopped" ] && echo "  stopped as hung: $(cat "${mark%.failed}.stopped")"
    grep -E '^\[  FAILED  \] [^ ]+(, where .*)? \([0-9]+ ms\)$' "$log" | sort -u
    last=$(grep -E '^\[ RUN      \]' "$log" | tail -n 1 | cut -c 14-)
    if [ -n "$last" ] && ! grep -qE "^\[ *(OK|FAILED) *\] ${last//./\\.}(, where .*)? \(" "$log"; then
        [ "$status" -eq 124 ] && echo "  hung in $last" || echo "  stopped in $last"
        tail -n 20 "$log" | sed 's/^/  /'
    fi
done
for run in "${runs[@]}"; do
    list="$run.leftover"
    [ -e "$list" ] || continue
    failed=1
    echo "FAILED: $(basename "$list" .leftover) left these processes running (now killed):"
    sed 's/^/  /' "$list"
done
[ $failed -eq 0 ] && echo "every program passed with seeds ${seeds[*]}"
exit $failed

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
# named with the test it was running. A program is stopped and named as hung
# when it does no work: no test of it finished for KORVI_TEST_IDLE seconds
# (default 600) while none of its processes used the processor or waited for
# one (a program that a loaded machine starves waits for a processor, and is
# at work). As a last resort, one that runs longer than KORVI_TEST_LIMIT
# seconds (default 86400) is stopped whatever it does: the slowest programs
# seen were still at work after an hour at a load of 60-94 on six cores, where
# each of their threads had a tenth of a core or less (an oracle's fit took
# 850-940 s there); a day is twenty-four such hours, and two cores each busy
# with two loops leave a program a third of a core. A program that leaves a
# process running after it ended (a server, an outside program it started),
# however it ended, fails too: the process is named and killed.
set -uo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
source "$root/tools/test-jobs.sh"
seeds=("$@")
[ ${#seeds[@]} -gt 0 ] || seeds=(1 2 3)
logs="$root/build/shuffled"
mkdir -p "$logs"
rm -f "$logs"/*.log "$logs"/*.xml "$logs"/*.failed "$logs"/*.summary "$logs"/*.leftover "$logs"/*.stopped

# The processes still running that carry the mark: every process a test
# program starts inherits the mark of its run in its environment.
marked() {
    grep -lzxF -- "$1" /proc/[0-9]*/environ 2> /dev/null | sed 's#^/proc/\([0-9]*\)/environ$#\1#'
}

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

# What the run's processes have done so far: the tests finished, the
# processor time of the processes (with that of their ended children, in
# clock ticks), and "ready" while one of them runs or waits for a processor
# (or for a disk).
work_of() {
    local mark=$1 log=$2 ticks=0 ready="" pid line fields
    for pid in $(marked "$mark"); do
        read -r line 2> /dev/null < "/proc/$pid/stat" || continue
        read -r -a fields <<< "${line##*) }"  # from the state on: the name may hold spaces
        ticks=$((ticks + fields[11] + fields[12] + fields[13] + fields[14]))
        [[ ${fields[0]} == [RD] ]] && ready=ready
    done
    echo "$(grep -cE '^\[ +(OK|FAILED) +\] ' "$log") $ticks $ready"
}

# Stops the program `pid` when it hangs (see above), and says why in `why`:
# it looks every ten seconds, and the program has half a minute to end
# before it is killed.
guard() {
    local pid=$1 mark=$2 log=$3 why=$4
    local start=$SECONDS quiet=$SECONDS seen="" now reason="" seconds=0
    while kill -0 "$pid" 2> /dev/null; do
        sleep 1
        ((++seconds % 10 == 0)) || continue
        now=$(work_of "$mark" "$log")
        if [ "$now" != "$seen" ] || [[ $now == *ready ]]; then
            seen=$now
            quiet=$SECONDS
        fi
        if ((SECONDS - quiet >= ${KORVI_TEST_IDLE:-600})); then
            reason="no test finished and no process of the run used a processor or waited for one for $((SECONDS - quiet)) s"
        elif ((SECONDS - start >= ${KORVI_TEST_LIMIT:-86400})); then
            reason="it ran $((SECONDS - start)) s, past the last-resort limit of ${KORVI_TEST_LIMIT:-86400} s"
        else
            continue
        fi
        echo "$reason" > "$why"
        kill -TERM "$pid" 2> /dev/null
        for ((seconds = 0; seconds < 30; ++seconds)); do
            kill -0 "$pid" 2> /dev/null || return 0
            sleep 1
        done
        kill -KILL "$pid" 2> /dev/null
        return 0
    done
}

run_one() {
    local program=$1 seed=$2 logs=$3
    local run="$logs/$(basename "$program").$seed"
    local start=$SECONDS status=0 pid
    local mark="KORVI_TEST_RUN=$(basename "$program").$seed.$$.$BASHPID.$RANDOM"
    env "$mark" QT_QPA_PLATFORM=offscreen LC_ALL=C.UTF-8 \
        "$program" --gtest_shuffle --gtest_random_seed="$seed" --gtest_output="xml:$run.xml" \
        > "$run.log" 2>&1 &
    pid=$!
    guard "$pid" "$mark" "$run.log" "$run.stopped" &
    wait "$pid" || status=$?
    wait
    [ -e "$run.stopped" ] && status=124
    leftovers "$mark" "$run.leftover"
    local passed failed
    passed=$(grep -c '^\[       OK \]' "$run.log")
    failed=$(grep -E '^\[  FAILED  \] [^ ]+(, where .*)? \([0-9]+ ms\)$' "$run.log" | sort -u | wc -l)
    echo "$((SECONDS - start)) s  $(basename "$program") seed $seed: $passed passed, $failed failed" > "$run.summary"
    [ $status -eq 0 ] || echo "$status" > "$run.failed"
}
export -f marked leftovers work_of guard run_one

longest_first=(test_app_ui_sweep test_app_ui_typed_words)

programs() {
    for program in "$root"/build/tests/test_*; do
        [ -f "$program" ] && [ -x "$program" ] || continue
        local count
        count=$("$program" --gtest_list_tests | grep -c '^  ')
        [[ " ${longest_first[*]} " == *" $(basename "$program") "* ]] && count=$((count + 1000000))
        printf '%s %s\n' "$count" "$program"
    done | sort -rn | cut -d' ' -f2
}

mapfile -t ordered < <(programs)
[ ${#ordered[@]} -gt 0 ] || { echo "FAILED: no test program in $root/build/tests"; exit 1; }
for program in "${ordered[@]}"; do
    for seed in "${seeds[@]}"; do printf '%s %s\n' "$program" "$seed"; done
done | xargs -P "$(test_jobs)" -L 1 bash -c 'run_one "$0" "$1" '"'$logs'"

cat "$logs"/*.summary | sort -rn
failed=0
# A run that left no summary was itself stopped before it could report.
for program in "${ordered[@]}"; do
    for seed in "${seeds[@]}"; do
        run="$logs/$(basename "$program").$seed"
        [ -e "$run.summary" ] || [ -e "$run.failed" ] || echo "unreported" > "$run.failed"
    done
done
for mark in "$logs"/*.failed; do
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
for list in "$logs"/*.leftover; do
    [ -e "$list" ] || continue
    failed=1
    echo "FAILED: $(basename "$list" .leftover) left these processes running (now killed):"
    sed 's/^/  /' "$list"
done
[ $failed -eq 0 ] && echo "every program passed with seeds ${seeds[*]}"
exit $failed

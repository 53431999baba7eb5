#!/usr/bin/env bash
# Runs every test program of build/tests whole, its tests in a random order,
# once per seed, to find tests that leave state behind for the next one.
#   test-shuffled.sh [seed ...]     default seeds: 1 2 3
# KORVI_JOBS limits the programs run at once (default 3). Logs go to
# build/shuffled/<program>.<seed>.log; each run's time is listed, and the
# failed runs with their failures (the end of the log, for a crash).
set -uo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
seeds=("$@")
[ ${#seeds[@]} -gt 0 ] || seeds=(1 2 3)
logs="$root/build/shuffled"
mkdir -p "$logs"
rm -f "$logs"/*.log "$logs"/*.failed "$logs"/*.time

run_one() {
    local program=$1 seed=$2 logs=$3
    local log="$logs/$(basename "$program").$seed.log"
    local start=$SECONDS
    if ! QT_QPA_PLATFORM=offscreen LC_ALL=C.UTF-8 "$program" --gtest_shuffle --gtest_random_seed="$seed" \
        > "$log" 2>&1; then
        touch "${log%.log}.failed"
    fi
    echo "$((SECONDS - start)) s  $(basename "$program") seed $seed" > "${log%.log}.time"
}
export -f run_one

for program in "$root"/build/tests/test_*; do
    [ -f "$program" ] && [ -x "$program" ] || continue
    for seed in "${seeds[@]}"; do printf '%s %s\n' "$program" "$seed"; done
done | xargs -P "${KORVI_JOBS:-3}" -L 1 bash -c 'run_one "$0" "$1" '"'$logs'"

cat "$logs"/*.time | sort -rn
failed=0
for mark in "$logs"/*.failed; do
    [ -e "$mark" ] || continue
    failed=1
    log="${mark%.failed}.log"
    echo "FAILED: $(basename "$log" .log) (log: $log)"
    if grep -q -E '^\[  FAILED  \]' "$log"; then
        grep -E '^\[  FAILED  \]' "$log" | sort -u | head -20
    else
        tail -n 20 "$log"
    fi
done
[ $failed -eq 0 ] && echo "every program passed with seeds ${seeds[*]}"
exit $failed

#!/usr/bin/env bash
# Runs every test program of build/tests whole, its tests in a random order,
# once per seed, to find tests that leave state behind for the next one.
#   test-shuffled.sh [seed ...]     default seeds: 1 2 3
# KORVI_JOBS limits the programs run at once (default 3). Logs go to
# build/shuffled/<program>.<seed>.log; the failed runs are listed at the end.
set -uo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
seeds=("$@")
[ ${#seeds[@]} -gt 0 ] || seeds=(1 2 3)
logs="$root/build/shuffled"
mkdir -p "$logs"
rm -f "$logs"/*.log "$logs"/*.failed

run_one() {
    local program=$1 seed=$2 logs=$3
    local log="$logs/$(basename "$program").$seed.log"
    if ! QT_QPA_PLATFORM=offscreen LC_ALL=C.UTF-8 "$program" --gtest_shuffle --gtest_random_seed="$seed" \
        > "$log" 2>&1; then
        touch "${log%.log}.failed"
    fi
}
export -f run_one

for program in "$root"/build/tests/test_*; do
    [ -f "$program" ] && [ -x "$program" ] || continue
    for seed in "${seeds[@]}"; do printf '%s %s\n' "$program" "$seed"; done
done | xargs -P "${KORVI_JOBS:-3}" -L 1 bash -c 'run_one "$0" "$1" '"'$logs'"

failed=0
for mark in "$logs"/*.failed; do
    [ -e "$mark" ] || continue
    failed=1
    log="${mark%.failed}.log"
    echo "FAILED: $(basename "$log" .log)"
    grep -E '^\[  FAILED  \]' "$log" | sort -u | head -20
done
[ $failed -eq 0 ] && echo "every program passed with seeds ${seeds[*]}"
exit $failed

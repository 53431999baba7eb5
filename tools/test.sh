#!/usr/bin/env bash
# Installs what is missing, builds the program and its tests (not the
# benchmarks, which no test runs), and runs every test once: each test
# program whole with its tests in a random order, whose seed the log shows, so
# that a test which leaves state behind for another fails the command. Every
# test is reported (tools/test-shuffled.sh); `ctest` in build/ still runs each
# test on its own. Then the tests of what reads files, keywords and numbers
# run again under a Turkish and a decimal-comma locale (tools/test-locales.sh).
# The window guards, the longest programs, are built first and run while the
# rest is built: they wait on the windows they work more than they compute.
# KORVI_JOBS limits the parallel jobs (default, and at most for the tests: one
# per core);
# KORVI_SHUFFLE_SEED repeats the order of an earlier run.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
bash "$root/tools/setup/install.sh"
guards="test_app_ui_sweep test_app_ui_typed_words"
# shellcheck disable=SC2086  # the guards' names, one argument each
bash "$root/tools/build.sh" --tests $guards
seed=${KORVI_SHUFFLE_SEED:-$((RANDOM % 99999 + 1))}
echo "Every test program whole, shuffled with seed $seed (KORVI_SHUFFLE_SEED=$seed repeats this order)"
# In a process group of its own, so that a failed build stops the guards' run whole.
report="$root/build/shuffled-guards.out"
KORVI_TEST_ONLY=$guards setsid bash "$root/tools/test-shuffled.sh" "$seed" > "$report" 2>&1 &
early=$!
trap '[ -z "$early" ] || kill -TERM -- "-$early" 2> /dev/null' EXIT
bash "$root/tools/build.sh" --tests
status=0
KORVI_TEST_OTHERS=$guards bash "$root/tools/test-shuffled.sh" "$seed" || status=1
wait "$early" || status=1
early=""
cat "$report"
echo "The tests of what reads files, keywords and numbers, under a Turkish and a decimal-comma locale"
bash "$root/tools/test-locales.sh" || status=1
exit $status

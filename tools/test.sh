#!/usr/bin/env bash
# Installs what is missing, builds the program and its tests (not the
# benchmarks, which no test runs), and runs every test once: each test
# program whole with its tests in a random order, whose seed the log shows, so
# that a test which leaves state behind for another fails the command. Every
# test is reported (tools/test-shuffled.sh); `ctest` in build/ still runs each
# test on its own. Then the tests of what reads files, keywords and numbers
# run again under a Turkish and a decimal-comma locale (tools/test-locales.sh).
# KORVI_JOBS limits the parallel jobs (default, and at most for the tests: one
# per core);
# KORVI_SHUFFLE_SEED repeats the order of an earlier run.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
bash "$root/tools/setup/install.sh"
bash "$root/tools/build.sh" --tests
seed=${KORVI_SHUFFLE_SEED:-$((RANDOM % 99999 + 1))}
echo "Every test program whole, shuffled with seed $seed (KORVI_SHUFFLE_SEED=$seed repeats this order)"
status=0
bash "$root/tools/test-shuffled.sh" "$seed" || status=1
echo "The tests of what reads files, keywords and numbers, under a Turkish and a decimal-comma locale"
bash "$root/tools/test-locales.sh" || status=1
exit $status

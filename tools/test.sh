#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: each on its own
# (ctest), then each test program whole once more with its tests in a random
# order, whose seed the log shows, to catch a test that leaves state behind
# for another. Either run failing fails the command.
# KORVI_JOBS limits the parallel jobs (default: one per core);
# KORVI_SHUFFLE_SEED repeats the order of an earlier shuffled run.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
bash "$root/tools/setup/install.sh"
bash "$root/tools/build.sh"
jobs=${KORVI_JOBS:-$(nproc)}
status=0
(cd "$root/build" && QT_QPA_PLATFORM=offscreen ctest --output-on-failure --parallel "$jobs" --timeout 900) || status=1
seed=${KORVI_SHUFFLE_SEED:-$((RANDOM % 99999 + 1))}
echo "Every test program whole, shuffled with seed $seed (KORVI_SHUFFLE_SEED=$seed repeats this order)"
KORVI_JOBS=$jobs bash "$root/tools/test-shuffled.sh" "$seed" || status=1
exit $status

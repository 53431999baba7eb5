#!/usr/bin/env bash
# The libFuzzer targets: builds every fuzz target in the tree of
# tools/build-san.sh (build-san/, whose library the sanitized test programs
# share; only the targets and what they link) and runs each for a few
# seconds (KORVI_FUZZ_SECONDS, default 5) on a copy of its seed corpus
# (fuzz/corpus/<target>/), KORVI_JOBS of them at a time (default: one per
# core). A crash, a sanitizer report, a leak, an input that runs too long or
# a broken promise of a target fails the command; the input that shows it is
# kept in build-san/findings/. The fuzzer's seed is fixed
# (KORVI_FUZZ_SEED, default 1), so that a run repeats the mutations of the
# last one as far as its time lets it.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
jobs=${KORVI_JOBS:-$(nproc)}
seconds=${KORVI_FUZZ_SECONDS:-5}
fuzz_seed=${KORVI_FUZZ_SEED:-1}
bash tools/build-san.sh fuzz_targets
findings=build-san/findings
rm -rf "$findings"
mkdir -p "$findings"
run_target() {
    local name=$1 status=0
    local corpus
    corpus=$(mktemp -d)
    if [ -d "fuzz/corpus/$name" ]; then cp -R "fuzz/corpus/$name/." "$corpus/"; fi
    "build-san/fuzz/fuzz_$name" -seed="$fuzz_seed" -max_total_time="$seconds" -timeout=60 -rss_limit_mb=2048 \
        -artifact_prefix="$findings/$name-" "$corpus" >"$findings/$name.log" 2>&1 || status=$?
    rm -rf "$corpus"
    if [ "$status" != 0 ]; then echo "fuzz_$name: failed (exit $status)" >"$findings/$name.failed"; fi
}
export -f run_target
export findings seconds fuzz_seed
for src in fuzz/*.cpp; do basename "$src" .cpp; done | xargs -P "$jobs" -I{} bash -c 'run_target "$1"' _ {}
failed=("$findings"/*.failed)
if [ -e "${failed[0]}" ]; then
    for mark in "${failed[@]}"; do
        cat "$mark"
        tail -n 40 "${mark%.failed}.log"
    done
    exit 1
fi
echo "fuzz: every target ran ${seconds} s on its corpus without a finding"

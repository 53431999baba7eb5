#!/usr/bin/env bash
# The plain test programs under AddressSanitizer and UBSan: builds them in the
# tree of tools/build-san.sh (build-san/, whose library the fuzz targets
# share) and runs each whole, its tests shuffled (tools/test-shuffled.sh,
# seed KORVI_SHUFFLE_SEED, default 1), logs in build-san/shuffled/. A
# sanitizer report, a leak among them, ends its program and fails the
# command, which names the test that was running.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
bash "$root/tools/build-san.sh"
export UBSAN_OPTIONS=print_stacktrace=1
# The tree has no program to install.
export GTEST_FILTER=-DataFolder.InstallLaysOutProgramDataAndDesktopEntry
KORVI_TEST_BUILD="$root/build-san" exec bash "$root/tools/test-shuffled.sh" "${KORVI_SHUFFLE_SEED:-1}"

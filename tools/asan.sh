#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer into
# a folder of its own (<build>-asan) and runs every test with leak checks on.
# Run by hand: the build takes long, so CI leaves it out. Any memory error,
# undefined behaviour or leak fails the test that shows it; the leaks that
# Qt, the web engine and the system libraries keep for the process's life are
# listed in tools/lsan.supp.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

zel_install_missing
zel_headless_env

ASAN_DIR="$BUILD_DIR-asan"
zel_build "$ASAN_DIR" -DZEL_ASAN=ON -DZEL_BUILD_BENCH=OFF

export ASAN_OPTIONS="detect_leaks=1"
export LSAN_OPTIONS="suppressions=$ROOT/tools/lsan.supp print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1 halt_on_error=1"

zel_track_retries
zel_ctest_retrying "$ASAN_DIR" AddressSanitizer --output-on-failure -j "$JOBS" --timeout 900

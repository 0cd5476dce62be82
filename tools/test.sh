#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test: the normal
# build first, then the thread-sensitive tests again under ThreadSanitizer.
# ZEL_SKIP_TSAN=1 leaves the second pass out.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

zel_install_missing
zel_headless_env

# A test that fails is run once more before the pass is called red
# (ctest --repeat until-pass:2, in zel_ctest_retrying of common.sh), so a
# scheduling hiccup on a loaded machine does not block a landing; every test
# that needed it is listed at the end, with how its first run failed.
zel_track_retries

zel_build "$BUILD_DIR"
zel_ctest_retrying "$BUILD_DIR" "normal build" --output-on-failure -j "$JOBS" --timeout 300

if [ "${ZEL_SKIP_TSAN:-0}" != 1 ]; then
    zel_build_label "$BUILD_DIR-tsan" tsan -DZEL_TSAN=ON -DZEL_BUILD_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo
    export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$ROOT/tools/tsan.supp"
    zel_ctest_retrying "$BUILD_DIR-tsan" ThreadSanitizer --output-on-failure -j "$JOBS" --timeout 600 -L tsan
fi

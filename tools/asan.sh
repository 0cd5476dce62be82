#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer into
# a folder of its own (<build>-asan) and runs every test with leak checks on.
# Run by hand: the build takes long, so CI leaves it out. Any memory error,
# undefined behaviour or leak fails the test that shows it; the leaks that
# Qt, the web engine and the system libraries keep for the process's life are
# listed in tools/lsan.supp.
#
# A suppression leaves out every leak with a frame of its library on the
# allocation's stack, and the web engine calls our code (the web-channel
# slots, ZELWebPage's overrides, the slots on its signals): a leak made there
# would hide behind it. So the tests whose programs ran the web engine run a
# second time without suppressions, their stacks unwound in full (the libraries
# have no frame pointers to follow, and the fast unwinder's stacks stop or go
# astray in them), and tools/ourleaks.awk fails the run on each leak whose
# stack reaches our code before any code that a suppression names. Unwinding
# every allocation in full is slow (every test so: four times the run's time,
# twenty times that of the test that allocates most), so the other tests,
# where no suppressed code calls ours, run once.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

zel_install_missing
zel_headless_env

ASAN_DIR="$BUILD_DIR-asan"
zel_build "$ASAN_DIR" -DZEL_ASAN=ON -DZEL_BUILD_BENCH=OFF

export UBSAN_OPTIONS="print_stacktrace=1 halt_on_error=1"

# The engine's own process, which tools/webengineprocess.sh stands in for.
zel_webengine_process() {
    local libexec
    libexec=$("$(pkg-config --variable=host_bins Qt5Core)/qmake" -query QT_INSTALL_LIBEXECS) &&
        [ -x "$libexec/QtWebEngineProcess" ] && echo "$libexec/QtWebEngineProcess"
}

# zel_tests_running <build-dir> <file of program names>: the tests, as a
# ctest -R expression, whose command runs one of the build's programs named in
# the file.
zel_tests_running() {
    local dir=$1 names=$2 bin test program chosen=()
    bin=$(cd "$dir/bin" && pwd -P)
    while IFS=$'\t' read -r test program; do
        [ "$(cd "${program%/*}" 2>/dev/null && pwd -P)" = "$bin" ] &&
            grep -qxF "${program##*/}" "$names" && chosen+=("$test")
    done < <(cd "$dir" && ctest -N -V |
             awk '/^[0-9]+: Test command: / { sub(/^[0-9]+: Test command: /, ""); gsub(/"/, ""); command = $0; next }
                  /^ *Test +#[0-9]+: / { n = split(command, word, " "); for (i = 1; i <= n; i++) if (word[i] ~ /\//) print $3 "\t" word[i] }')
    [ ${#chosen[@]} -gt 0 ] || return 0
    printf '%s\n' "${chosen[@]}" | sort -u | paste -sd'|' | sed 's/.*/^(&)$/'
}

zel_track_retries

# Every test, with the suppressions, noting the programs that run the web
# engine.
mkdir -p "$ASAN_DIR/Testing"
export ZEL_WEBENGINE_USERS="$ASAN_DIR/Testing/webengine-users"
: >"$ZEL_WEBENGINE_USERS"
if [ -n "${QTWEBENGINEPROCESS_PATH:-}" ]; then
    export ZEL_WEBENGINE_PROCESS=$QTWEBENGINEPROCESS_PATH
elif ! ZEL_WEBENGINE_PROCESS=$(zel_webengine_process); then
    echo "QtWebEngineProcess not found (qmake -query QT_INSTALL_LIBEXECS)" >&2
    exit 1
fi
export ZEL_WEBENGINE_PROCESS
export ASAN_OPTIONS="detect_leaks=1"
export LSAN_OPTIONS="suppressions=$ROOT/tools/lsan.supp print_suppressions=0"
# A red first run still goes on to the second, so that one run tells all.
first=0
QTWEBENGINEPROCESS_PATH="$ROOT/tools/webengineprocess.sh" \
    zel_ctest_retrying "$ASAN_DIR" AddressSanitizer --output-on-failure -j "$JOBS" --timeout 900 || first=$?

# The tests whose programs ran the web engine, again: no suppressions, full
# stacks, and every sanitizer report written to a log per process (the
# programs a test starts too), frame by frame with their function, file and
# module apart for ourleaks.awk. halt_on_error=0 keeps the leaks, which every
# such test has, from failing it; it lets a test go on past a memory error
# that AddressSanitizer can go on from too, so ourleaks.awk fails the run on
# every report besides the leaks.
tests=$(zel_tests_running "$ASAN_DIR" "$ZEL_WEBENGINE_USERS")
if [ -z "$tests" ]; then
    echo "No test ran the web engine, or tools/webengineprocess.sh did not note it: nothing to look at again" >&2
    exit 1
fi
echo
echo "Leaks with full stacks and no suppressions, in the tests that run the web engine: $tests"
LEAK_LOGS="$ASAN_DIR/Testing/leak-logs"
rm -rf "$LEAK_LOGS"
mkdir -p "$LEAK_LOGS"
TAB=$'\t'
export ASAN_OPTIONS="detect_leaks=1 halt_on_error=0 fast_unwind_on_malloc=0"
export LSAN_OPTIONS="log_path=$LEAK_LOGS/log log_exe_name=1 stack_trace_format='    #%n %p %F %L$TAB%f$TAB%s$TAB%m'"
status=0
zel_ctest_retrying "$ASAN_DIR" "LeakSanitizer, full stacks" --output-on-failure -j "$JOBS" --timeout 900 -R "$tests" ||
    status=$?
shopt -s nullglob
logs=("$LEAK_LOGS"/log.*)
found=""
if [ ${#logs[@]} -gt 0 ]; then
    found=$(awk -v root="$ROOT" -v realRoot="$(cd "$ROOT" && pwd -P)" -v build="$(cd "$ASAN_DIR" && pwd -P)" \
                -v supp="$ROOT/tools/lsan.supp" -f "$ROOT/tools/ourleaks.awk" "${logs[@]}")
fi
if [ -n "$found" ]; then
    echo
    echo "Leaks made by our code, whatever tools/lsan.supp says, and other reports (logs in $LEAK_LOGS):"
    echo "$found"
    exit 1
fi
[ "$first" = 0 ] || exit "$first"
exit "$status"

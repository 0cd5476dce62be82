#!/usr/bin/env bash
# tools/retries.awk over small ctest logs written here, and
# zel_ctest_retrying (tools/common.sh) over a ctest run of a program that
# crashes in its first run: the line each names, and the stacks of the
# crashed program's threads read from its core file.
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../../tools/common.sh"

WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
FAILURES=0
fail() { echo "FAIL: $*"; FAILURES=$((FAILURES + 1)); }

# One test's first run: its console verdict and its output, then a passing
# second run. Prints what retries.awk makes of it; the crashed list goes to
# $WORK/crashed.
first_run() {
    local verdict=$1 output=$2
    cat >"$WORK/console.log" <<LOG
    Start 1: tst_x
1/1 Test #1: tst_x ............................${verdict}   1.20 sec
    Start 1: tst_x
    Test #1: tst_x ............................   Passed    1.10 sec
LOG
    {
        echo "1/1 Testing: tst_x"
        echo "1/1 Test: tst_x"
        echo "Command: \"/build/bin/tst_x\""
        echo "Output:"
        echo "----------------------------------------------------------"
        printf '%s\n' "$output"
        echo "<end of output>"
        echo "Test time =   1.20 sec"
        echo "Test Failed."
        echo "1/1 Testing: tst_x"
        echo "Output:"
        echo "----------------------------------------------------------"
        echo "PASS   : TstX::works()"
        echo "<end of output>"
        echo "Test Passed."
    } >"$WORK/LastTest.log"
    rm -f "$WORK/crashed"
    awk -v pass=p -v crashed="$WORK/crashed" -f "$ROOT/tools/retries.awk" "$WORK/console.log" "$WORK/LastTest.log"
}

# expect <what> <verdict> <wanted reason> <listed as crashed: 1|0> <output lines...>
expect() {
    local what=$1 verdict=$2 reason=$3 listed=$4; shift 4
    local output got wanted
    output=$(printf '%s\n' "$@")
    got=$(first_run "$verdict" "$output")
    wanted="[p] tst_x: passed on run 2; first run: $reason"
    [ "$got" = "$wanted" ] || fail "$what: got '$got', wanted '$wanted'"
    if [ "$listed" = 1 ]; then
        [ "$(cat "$WORK/crashed" 2>/dev/null)" = tst_x ] || fail "$what: not listed as crashed"
    else
        [ ! -s "$WORK/crashed" ] || fail "$what: listed as crashed"
    fi
}

ENGINE_CHILD='[31:31:1215/101010.123456:ERROR:node_channel.cc(294)] Invalid node channel message'
ABORTED='Subprocess aborted***Exception:'

# glibc's heap checks and the C++ runtime's words win over what follows them.
for heap in 'malloc_consolidate(): unaligned fastbin chunk detected' 'free(): invalid pointer' \
            'double free or corruption (out)' 'corrupted size vs. prev_size' \
            'malloc(): unaligned tcache chunk detected' 'munmap_chunk(): invalid pointer' \
            'free(): double free detected in tcache 2' 'realloc(): invalid next size'; do
    expect "$heap" "$ABORTED" "Subprocess aborted: $heap" 1 \
        'PASS   : TstWebViews::otherAddressesNeitherLoadNorReachTheBridge(form)' "$heap" "$ENGINE_CHILD"
done
expect "a heap abort before QtTest's signal line" "$ABORTED" "Subprocess aborted: free(): invalid size" 1 \
    'free(): invalid size' 'QFATAL : TstX::works() Received signal 6' "$ENGINE_CHILD"
expect "a pure virtual call" "$ABORTED" "Subprocess aborted: pure virtual method called" 1 \
    'PASS   : TstDeviceModelSdk::screenshotsComeOnlyOverHttp()' 'pure virtual method called' \
    'terminate called without an active exception'
# What the reasons were before stays: a signal, a thrown exception, a check.
expect "a signal" '***Exception: SegFault' 'Exception: SegFault: QFATAL : TstX::works() Received signal 11' 1 \
    'QFATAL : TstX::works() Received signal 11' '         Function time: 12ms Total time: 40ms'
expect "a signal under xvfb-run" '***Failed' 'Failed: QFATAL : TstX::works() Received signal 6' 1 \
    'QFATAL : TstX::works() Received signal 6'
expect "an uncaught exception" "$ABORTED" \
    "Subprocess aborted: terminate called after throwing an instance of 'std::runtime_error' what(): boom" 1 \
    "terminate called after throwing an instance of 'std::runtime_error'" '  what():  boom'
expect "a failed check" '***Failed' 'Failed: FAIL! : TstX::works() Compared values are not the same Loc: [tst_x.cpp(12)]' 0 \
    'FAIL!  : TstX::works() Compared values are not the same' '   Loc: [tst_x.cpp(12)]' "$ENGINE_CHILD"
# A message that merely mentions freeing is no heap abort.
expect "a debug line about freeing" '***Failed' 'Failed: FAIL! : TstX::works() freed too late Loc: [tst_x.cpp(9)]' 0 \
    'QDEBUG : TstX::works() free(): 3 buffers, nothing corrupted' 'FAIL!  : TstX::works() freed too late' \
    '   Loc: [tst_x.cpp(9)]'

# A run of ctest whose program crashes in its first run and passes in its
# second: the retry list names it, and holds its threads' stacks when the
# machine lets a core file be written where it can be found (else it says why).
if command -v gdb >/dev/null && command -v ctest >/dev/null; then
    RUN="$WORK/run"
    mkdir -p "$RUN"
    cp "$(command -v bash)" "$RUN/tst_crashy"
    cat >"$RUN/CTestTestfile.cmake" <<CT
add_test(tst_crashy "$RUN/tst_crashy" "-c" "if [ ! -e $RUN/crashed-once ]; then touch $RUN/crashed-once; kill -SEGV \\\$\\\$; fi")
add_test(tst_calm "$RUN/tst_crashy" "-c" "true")
CT
    export ZEL_RETRY_LOG="$WORK/retries"
    : >"$ZEL_RETRY_LOG"
    zel_ctest_retrying "$RUN" crash-pass >/dev/null 2>&1 || fail "the retried run is not green"
    head -n 1 "$ZEL_RETRY_LOG" | grep -q '^\[crash-pass\] tst_crashy: passed on run 2; first run: Exception: SegFault' ||
        fail "the crash is not listed: $(cat "$ZEL_RETRY_LOG")"
    grep -q 'tst_calm' "$ZEL_RETRY_LOG" && fail "a test that passed at once is listed"
    if grep -q 'tst_crashy: the stacks of its threads at the crash' "$ZEL_RETRY_LOG"; then
        grep -qE '^      Thread 1 ' "$ZEL_RETRY_LOG" || fail "no thread in the stacks: $(cat "$ZEL_RETRY_LOG")"
        grep -qE '^      #0 ' "$ZEL_RETRY_LOG" || fail "no frame in the stacks: $(cat "$ZEL_RETRY_LOG")"
    else
        grep -q "tst_crashy: no core file to read its threads' stacks from (" "$ZEL_RETRY_LOG" ||
            fail "neither stacks nor why there are none: $(cat "$ZEL_RETRY_LOG")"
        echo "note: no core file here: $(zel_core_note)"
    fi
    [ -z "$(zel_core_files "$RUN" "$RUN/Testing/cores-since")" ] || fail "core files left behind"
else
    echo "note: gdb or ctest missing, the run with a crash is left out"
fi

if [ "$FAILURES" -gt 0 ]; then
    echo "$FAILURES failure(s)"
    exit 1
fi
echo "all passed"

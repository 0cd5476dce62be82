#!/usr/bin/env bash
# tools/retries.awk over small ctest logs written here, and
# zel_ctest_retrying (tools/common.sh) over two ctest runs side by side of
# programs that crash in their first run: the line each names, and the stacks
# of the crashed program's threads, read from its output where QtTest printed
# them, else from its own core file.
#   tst_retries.sh [<a build's tst_crashonce>]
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

# QtTest's stack dump: the threads and their frames follow the test's line;
# gdb's other words and the locals are left out, and nothing in the dump is
# taken for the reason. A test with its stacks is not listed for a core file.
DUMP=(''
      '=== Received signal at function time: 12ms, total time: 40ms, dumping stack ==='
      'Attaching to process 100' '[New LWP 101]'
      '0x00007f0000000001 in __GI___wait4 (pid=102, stat_loc=0x0, options=0,'
      '    usage=0x0) at ../sysdeps/unix/sysv/linux/wait4.c:30'
      '(gdb) ' 'Thread 2 (Thread 0x7f0000000100 (LWP 101) "QThread"):'
      '#0  0x00007f0000000002 in __GI___poll (fds=0x1, nfds=1, timeout=-1) at poll.c:29'
      '        resultvar = 18446744073709551100'
      '#1  0x00007f0000000003 in ?? () from /lib/x86_64-linux-gnu/libglib-2.0.so.0'
      'No symbol table info available.' ''
      'Thread 1 (Thread 0x7f0000000200 (LWP 100) "tst_x"):'
      '#0  0x00007f0000000004 in TstX::works (this=0x1) at tst_x.cpp:12'
      '        text = "double free or corruption (out)"'
      '#1  0x00007f0000000005 in main (argc=1, argv=0x2) at tst_x.cpp:40'
      '[Inferior 1 (process 100) detached]'
      '=== End of stack trace ==='
      'QFATAL : TstX::works() Received signal 11'
      '         Function time: 12ms Total time: 40ms')
got=$(first_run "$ABORTED" "$(printf '%s\n' "${DUMP[@]}")")
wanted='[p] tst_x: passed on run 2; first run: Subprocess aborted: QFATAL : TstX::works() Received signal 11
    tst_x: the stacks of its threads at the crash (gdb, from its output):
      Thread 2 (Thread 0x7f0000000100 (LWP 101) "QThread"):
      #0  0x00007f0000000002 in __GI___poll (fds=0x1, nfds=1, timeout=-1) at poll.c:29
      #1  0x00007f0000000003 in ?? () from /lib/x86_64-linux-gnu/libglib-2.0.so.0
      Thread 1 (Thread 0x7f0000000200 (LWP 100) "tst_x"):
      #0  0x00007f0000000004 in TstX::works (this=0x1) at tst_x.cpp:12
      #1  0x00007f0000000005 in main (argc=1, argv=0x2) at tst_x.cpp:40'
[ "$got" = "$wanted" ] || fail "QtTest's stack dump: got '$got', wanted '$wanted'"
[ ! -s "$WORK/crashed" ] || fail "QtTest's stack dump: listed for a core file"
# A dump in which gdb could not attach holds no stacks: listed for a core file.
expect "a dump without threads" "$ABORTED" "Subprocess aborted: QFATAL : TstX::works() Received signal 11" 1 \
    '=== Received signal at function time: 12ms, total time: 40ms, dumping stack ===' \
    'ptrace: Operation not permitted.' '=== End of stack trace ===' 'QFATAL : TstX::works() Received signal 11'

# A run of ctest whose programs crash in their first run and pass in their
# second: the retry list names each. A QtTest program's segmentation fault
# comes with the stacks QtTest printed; its abort (a pure virtual call) and a
# crash of a program without QtTest come with the stacks from a core file when
# the machine lets one be written where it can be found (else it says why).
# Each runs in a folder of its own, so that one core file name in the
# kernel's core_pattern gives each its own file; tst_crashy moves to a folder
# outside its run's first, as a test in a temporary folder of its own does.
# Two such runs go side by side, as two clones' or two build types' suites
# do, with programs of the same names; once both have crashed theirs, and
# before either reads a core, a program of that name from neither run crashes
# in the temporary folder too. Each run reads and deletes its own core files,
# and no other.
CRASHER=${1:-}
if command -v gdb >/dev/null && command -v ctest >/dev/null && command -v mkfifo >/dev/null; then
    [ -n "$CRASHER" ] || echo "note: no tst_crashonce given, the QtTest programs' crashes are left out"
    # make_run <folder>: the ctest folder of one run. Its last test, tst_meet,
    # says on $WORK/arrived that the run's crashes are over, then waits for
    # the word on its run's "go" (fifos, whose readers hold them open for
    # reading and writing, so that no open waits for the other side).
    make_run() {
        local run=$1 how test
        mkdir -p "$run" "$run-moved"
        cp "$(command -v bash)" "$run/tst_crashy"
        cat >"$run/CTestTestfile.cmake" <<CT
add_test(tst_crashy "$run/tst_crashy" "-c" "if [ ! -e $run/crashed-once ]; then touch $run/crashed-once; cd $run-moved && kill -SEGV \\\$\\\$; fi")
add_test(tst_calm "$run/tst_crashy" "-c" "true")
CT
        if [ -n "$CRASHER" ]; then
            for how in segv abort; do
                cp "$CRASHER" "$run/tst_q$how"
                cat >>"$run/CTestTestfile.cmake" <<CT
add_test(tst_q$how "$run/tst_q$how")
set_tests_properties(tst_q$how PROPERTIES ENVIRONMENT "ZEL_CRASH_BY=${how/abort/pure-virtual};ZEL_CRASH_ONCE=$run/q$how-once")
CT
            done
        fi
        mkfifo "$run/go"
        cat >"$run/meet.sh" <<MEET
exec 4<>"$run/go"
echo "$run" >"$WORK/arrived"
read -r -t 240 -u 4 _ || true
MEET
        cat >>"$run/CTestTestfile.cmake" <<CT
add_test(tst_meet "$run/tst_crashy" "$run/meet.sh")
set_tests_properties(tst_meet PROPERTIES TIMEOUT 280)
CT
        for test in $(sed -n 's/^add_test(\([a-z_]*\) .*/\1/p' "$run/CTestTestfile.cmake"); do
            mkdir -p "$run/$test.d"
            echo "set_tests_properties($test PROPERTIES WORKING_DIRECTORY \"$run/$test.d\")" >>"$run/CTestTestfile.cmake"
        done
    }
    RUNS=("$WORK/a/run" "$WORK/b/run")
    mkfifo "$WORK/arrived"
    exec 3<>"$WORK/arrived"
    pids=()
    for run in "${RUNS[@]}"; do
        make_run "$run"
        ZEL_RETRY_LOG="$run/retries" zel_ctest_retrying "$run" crash-pass >/dev/null 2>&1 &
        pids+=($!)
    done
    met=0
    for run in "${RUNS[@]}"; do
        read -r -t 240 -u 3 _ && met=$((met + 1))
    done
    [ "$met" = 2 ] || fail "the two runs did not both reach their last test"
    # Both runs are at their last test: the stranger crashes now.
    mkdir -p "$WORK/elsewhere"
    cp "$(command -v bash)" "$WORK/elsewhere/tst_crashy"
    { (cd "$WORK/elsewhere" && zel_allow_core_files && exec ./tst_crashy -c 'kill -SEGV $$'); } 2>/dev/null
    bystander=$(cd "$WORK/elsewhere" && ls core* 2>/dev/null | head -n 1)
    for run in "${RUNS[@]}"; do
        exec 5<>"$run/go" && echo go >&5 && exec 5>&-
    done
    for i in 0 1; do
        wait "${pids[$i]}" || fail "${RUNS[$i]}: the retried run is not green"
    done
    exec 3>&-

    # stacks_of <run> <test>: the lines under the test's line in the run's
    # list, up to the next test's.
    stacks_of() { awk -v t="$2" '/^\[/ { on = index($0, "[crash-pass] " t ":") == 1; next } on' "$1/retries"; }
    # from_core <run> <test> <folder>: its stacks come from its own core file
    # (the one in the folder it crashed in, where the core_pattern names no
    # folder), read once, or why not is said.
    from_core() {
        local run=$1 test=$2 folder=$3 stacks
        stacks=$(stacks_of "$run" "$test")
        if grep -q "^    $test: the stacks of its threads at the crash (gdb, /" <<<"$stacks"; then
            [ "$(grep -c "^    $test: " <<<"$stacks")" = 1 ] || fail "$run: $test: not only its own core read: $stacks"
            case "$(cat /proc/sys/kernel/core_pattern)" in
                /*) ;;
                *) grep -qF "    $test: the stacks of its threads at the crash (gdb, $folder/" <<<"$stacks" ||
                       fail "$run: $test: another folder's core read: $stacks" ;;
            esac
            grep -qE '^      Thread 1 ' <<<"$stacks" || fail "$run: $test: no thread in the stacks: $stacks"
            grep -qE '^      #0 ' <<<"$stacks" || fail "$run: $test: no frame in the stacks: $stacks"
        else
            grep -q "^    $test: no core file to read its threads' stacks from (" <<<"$stacks" ||
                fail "$run: $test: neither stacks nor why there are none: $(cat "$run/retries")"
            echo "note: no core file here for $test: $(zel_core_note)"
        fi
    }
    for run in "${RUNS[@]}"; do
        log="$run/retries"
        grep -q '^\[crash-pass\] tst_crashy: passed on run 2; first run: Exception: SegFault' "$log" ||
            fail "$run: the crash is not listed: $(cat "$log")"
        grep -qE 'tst_calm|tst_meet' "$log" && fail "$run: a test that passed at once is listed"
        # tst_crashy crashed in a folder outside its run's, as a test that
        # moved into a temporary folder of its own does.
        from_core "$run" tst_crashy "$run-moved"
        if [ -n "$CRASHER" ]; then
            grep -q '^\[crash-pass\] tst_qabort: passed on run 2; first run: .*: pure virtual method called$' "$log" ||
                fail "$run: the pure virtual call is not listed: $(cat "$log")"
            segv=$(grep '^\[crash-pass\] tst_qsegv: passed on run 2; first run: ' "$log")
            if [[ $segv == *"AddressSanitizer: SEGV"* ]]; then
                # Built with AddressSanitizer, whose report (with the stack) wins.
                echo "note: the sanitizer reported the segmentation fault"
            elif ! grep -q ': QFATAL : TstCrashOnce::crashesInItsFirstRun() Received signal 11$' <<<"$segv"; then
                fail "$run: the segmentation fault is not listed: $(cat "$log")"
            else
                # Where gdb may attach to the test, its output holds the threads'
                # stacks, and the list takes them from there; else from the core.
                # Which it was is told by the output, not by a frame's name (an
                # optimising build may fold a function into its caller).
                stacks=$(stacks_of "$run" tst_qsegv)
                dumped=$(awk '/dumping stack ===$/ { on = 1 } /^=== End of stack trace ===$/ { on = 0 }
                              on && /^(\(gdb\) )?Thread [0-9]+ / { n++ } END { print n + 0 }' \
                             "$run/Testing/Temporary/LastTest.log")
                if [ "$(head -n 1 <<<"$stacks")" = "    tst_qsegv: the stacks of its threads at the crash (gdb, from its output):" ]; then
                    [ "$dumped" -gt 0 ] || fail "$run: tst_qsegv: stacks from an output that holds none: $stacks"
                    grep -qE '^      Thread 1 ' <<<"$stacks" || fail "$run: tst_qsegv: no thread in the stacks: $stacks"
                    grep -qE '^      #[0-9]+ +(0x[0-9a-f]+ in )?TstCrashOnce::crashesInItsFirstRun ?\(' <<<"$stacks" ||
                        fail "$run: tst_qsegv: the crashing frame is not in the stacks: $stacks"
                    [ "$(grep -c "tst_qsegv: " <<<"$stacks")" = 1 ] || fail "$run: tst_qsegv: its core was read too: $stacks"
                else
                    [ "$dumped" = 0 ] || fail "$run: tst_qsegv: the stacks in its output were not taken: $(cat "$log")"
                    echo "note: gdb could not attach to the crashed QtTest program here"
                    from_core "$run" tst_qsegv "$run/tst_qsegv.d"
                fi
            fi
            from_core "$run" tst_qabort "$run/tst_qabort.d"
        fi
        [ -z "$(zel_core_files "$run" "$run/Testing/cores-since")" ] || fail "$run: core files left behind"
    done
    if [ -n "$bystander" ]; then
        [ -f "$WORK/elsewhere/$bystander" ] || fail "another program's core file was deleted"
        grep -qF "$WORK/elsewhere" "${RUNS[0]}/retries" "${RUNS[1]}/retries" && fail "another program's core file was read"
    else
        echo "note: the other program left no core file in its folder here: $(zel_core_note)"
    fi
else
    echo "note: gdb, ctest or mkfifo missing, the runs with a crash are left out"
fi

if [ "$FAILURES" -gt 0 ]; then
    echo "$FAILURES failure(s)"
    exit 1
fi
echo "all passed"

# Names each test that failed its first run under `ctest --repeat until-pass:N`,
# with how that first run ended and why, so a test that passes only when run
# again is seen at every run instead of hidden by the retry.
#
#   awk -v pass=<name of the pass> [-v crashed=<file>] -f retries.awk \
#       <ctest console output> <build>/Testing/Temporary/LastTest.log
#
# The console output tells how each run ended (Failed, a signal, Subprocess
# aborted, Timeout); LastTest.log holds each run's output, from which the
# reason is taken, the first that the output holds of: the C library's or the
# C++ runtime's own words for a crash (a corrupted heap, "pure virtual method
# called"), QtTest's "Received signal", a sanitizer's report, an uncaught
# exception, or the first FAIL! line with its location. Lines printed after
# the crash (a web engine child's complaint that its parent went, the
# "terminate called" that follows a pure virtual call) never hide it.
# Prints one line per such test, nothing when every test passed at once.
# Under the line of a test whose first run crashed come the stacks of its
# threads, where its output holds them: on a signal it handles (a
# segmentation fault, a bus error, SIGFPE, SIGILL; not an abort) QtTest has
# gdb print them between "dumping stack ===" and "=== End of stack trace ===".
# With `crashed` set, the names of the tests whose first run crashed (a
# signal, an abort) and left no stacks in their output go to that file, one a
# line, for their core files.

function shorten(text) {
    gsub(/[ \t]+/, " ", text)
    sub(/^ /, "", text)
    sub(/ $/, "", text)
    return length(text) > 400 ? substr(text, 1, 400) "..." : text
}

# glibc's heap checks ("malloc_consolidate(): unaligned fastbin chunk
# detected", "free(): invalid pointer", "double free or corruption (out)",
# "corrupted size vs. prev_size", "malloc(): unaligned tcache chunk detected",
# "munmap_chunk(): invalid pointer" and the like), its stack and buffer
# checks, and the C++ runtime's call of a pure virtual (or deleted) function.
# glibc writes its line on a line of its own, so a test's message that quotes
# a function's name does not count.
function isFatal(text) {
    return text ~ /^[ \t]*(malloc|malloc_consolidate|_int_malloc|_int_free|free|realloc|calloc|memalign|munmap_chunk|tcache_thread_shutdown|malloc_check_get_size)\(\): / ||
           text ~ /double free or corruption|corrupted size vs\. prev_size|corrupted double-linked list/ ||
           text ~ /\*\*\* (stack smashing|buffer overflow) detected \*\*\*/ ||
           text ~ /(pure|deleted) virtual method called/
}

# How a run's end reads in the console: a signal or an abort.
function crashedEnd(text) {
    return text ~ /^Exception: / || text ~ /^(Subprocess|Child) aborted/
}

function verdict(rest) {
    if (rest ~ /Passed/) return "Passed"
    if (rest ~ /Timeout/) return "Timeout"
    if (rest ~ /Subprocess aborted/) return "Subprocess aborted"
    if (match(rest, /Exception: *[A-Za-z]+/)) return shorten(substr(rest, RSTART, RLENGTH))
    if (rest ~ /Not Run/) return "Not Run"
    if (rest ~ /Failed/) return "Failed"
    return shorten(rest)
}

# The console: "  3/62 Test #12: tst_name .....***Failed  1.20 sec", or without
# the count for a repeated run.
FNR == NR {
    if ($0 !~ /Test +#[0-9]+: /) next
    line = $0
    sub(/^.*Test +#[0-9]+: +/, "", line)
    name = line
    sub(/ .*$/, "", name)
    rest = substr(line, length(name) + 1)
    sub(/ +[0-9.]+ sec *$/, "", rest)
    runs[name]++
    ended[name, runs[name]] = verdict(rest)
    if (runs[name] == 1) order[++tests] = name
    next
}

# LastTest.log: one block per run, "N/M Testing: name", the output between
# "Output:" and "<end of output>", then "Test Passed." or "Test Failed.".
/^[0-9]+\/[0-9]+ Testing: / {
    current = $0
    sub(/^[0-9]+\/[0-9]+ Testing: +/, "", current)
    inOutput = inStack = 0
    fatal = signal = sanitizer = thrown = check = last = stack = ""
    next
}
current != "" && /^Output:$/ { inOutput = 1; getline; next }
current != "" && /^<end of output>$/ { inOutput = inStack = 0; next }
# QtTest's stack dump: gdb's words, then each thread's frames with their
# locals; the threads and frames are kept, and nothing in it is a reason.
inOutput && /^=== Received signal at function time: .*dumping stack ===$/ {
    inStack = 1
    if (signal == "") signal = $0
    next
}
inStack {
    if ($0 ~ /^=== End of stack trace ===$/) {
        inStack = 0
        next
    }
    line = $0
    sub(/^\(gdb\) /, "", line)
    if (line ~ /^Thread [0-9]+ /) {
        stack = stack (stack == "" ? "" : "\n") "      " line
    } else if (stack != "" && line ~ /^#[0-9]+ /) {
        stack = stack "\n      " line
    }
    next
}
inOutput {
    if ($0 ~ /[^ \t]/) last = $0
    if (fatal == "" && isFatal($0)) fatal = $0
    else if ($0 ~ /^QFATAL .*Received signal/ && signal !~ /^QFATAL/) signal = $0
    else if (signal == "" && $0 ~ /Received signal/) signal = $0
    else if (sanitizer == "" && $0 ~ /(ERROR: (Address|Leak|Memory|Thread)Sanitizer|WARNING: ThreadSanitizer|runtime error: )/) sanitizer = $0
    else if (thrown == "" && $0 ~ /terminate called/) thrown = $0
    else if (thrown != "" && thrown !~ /what\(\)/ && $0 ~ /what\(\):/) thrown = thrown " " $0
    else if (check == "" && $0 ~ /^FAIL! /) check = $0
    else if (check != "" && check !~ /Loc: / && $0 ~ /^ +Loc: /) check = check " " $0
    next
}
current != "" && /^Test (Passed|Failed)\./ {
    blocks[current]++
    if (!(current in firstFailure) && $0 ~ /Failed/) {
        reason = fatal != "" ? fatal : signal != "" ? signal : sanitizer != "" ? sanitizer : thrown != "" ? thrown : \
                 check != "" ? check : last != "" ? "last line: " last : "no output"
        firstFailure[current] = shorten(reason)
        firstCrashed[current] = fatal != "" || signal != ""
        if (stack != "") firstStacks[current] = stack
    }
    current = ""
    next
}

END {
    for (i = 1; i <= tests; i++) {
        name = order[i]
        if (ended[name, 1] == "Passed") continue
        outcome = ended[name, runs[name]] == "Passed" ? "passed on run " runs[name] : "failed every run"
        reason = name in firstFailure ? firstFailure[name] : "no output in LastTest.log"
        printf "%s%s: %s; first run: %s: %s\n", pass != "" ? "[" pass "] " : "", name, outcome, ended[name, 1], reason
        if (!crashedEnd(ended[name, 1]) && !firstCrashed[name]) continue
        if (name in firstStacks)
            printf "    %s: the stacks of its threads at the crash (gdb, from its output):\n%s\n", name, firstStacks[name]
        else if (crashed != "")
            print name >crashed
    }
}

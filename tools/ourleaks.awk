# Reads the sanitizer logs of a run made without suppressions (tools/asan.sh,
# its second look) and prints each leak that our own code made, whatever
# tools/lsan.supp says, and every other sanitizer report; prints nothing when
# there is none.
#
#   awk -v root=<source root> -v realRoot=<the same, links resolved> \
#       -v build=<build folder, links resolved> -v supp=<lsan.supp> \
#       -f ourleaks.awk <log files...>
#
# The logs come from LSAN_OPTIONS with log_path, log_exe_name and
# stack_trace_format "    #%n %p %F %L<TAB>%f<TAB>%s<TAB>%m": each frame reads
# as usual, then its function, source file and module, split by tabs.
#
# A leak is ours when, read from the allocation outward, its stack reaches a
# frame of our code (a source file under app/, logic/, platform/, http/ or
# tests/ of the source root, in a module of the build folder) before any frame
# that a suppression names. So a leak made in a web-channel slot that the web
# engine calls is ours although the engine lies further out on its stack,
# while what the engine, Qt or fontconfig allocate and keep, even when our code
# or a test called them, stays theirs: nearly every stack of the program leads
# out through main() or a test function.
#
# An indirect leak is held by another leaked block: by one of ours, reported
# itself, or by one that a suppression leaves out, as the offscreen platform's
# screen holds the cursor the plugin made for it. So an indirect leak is ours
# only where our code allocated it before its stack leaves our modules (past
# the allocator): a cycle of our own objects has no direct leak.

# LeakSanitizer's templates: "*" stands for anything, "^" and "$" anchor, the
# rest is matched as it stands anywhere in the name.
function templateRegex(t,    out, c, i) {
    out = ""
    for (i = 1; i <= length(t); i++) {
        c = substr(t, i, 1)
        if (c == "*") out = out ".*"
        else if ((c == "^" && i == 1) || (c == "$" && i == length(t))) out = out c
        else if (index("\\.[]()+?{}|^$/", c)) out = out "\\" c
        else out = out c
    }
    return out
}

function suppressed(function_, file, module,    i) {
    for (i = 1; i <= templates; i++)
        if ((module != "" && module ~ template[i]) || (function_ != "" && function_ ~ template[i]) ||
            (file != "" && file ~ template[i]))
            return 1
    return 0
}

# A path as the file system reads it: "." and ".." taken out.
function normalized(path,    parts, n, i, out, kept, k) {
    n = split(path, parts, "/")
    k = 0
    for (i = 1; i <= n; i++) {
        if (parts[i] == "" || parts[i] == ".") continue
        if (parts[i] == "..") { if (k > 0) k--; continue }
        kept[++k] = parts[i]
    }
    out = ""
    for (i = 1; i <= k; i++) out = out "/" kept[i]
    return out == "" ? "/" : out
}

# The build names our sources relative to its own folder (ccache's base_dir).
function ours(file, module,    path) {
    if (file == "" || index(module, build "/") != 1) return 0
    path = file ~ /^\// ? normalized(file) : normalized(build "/" file)
    return path ~ ("^" rootRegex "/(app|logic|platform|http|tests)/")
}

function field(text) {
    return text == "<null>" ? "" : text
}

function endLeak() {
    if (inLeak && verdict == "ours") {
        leaks++
        printf "%s: %s\n%s\n", program, header, frames
    }
    inLeak = 0
}

BEGIN {
    FS = "\t"
    build = normalized(build)
    # The source root as the build was given it, and as the file system has it.
    rootRegex = "(" templateRegex(normalized(root)) "|" templateRegex(normalized(realRoot == "" ? root : realRoot)) ")"
    while ((getline line < supp) > 0) {
        sub(/#.*/, "", line)
        gsub(/^[ \t]+|[ \t]+$/, "", line)
        if (line ~ /^leak:./) template[++templates] = templateRegex(substr(line, 6))
    }
    close(supp)
}

FNR == 1 { endLeak(); program = FILENAME; sub(/^.*\//, "", program); inOther = 0 }

# "==tst_webviews==1234==ERROR: LeakSanitizer: detected memory leaks"; a
# report of another error starts as well with "==program==pid==ERROR: ", and a
# leak check that could not run says "LeakSanitizer has encountered a fatal
# error".
/^==([^=]*==)?[0-9]+==/ {
    endLeak()
    name = $0
    if (name ~ /^==[^=0-9][^=]*==/) {
        sub(/^==/, "", name)
        sub(/==.*$/, "", name)
        program = name
    }
    if ($0 ~ /ERROR: LeakSanitizer: detected memory leaks/) inOther = 0
    else if ($0 ~ /==ERROR: |LeakSanitizer has encountered a fatal error/) {
        inOther = 1
        others++
        printf "%s: %s\n", program, $0
    } else if (inOther) print $1
    next
}

/^(Direct|Indirect) leak of / {
    endLeak()
    inLeak = 1
    indirect = $0 ~ /^Indirect/
    header = $0
    frames = ""
    verdict = ""
    next
}

inLeak && /^ +#[0-9]+ / {
    frames = frames (frames == "" ? "" : "\n") $1
    if (verdict == "") {
        module = field($4)
        if (ours(field($3), module)) verdict = "ours"
        else if (indirect && index(module, build "/") != 1 && module !~ /\/lib[a-z]*san\.so/) verdict = "theirs"
        else if (suppressed(field($2), field($3), module)) verdict = "theirs"
    }
    next
}

inLeak { endLeak(); next }

# An error other than leaks (memory, undefined behaviour, LeakSanitizer's own
# failure), or a runtime error of UBSan, which starts without "==".
/runtime error: / && !inOther { others++; printf "%s: %s\n", program, $0; next }
inOther { print $1; next }

END {
    endLeak()
    if (leaks) printf "%d leak(s) made by our code\n", leaks
    if (others) printf "%d other sanitizer report(s)\n", others
}

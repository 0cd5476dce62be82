# Shared by the build, test and run scripts: installs what is missing from
# Debian's packages, configures and builds into a fixed folder, and runs the
# tests with one retry whose use is reported.
# Callers set their own shell options (the scripts run with -euo pipefail).

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BUILD_DIR=${ZEL_BUILD_DIR:-/var/tmp/pelmora-build}
JOBS=${ZEL_JOBS:-$(nproc)}

PACKAGES=(cmake ninja-build g++ ccache pkg-config openssl ca-certificates
          qtbase5-dev qtwebengine5-dev libqt5webchannel5-dev libssl-dev
          libgtest-dev libbenchmark-dev xvfb xauth fonts-wqy-microhei gdb)

zel_install_missing() {
    local missing=()
    for p in "${PACKAGES[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
    done
    if [ ${#missing[@]} -gt 0 ]; then
        echo "Installing: ${missing[*]}"
        export DEBIAN_FRONTEND=noninteractive
        apt-get update -qq -o DPkg::Lock::Timeout=600
        apt-get install -y -qq --no-install-recommends -o DPkg::Lock::Timeout=600 "${missing[@]}"
    fi
}

# zel_configure <build-dir> [extra cmake args...]
zel_configure() {
    local dir=$1; shift
    export CCACHE_BASEDIR="$ROOT" CCACHE_NOHASHDIR=1
    # The folder is fixed so ccache hits across clones; a cache made for
    # another clone is dropped (ccache makes the rebuild cheap).
    if [ -f "$dir/CMakeCache.txt" ] &&
       ! grep -qx "CMAKE_HOME_DIRECTORY:INTERNAL=$ROOT" "$dir/CMakeCache.txt"; then
        rm -rf "$dir"
    fi
    cmake -S "$ROOT" -B "$dir" -G Ninja -DCMAKE_CXX_COMPILER_LAUNCHER=ccache "$@" >/dev/null
}

# zel_build <build-dir> [extra cmake args...]
zel_build() {
    local dir=$1
    zel_configure "$@"
    cmake --build "$dir" -j "$JOBS"
}

# zel_build_targets <build-dir> <target>...
# Builds only the named targets, with what they link and need.
zel_build_targets() {
    local dir=$1; shift
    zel_configure "$dir"
    cmake --build "$dir" -j "$JOBS" --target "$@"
}

# zel_build_label <build-dir> <ctest label> [extra cmake args...]
# Builds only the test programs that carry the label (each test is named
# after its program), with what they link.
zel_build_label() {
    local dir=$1 label=$2; shift 2
    zel_configure "$dir" "$@"
    local targets
    targets=$(cd "$dir" && ctest -N -L "$label" | sed -n 's/^ *Test *#[0-9]*: *//p')
    # shellcheck disable=SC2086
    cmake --build "$dir" -j "$JOBS" --target $targets
}

# zel_ctest_retrying <build-dir> <pass name> [ctest args...]
# Runs ctest there with one retry of each failed test, so a scheduling hiccup
# on a loaded machine does not turn a run red, and notes in $ZEL_RETRY_LOG
# each test that needed the retry, with how and why its first run failed;
# for a test that crashed, the stacks of all its threads: from its output,
# where QtTest had gdb print them (on a signal it handles: not on an abort,
# nor outside a test function, nor where gdb may not attach to the test),
# else from the core file the crash left.
zel_ctest_retrying() {
    local dir=$1 pass=$2; shift 2
    local console="$dir/Testing/ctest-console.log" status=0
    local crashed="$dir/Testing/crashed-tests" stamp="$dir/Testing/cores-since"
    rm -f "$dir/Testing/Temporary/LastTest.log" "$crashed"
    mkdir -p "$dir/Testing" && touch "$stamp"
    (cd "$dir" && zel_allow_core_files && ctest "$@" --repeat until-pass:2 --output-log "$console") || status=$?
    if [ -n "${ZEL_RETRY_LOG:-}" ]; then
        touch "$ZEL_RETRY_LOG"
        local listed
        if listed=$(awk -v pass="$pass" -v crashed="$crashed" -f "$ROOT/tools/retries.awk" "$console" \
                        "$dir/Testing/Temporary/LastTest.log" 2>/dev/null); then
            # A crashed test's line is followed by its threads' stacks: those
            # its output held come with it; the others are read from cores.
            local line test
            while IFS= read -r line; do
                [ -n "$line" ] || continue
                echo "$line"
                case $line in "[$pass] "*) ;; *) continue ;; esac
                test=${line#\["$pass"\] }
                test=${test%%:*}
                if [ -s "$crashed" ] && grep -qxF "$test" "$crashed"; then
                    zel_crash_stacks "$dir" "$stamp" "$test" 2>&1 || true
                fi
            done <<<"$listed" >>"$ZEL_RETRY_LOG"
        else
            echo "[$pass] ctest left no log to read the first runs from" >>"$ZEL_RETRY_LOG"
        fi
    fi
    # Cores are large; each of this run's was read above or belongs to a
    # child that crashed in a test that passed. Others' are left alone.
    zel_core_files "$dir" "$stamp" | while read -r core; do rm -f "$core"; done || true
    return "$status"
}

# zel_allow_core_files: a program of this shell that crashes leaves a core
# file, as far as the hard limit allows. Where the kernel puts it is its own
# setting (kernel.core_pattern), left as the machine has it.
zel_allow_core_files() {
    ulimit -c unlimited 2>/dev/null || ulimit -c "$(ulimit -H -c)" 2>/dev/null || true
}

# zel_core_files <build-dir> <stamp>: the core files this run's programs
# left since the stamp was touched. A core_pattern without a folder puts a
# core in the crashing program's working folder: a test's own (under the
# build folder) or the temporary folder it moved to; one that pipes cores to
# a collector leaves nothing to find. Another run beside this one (a second
# clone, a second build type) crashes programs of the same names into the
# same temporary folder, and other programs of this user crash there too: a
# core there is this run's only if the program that left it lies in this
# run's build folder. Every core in the build folder is this run's (a test's
# child may leave one in its working folder).
zel_core_files() {
    local dir=${1%/} stamp=$2 pattern name places=() own
    pattern=$(cat /proc/sys/kernel/core_pattern 2>/dev/null) || return 0
    case "$pattern" in
        ''|'|'*) return 0 ;;
        /*) places=("$(dirname "${pattern%%%*}x")") ;;
        *) places=("$dir" "${TMPDIR:-/tmp}") ;;
    esac
    name=$(basename "$pattern" | sed 's/%./*/g')
    own=$(cd "$dir" 2>/dev/null && pwd -P) || return 0
    local file
    find "${places[@]}" -xdev -maxdepth 6 -type f -user "$(id -u)" -newer "$stamp" \
        \( -name "$name" -o -name "$name.*" \) 2>/dev/null | sort -u |
        while read -r file; do
            # Only an ELF core file (type 4), not another file of that name.
            case "$(od -An -tx1 -N18 "$file" 2>/dev/null | tr -d ' \n')" in
                7f454c46*0400) ;;
                *) continue ;;
            esac
            case "$file" in
                "$dir"/*|"$own"/*) echo "$file" ;;
                *) case "$(zel_core_program "$file")" in "$own"/*) echo "$file" ;; esac ;;
            esac
        done || true
}

# zel_core_program <core>: the whole path of the program that left the core
# file, as the kernel mapped it (the file that holds the program's own
# headers), or nothing where gdb cannot read the core. The command line the
# core also holds names the program as it was started, maybe relative to a
# folder it left, and is cut after 80 characters.
zel_core_program() {
    gdb -batch -nx -c "$1" -ex 'info auxv' -ex 'info proc mappings' 2>/dev/null | awk '
        function pad(hex) {
            sub(/^0x/, "", hex)
            while (length(hex) < 16) hex = "0" hex
            return tolower(hex)
        }
        $2 == "AT_PHDR" && $NF ~ /^0x[0-9a-fA-F]+$/ { headers = pad($NF); next }
        headers != "" && $1 ~ /^0x[0-9a-f]+$/ && $2 ~ /^0x[0-9a-f]+$/ && match($0, / \/.*$/) {
            if (pad($1) <= headers && headers < pad($2)) {
                path = substr($0, RSTART + 1)
                sub(/ \(deleted\)$/, "", path)
                print path
                exit
            }
        }'
}

# zel_core_note: why a crashed test left no core file to read.
zel_core_note() {
    local pattern
    pattern=$(cat /proc/sys/kernel/core_pattern 2>/dev/null || echo "?")
    case "$pattern" in
        '|'*) echo "the kernel hands core files to ${pattern#|}" ;;
        *) echo "none found: core files may take $(zel_allow_core_files; ulimit -c) blocks here;" \
                "a sanitizer turns them off; the kernel's core_pattern '$pattern' may give the" \
                "programs of one folder one file, which a later crash there writes over" ;;
    esac
}

# zel_crash_stacks <build-dir> <stamp> <test>: the stacks of every thread of
# the test's program at its crash, read with gdb from the core file it left
# since the stamp (each test is named after its program, which lies in the
# build folder), or why there is none.
zel_crash_stacks() {
    local dir=${1%/} stamp=$2 test=$3 core program found=0 own
    own=$(cd "$dir" && pwd -P)
    while read -r core; do
        [ -n "$core" ] || continue
        program=$(zel_core_program "$core")
        [ "$(basename "$program")" = "$test" ] || continue
        case "$program" in "$own"/*) ;; *) continue ;; esac
        [ -x "$program" ] || program=$(find "$dir" -type f -name "$test" -perm -u+x 2>/dev/null | head -n 1)
        found=1
        echo "    $test: the stacks of its threads at the crash (gdb, $core):"
        timeout 300 gdb -batch -nx -ex 'set pagination off' -ex 'thread apply all bt' "$program" -c "$core" 2>&1 |
            awk '/^Program terminated/ { print } /^Thread / { threads = 1 } threads && /^(Thread |#[0-9])/' |
            sed 's/^/      /'
    done < <(zel_core_files "$dir" "$stamp")
    [ "$found" = 1 ] || echo "    $test: no core file to read its threads' stacks from ($(zel_core_note))"
}

# zel_track_retries: from here on zel_ctest_retrying notes its retries in a
# log of its own, and zel_report_retries prints them when the script ends.
zel_track_retries() {
    ZEL_RETRY_DIR=$(mktemp -d)
    export ZEL_RETRY_LOG="$ZEL_RETRY_DIR/retries"
    trap 'zel_report_retries; rm -rf "$ZEL_RETRY_DIR"' EXIT
}

# zel_report_retries: prints what zel_ctest_retrying noted, at the end of
# every run that ran tests, so a test that passes only on its second run is
# seen although the run is green.
zel_report_retries() {
    [ -n "${ZEL_RETRY_LOG:-}" ] && [ -f "$ZEL_RETRY_LOG" ] || return 0
    echo
    if [ -s "$ZEL_RETRY_LOG" ]; then
        echo "Tests whose first run failed (ctest ran them again):"
        sed 's/^/  /' "$ZEL_RETRY_LOG"
    else
        echo "Every test passed on its first run."
    fi
}

zel_headless_env() {
    export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
    export QT_QUICK_BACKEND=software
    export QTWEBENGINE_DISABLE_SANDBOX=1
    export QTWEBENGINE_CHROMIUM_FLAGS=${QTWEBENGINE_CHROMIUM_FLAGS:---disable-gpu}
    if [ -z "${XDG_RUNTIME_DIR:-}" ] || [ ! -d "${XDG_RUNTIME_DIR}" ]; then
        # One folder per user, reused by every run, as a desktop session has;
        # a fresh one per run would be left behind in /tmp each time.
        local runtime="${TMPDIR:-/tmp}/zel-runtime-$(id -u)"
        if mkdir -p -m 700 "$runtime" 2>/dev/null && [ ! -L "$runtime" ] && [ -O "$runtime" ]; then
            XDG_RUNTIME_DIR=$runtime
        else
            XDG_RUNTIME_DIR=$(mktemp -d)
        fi
        chmod 700 "$XDG_RUNTIME_DIR"
        export XDG_RUNTIME_DIR
    fi
}

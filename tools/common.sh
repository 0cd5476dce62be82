# Shared by the build, test and run scripts: installs what is missing from
# Debian's packages, configures and builds into a fixed folder, and runs the
# tests with one retry whose use is reported.
# Callers set their own shell options (the scripts run with -euo pipefail).

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BUILD_DIR=${ZEL_BUILD_DIR:-/var/tmp/pelmora-build}
JOBS=${ZEL_JOBS:-$(nproc)}

PACKAGES=(cmake ninja-build g++ ccache pkg-config openssl ca-certificates
          qtbase5-dev qtwebengine5-dev libqt5webchannel5-dev libssl-dev
          libgtest-dev libbenchmark-dev xvfb xauth fonts-wqy-microhei)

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
# each test that needed the retry, with how and why its first run failed.
zel_ctest_retrying() {
    local dir=$1 pass=$2; shift 2
    local console="$dir/Testing/ctest-console.log" status=0
    rm -f "$dir/Testing/Temporary/LastTest.log"
    (cd "$dir" && ctest "$@" --repeat until-pass:2 --output-log "$console") || status=$?
    if [ -n "${ZEL_RETRY_LOG:-}" ]; then
        touch "$ZEL_RETRY_LOG"
        awk -v pass="$pass" -f "$ROOT/tools/retries.awk" "$console" "$dir/Testing/Temporary/LastTest.log" \
            >>"$ZEL_RETRY_LOG" 2>/dev/null || echo "[$pass] ctest left no log to read the first runs from" >>"$ZEL_RETRY_LOG"
    fi
    return "$status"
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

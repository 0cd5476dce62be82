#!/usr/bin/env bash
# Installs what is missing, builds the client and runs it against the local
# demo service with the stand-in streaming SDKs. Nothing outside the build
# folder is touched: the client's settings live in <build>/demo.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

# The start under xvfb-run below runs this script again; it was built already.
if [ -z "${ZEL_VIRTUAL_SCREEN:-}" ]; then
    if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
        # The screenshot and input tools named below for the virtual screen.
        PACKAGES+=(imagemagick xdotool)
    fi
    zel_install_missing
    # What the run needs, not every test and benchmark: the client, the demo
    # service, and the skins and pages copied beside them.
    zel_build_targets "$BUILD_DIR" pelmora zel_demo_service pelmora_resources

    if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
        # No desktop (a server, a container): the client runs on a virtual screen.
        if ! command -v xvfb-run >/dev/null; then
            echo "No display: the client needs one. Run it on a desktop."
            exit 1
        fi
        export ZEL_VIRTUAL_SCREEN=1
        exec xvfb-run -a -s '-screen 0 1600x1000x24' bash "${BASH_SOURCE[0]}" "$@"
    fi
fi
if [ -n "${ZEL_VIRTUAL_SCREEN:-}" ]; then
    echo "No display: the client runs on the virtual screen $DISPLAY (1600x1000). Ctrl+C stops it."
    echo "It has no window manager: the login window opens in its middle, the main window and the"
    echo "players at its top-left corner, and maximise leaves a window at its size."
    echo "A screenshot of it (ImageMagick) and input to it (xdotool), from another shell, both"
    echo "with this authority file and display:"
    echo "    export XAUTHORITY=$XAUTHORITY DISPLAY=$DISPLAY"
    echo "    import -window root shot.png"
    echo "    xdotool search --onlyvisible --class pelmora getwindowname %@"
fi

# The web engine refuses to run as root inside its sandbox.
if [ "$(id -u)" -eq 0 ]; then
    export QTWEBENGINE_DISABLE_SANDBOX=1
fi

# Every per-user folder of the run (and HOME, where the web engine keeps a
# few files of its own) lies under the build folder; the X display stays
# reachable through the user's own authority file.
DEMO_DIR="$BUILD_DIR/demo"
if [ -n "${DISPLAY:-}" ] && [ -z "${XAUTHORITY:-}" ] && [ -f "$HOME/.Xauthority" ]; then
    export XAUTHORITY="$HOME/.Xauthority"
fi
export HOME="$DEMO_DIR/home"
export XDG_DATA_HOME="$DEMO_DIR/data" XDG_CONFIG_HOME="$DEMO_DIR/config" XDG_CACHE_HOME="$DEMO_DIR/cache"
mkdir -p "$HOME" "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME"
if [ -z "${XDG_RUNTIME_DIR:-}" ] || [ ! -d "$XDG_RUNTIME_DIR" ]; then
    export XDG_RUNTIME_DIR="$DEMO_DIR/runtime"
    mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
fi

# The service prints its address once it listens on a free port.
SERVICE_OUT="$DEMO_DIR/service.out"
"$BUILD_DIR/bin/zel_demo_service" --exit-with-parent >"$SERVICE_OUT" &
SERVICE_PID=$!
trap 'kill "$SERVICE_PID" 2>/dev/null || true; wait "$SERVICE_PID" 2>/dev/null || true' EXIT
BASE_URL=""
for _ in $(seq 1 100); do
    BASE_URL=$(sed -n 's/^ZEL_DEMO_SERVICE //p' "$SERVICE_OUT")
    [ -n "$BASE_URL" ] && break
    kill -0 "$SERVICE_PID" 2>/dev/null || { echo "The demo service did not start."; exit 1; }
    sleep 0.1
done
[ -n "$BASE_URL" ] || { echo "The demo service did not start."; exit 1; }

# The service settings of this run. A config.ini in the working folder would
# be the client's reset marker, so the file goes to the settings folder only.
SETTINGS="$XDG_DATA_HOME/Quorrin/pelmora/zel"
mkdir -p "$SETTINGS"
cat >"$SETTINGS/config.ini" <<INI
[General]
doMain=$BASE_URL
businessSpace=0
accessKey=demo-access-key
accessKeyId=demo-access-key-id
INI

echo "Demo service at $BASE_URL"
echo "Log in with the account \"demo\" and the password \"demo1234\"."

export ZEL_STANDIN_SCRIPT="$ROOT/tools/demo/standin-script.json"
cd "$BUILD_DIR/bin"
set +e
./pelmora
STATUS=$?
set -e
if [ "$STATUS" -eq 1 ]; then
    # Both a second copy and a lost display end the client with 1. Ctrl+C
    # reaches the virtual screen too, which may go before the client.
    if [ -n "${ZEL_VIRTUAL_SCREEN:-}" ] && [ ! -S "/tmp/.X11-unix/X${DISPLAY#:}" ]; then
        echo "The virtual screen has gone; the client ended with it."
    else
        echo "The client ended with status 1: it already runs (this start then stops its own demo service), or its display went away."
    fi
fi
exit "$STATUS"

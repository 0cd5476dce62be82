#!/usr/bin/env bash
# Installs what is missing, builds the client and runs it against the local
# simulated service with the stand-in streaming SDKs.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

zel_install_missing
zel_build "$BUILD_DIR"

if [ ! -x "$BUILD_DIR/bin/pelmora" ]; then
    echo "The program pelmora is not built yet: the application shell has not landed."
    echo "The libraries and tests are in $BUILD_DIR/bin."
    exit 0
fi
cd "$BUILD_DIR/bin"
exec ./pelmora

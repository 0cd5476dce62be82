#!/usr/bin/env bash
# Redraws the device page's skin images under source/ with tools/deviceskins.
# The results are committed; run this only when a drawing changes.
set -euo pipefail
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
OUT=$(mktemp -d)
trap 'rm -rf "$OUT"' EXIT
g++ -std=c++17 -O1 -fPIC "$ROOT/tools/deviceskins/deviceskins.cpp" -o "$OUT/deviceskins" \
    $(pkg-config --cflags --libs Qt5Gui)
QT_QPA_PLATFORM=offscreen "$OUT/deviceskins" "$ROOT/source"

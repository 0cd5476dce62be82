#!/usr/bin/env bash
# Redraws the player window's skin images under source/ with tools/playerskins.
# The results are committed; run this only when a drawing changes.
set -euo pipefail
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
OUT=$(mktemp -d)
trap 'rm -rf "$OUT"' EXIT
g++ -std=c++17 -O1 -fPIC "$ROOT/tools/playerskins/playerskins.cpp" -o "$OUT/playerskins" \
    $(pkg-config --cflags --libs Qt5Gui)
QT_QPA_PLATFORM=offscreen "$OUT/playerskins" "$ROOT/source"

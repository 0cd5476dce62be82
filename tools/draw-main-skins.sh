#!/usr/bin/env bash
# Redraws the main window's navigation icons under source/ with tools/mainskins.
# The results are committed; run this only when a drawing changes.
set -euo pipefail
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
OUT=$(mktemp -d)
trap 'rm -rf "$OUT"' EXIT
g++ -std=c++17 -O1 -fPIC "$ROOT/tools/mainskins/mainskins.cpp" -o "$OUT/mainskins" \
    $(pkg-config --cflags --libs Qt5Gui)
QT_QPA_PLATFORM=offscreen "$OUT/mainskins" "$ROOT/source"

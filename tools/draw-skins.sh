#!/usr/bin/env bash
# Redraws the skin images and the icon under source/ with tools/skinpainter.
# The results are committed; run this only when a drawing changes.
set -euo pipefail
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
OUT=$(mktemp -d)
trap 'rm -rf "$OUT"' EXIT
g++ -std=c++17 -O1 -fPIC "$ROOT/tools/skinpainter/skinpainter.cpp" -o "$OUT/skinpainter" \
    $(pkg-config --cflags --libs Qt5Gui)
QT_QPA_PLATFORM=offscreen "$OUT/skinpainter" "$ROOT/source"

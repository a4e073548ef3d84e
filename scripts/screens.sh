#!/usr/bin/env bash
# Draws every screen of the programs at every window size of the render checks' table (the app
# and the plug-in's editor from the smallest window the app allows, 480 x 320, through 800 x 600,
# 1024 x 440, 1024 x 768, 1280 x 1024, 1366 x 1024 and 1920 x 1080 to 3840 x 2160, and the app and
# the plug-in on phones held sideways) into out/screens/<program>-<width>x<height>-<screen>.png,
# so that all of them can be looked at at once. The pictures come from the render checks, which
# also report what they find wrong in each.
# Usage: scripts/screens.sh [build folder] (default: build-screens, a Release build).
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="${1:-$root/build-screens}"
out="$root/out/screens"
if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DCORVANE_BENCH=OFF >/dev/null || exit 1
fi
cmake --build "$build" -j "${JOBS:-3}" --target app_ScreensRenderCheckTest || exit 1
rm -rf "$out"
mkdir -p "$out"
CORVANE_SCREENS_DIR="$out" "$build/tests/app_ScreensRenderCheckTest" --gtest_brief=1
status=$?
echo "pictures in $out ($(ls "$out" | wc -l) files)"
exit $status

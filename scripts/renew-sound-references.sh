#!/usr/bin/env bash
# Renders the stored sound references again from today's engine and writes them into
# tests/synthesis/voice/references/, printing each one's residual against the reference it
# replaces. Only for an intended change of sound, with the measured residuals as its reason in the
# commit (tests/README.md).
#   scripts/renew-sound-references.sh [build folder, default build]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
target=synthesis_voice_SoundReferenceRenderTest
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi
cmake --build "$build" --target "$target" -j"$(nproc)"
program=$(find "$build/tests" -name "$target" -type f -perm -u+x | head -n 1)
CORVANE_RENEW_SOUND_REFERENCES=1 "$program" --gtest_filter='Scripts/*'
git -C "$root" status --short tests/synthesis/voice/references

#!/usr/bin/env bash
# Renders the stored sound references again from today's engine and effects and writes them into
# tests/synthesis/voice/references/, printing each one's residual against the reference it
# replaces. Only for an intended change of sound, with the measured residuals as its reason in the
# commit (tests/README.md).
#   scripts/renew-sound-references.sh [build folder, default build]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
# The scripted sounds, the effects' under moving settings, and the seeded walks through the blocks
# that take the engine's and the modules' shortcuts.
targets=(synthesis_voice_SoundReferenceRenderTest synthesis_voice_EffectMovingSettingsTest
  synthesis_voice_EngineContinuingBlocksTest
  synthesis_voice_EngineIdleTest synthesis_voice_EnginePlainSpansTest synthesis_voice_EngineQuietSourcesTest
  synthesis_voice_EngineUnheardLfoTest synthesis_voice_ModuleFilterTest synthesis_voice_ModuleNoiseTest)
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi
cmake --build "$build" --target "${targets[@]}" -j"$(nproc)"
# An intended change of sound fails other tests of these programs too: every program runs to its
# end, so that no reference is left unrenewed, and the failures are named at the end.
failed=()
for target in "${targets[@]}"; do
  program=$(find "$build/tests" -name "$target" -type f -perm -u+x | head -n 1)
  CORVANE_RENEW_SOUND_REFERENCES=1 "$program" --gtest_brief=1 || failed+=("$target")
done
git -C "$root" status --short tests/synthesis/voice/references
if [ "${#failed[@]}" -gt 0 ]; then
  echo "renew-sound-references: tests failed in ${failed[*]} (their references were renewed all the same)" >&2
  exit 1
fi

// A short block that continues a span with the noise silenced and the resonator resting takes the
// resonator's dry sum from the oscillator's read: a walk whose noise level, resonator share, oscillator
// level and wave mix move between 0 and other values, in blocks of 1..40 frames and now and then a
// span or more, sounds as its stored reference, rendered where every block made the sum itself. A
// block that took the one pass with the noise heard or the resonator ringing would lose them.
#include <gtest/gtest.h>

#include <random>

#include "EngineFixture.h"
#include "SoundIds.h"
#include "synthesis/dsp/noise/NoiseOsc.h"

using namespace EngineTest;

namespace {

constexpr int kMoved[] = {NoiseLevel, NoiseType, ResonatorOsc, OscLevel, WaveMix};

std::vector<ScriptStep> walk(unsigned seed, unsigned steps) {
    return shortBlockWalk(seed, steps, [](std::mt19937& rng, ScriptStep& step) {
        std::uniform_real_distribution<float> unit(0.0f, 1.0f);
        if (unit(rng) < 0.05f) {
            const int id = kMoved[rng() % std::size(kMoved)];
            step.stores.emplace_back(id, rng() % 2 == 0 ? 0.0f : unit(rng));
        }
    });
}

Stereo render(const std::vector<ScriptStep>& script) {
    EngineRig rig(512);
    // The white noise draws from a generator of its own, which the rig leaves where it stands.
    Lumora::DSP::OSC::NoiseOsc::generator.store(Lumora::DSP::XorAddGenerator());
    return playScript(rig, script);
}

const SoundReference::Store kReferences(CORVANE_SOURCE_DIR "/tests/synthesis/voice/references");

} // namespace

TEST(EngineQuietSources, DrySumFromTheOscillatorsReadSoundsAsTheResonatorsSum) {
    for (unsigned seed : {3u, 41u})
        expectStoredSound(kReferences, "quiet_sources_walk_seed" + std::to_string(seed), render(walk(seed, 3000)));
}

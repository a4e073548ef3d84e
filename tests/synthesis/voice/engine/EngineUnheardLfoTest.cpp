// A module whose depths of its LFO stand at 0 over a span holds a fixed level there instead of
// reading the shared LFO's, which every level in [0, 1] would give the same samples: a walk whose
// depths move between 0 and other values, through every module that hears an LFO, sounds as its
// stored reference, rendered where every span read the levels. A module that took a depth gliding
// to or from 0 for unheard would hold the fixed level where the LFO still moves it.
#include <gtest/gtest.h>

#include <random>

#include "EngineFixture.h"
#include "SoundIds.h"

using namespace EngineTest;

namespace {

// The LFO depths of the pitch, the oscillator (wave position and FM), the resonator (tuning and
// feedback) and the filter, and the envelope depths beside them.
constexpr int kDepths[] = {10107, 10202, 10207, 10404, 10407, 10503, 10104, 10201, FmEnvDepth, 10403, 10406,
                           FilterEnvDepth};
// The four LFOs' rates, the FM's target and the resonator's route and share, which decide what a depth moves.
constexpr int kOthers[] = {10105, 10210, 10412, 10513, FmTarget, FmMix, ResonatorRoute, ResonatorOsc};

// Depths stored at 0 as often as elsewhere, now and then one of the settings beside them.
std::vector<ScriptStep> walk(unsigned seed, unsigned steps) {
    return shortBlockWalk(seed, steps, [](std::mt19937& rng, ScriptStep& step) {
        std::uniform_real_distribution<float> unit(0.0f, 1.0f);
        if (unit(rng) < 0.08f) {
            const int id = kDepths[rng() % std::size(kDepths)];
            // The bipolar envelope depths stand at 0 in their middle.
            const bool bipolar = id == 10104 || id == 10201 || id == FmEnvDepth || id == 10403 || id == 10406 ||
                                 id == FilterEnvDepth;
            step.stores.emplace_back(id, rng() % 2 == 0 ? (bipolar ? 0.5f : 0.0f) : unit(rng));
        }
        if (unit(rng) < 0.02f) {
            const int id = kOthers[rng() % std::size(kOthers)];
            step.stores.emplace_back(id, id == ResonatorRoute || id == FmTarget ? (rng() % 2) / 127.0f : unit(rng));
        }
    });
}

Stereo render(const std::vector<ScriptStep>& script) {
    EngineRig rig(512);
    rig.set(ResonatorOsc, 0.5f);
    rig.set(ResonatorFeedback, 0.7f);
    return playScript(rig, script);
}

const SoundReference::Store kReferences(CORVANE_SOURCE_DIR "/tests/synthesis/voice/references");

} // namespace

TEST(EngineUnheardLfo, LevelsLeftUnreadSoundAsReadLevels) {
    for (unsigned seed : {5u, 23u})
        expectStoredSound(kReferences, "unheard_lfo_walk_seed" + std::to_string(seed), render(walk(seed, 3000)));
}

// Settings are worked out again only when a parameter value they come from moved: every value stored
// moves the process's parameter generation, and a block that finds it where it was keeps what it
// worked out before. A render whose every block finds the generation moved (a parameter of no
// engine stored before each block) so works everything out every block; the same input without
// those stores must render the same samples, bit for bit.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>

#include "EngineFixture.h"
#include "SoundIds.h"
#include "synthesis/dsp/noise/NoiseOsc.h"
#include "synthesis/voice/parameters/Parameters.h"

using namespace EngineTest;

namespace {

using Step = ScriptStep;

// The voice settings a span reads where it opens: the pitch's depths and envelope, the resonator's
// route, the amplifier's envelope, velocity and level, the oscillator's and the noise's envelope
// times, the noise's colour and level, and a few the other modules read. Besides them what the
// instrument reads once a block: the four shared LFOs' rates (their depths heard on the pitch, the
// wave position and the filter) and the engine version.
constexpr int kWalked[] = {PitchDrift, 10102,      10103,      10104,   10107, ResonatorRoute, AmpLevel,
                           10601,      AmpAttack,  10603,      10604,   AmpRelease, FilterFreq, NoiseLevel,
                           OscLevel,   10208,      OscEnvDecay, 10301,  10302, NoiseType,  10105,
                           10210,      10412,      10513,      10202,   10503, EngineVersion};

// Block lengths 1..300 (odd ones among them), notes with their velocities, releases, and stores of
// walked settings between blocks, a few of them not a number.
std::vector<Step> walk(unsigned seed, unsigned steps) {
    std::mt19937 rng(seed);
    std::uniform_int_distribution<unsigned> length(1, 300);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    std::vector<int> held;
    std::vector<Step> script;
    for (unsigned s = 0; s < steps; ++s) {
        Step step{length(rng), {}, {}};
        walkNotes(rng, held, step, 0.12f, 0.1f);
        while (unit(rng) < 0.25f) {
            const int id = kWalked[rng() % std::size(kWalked)];
            float value = unit(rng) < 0.05f ? std::numeric_limits<float>::quiet_NaN() : unit(rng);
            if (id == ResonatorRoute)
                value = value < 0.5f ? 0.0f : 1.0f / 127.0f; // around the filter or through it
            if (id == NoiseType)
                value = static_cast<float>(rng() % 6) / 127.0f; // one of the six colours

            step.stores.emplace_back(id, value);
        }
        script.push_back(std::move(step));
    }
    return script;
}

// Renders the script; with touch, a parameter outside the engine is stored before every block.
Stereo render(const std::vector<Step>& script, bool touch) {
    Lumora::ParameterManager elsewhere{"Elsewhere", 2, nullptr};
    Lumora::Corvane::Parameters unrelated{&elsewhere};
    EngineRig rig(512);
    // The white noise draws from a generator of its own, which the rig leaves where it stands.
    Lumora::DSP::OSC::NoiseOsc::generator.store(Lumora::DSP::XorAddGenerator());
    rig.set(AmpAttack, 0.05f);
    rig.set(AmpRelease, 0.2f);
    rig.set(ResonatorOsc, 0.6f); // the route moves something heard
    Stereo all;
    for (size_t b = 0; b < script.size(); ++b) {
        const Step& step = script[b];
        if (touch)
            unrelated.amp.level.setNormalizedValue(b % 2 == 0 ? 0.25f : 0.75f, Lumora::ParameterObserver::Token::Mixed,
                                                   Lumora::AutomationEventType::None);
        playStep(rig, step, all);
    }
    return all;
}

} // namespace

TEST(EngineSettingsReads, KeptSettingsRenderWhatSettingsReadEveryBlockRender) {
    for (unsigned seed : {3u, 17u, 31u}) {
        const std::vector<Step> script = walk(seed, 420);
        // The long way reads the settings every block.
        expectSameBitsBothWays([&](bool kept) { return render(script, !kept); }, "seed " + std::to_string(seed));
    }
}

// Every value of every setting through the whole engine with a chord held: each parameter at its
// minimum, maximum and default, every value of an integer or switch and the quarters between for a
// continuous one; set while the effect chain rests (before any note, sends closed), kept while the
// chord starts (and wakes the chain where the group's sound sends into it), moved to the far end
// of its range while the chord sounds, and back as it is released. Each value renders at
// every rate, each time at another block size. Every render is finite and stays within
// Sweep::kPreVolumeBound; the rest before the notes is silent.
//
// One test per group of settings and rate, so that the renders spread over the machine's cores.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "SweepSupport.h"

using namespace Sweep;

namespace {

// Settings by parameter id, with the sound that makes them heard: the engine's own settings (the
// master's, among them the engine version and quality, which reach every module and effect, and
// the common ones), the voice modules in two halves, and the effects over a plain voice.
struct Group {
    const char* name;
    int firstId;
    int endId;
    bool voicePaths;
    bool frequencyModulation;
    bool effects;
};

constexpr Group kGroups[] = {
    {"Master", 0, 2000, true, true, true},
    {"Common", 2000, 10000, true, true, true},
    {"PitchOscNoise", 10000, 10400, true, true, false},
    {"ResonatorFilterAmp", 10400, 11000, true, false, false},
    {"Effects", 11000, 20000, false, false, true},
};

// A low, a middle and a high note: the sub and the resonator's longest line, and a partial near
// the top of the lowest rate's band.
constexpr int kChord[] = {36, 67, 96};

std::vector<EngineTest::Event> chord(uint64_t at, bool on)
{
    std::vector<EngineTest::Event> events;
    for (int note : kChord)
        events.push_back(on ? EngineTest::noteOn(at, note, 100) : EngineTest::noteOff(at, note));
    return events;
}

std::string describe(const std::string& key, float value, float rate, unsigned block)
{
    char text[160];
    std::snprintf(text, sizeof text, "%s = %.6f (normalized) at %.0f Hz, blocks of %u", key.c_str(), value, rate,
                  block);
    return text;
}

struct Result {
    Measure resting;  // the value set while nothing sounds and the sends are closed
    Measure sounding; // the chord, the change and the release
    double gain = 0.0; // the largest output gain it rendered at
};

class ParameterSweep : public ::testing::TestWithParam<std::tuple<int, int>> {
protected:
    const Group& group_ = kGroups[std::get<0>(GetParam())];
    const unsigned rateIndex_ = static_cast<unsigned>(std::get<1>(GetParam()));
    const float rate_ = kRates[rateIndex_];

    Rig& rigFor(unsigned block)
    {
        auto& rig = rigs_[block];
        if (!rig)
            rig = std::make_unique<Rig>(rate_, block);
        return *rig;
    }

    void applyGroupSound(Rig& rig, const Parameter& swept)
    {
        if (group_.voicePaths)
            rig.apply(voicePaths(), &swept);
        if (group_.frequencyModulation)
            rig.apply(frequencyModulation(), &swept);
        if (group_.effects)
            rig.apply(effectPaths(), &swept);
        rig.apply(effectSends(), &swept, true);
    }

    // One value's render in four stretches of at least a block: rest, chord, far end, back with the
    // release. Short blocks render 256 frames a stretch, enough for every control span (128) to
    // open and continue, but glides of 10 ms go on across stretches.
    Result play(Rig& rig, Parameter& p, float value)
    {
        const uint64_t stretch = std::max(256u, rig.block());
        Result r;
        rig.restart();
        applyGroupSound(rig, p);
        setNormalized(p, value);
        r.gain = rig.gain();
        r.resting.add(rig.render(stretch), r.gain);

        if (group_.effects)
            rig.apply(effectSends(), &p);
        r.sounding.add(rig.render(stretch, chord(rig.rig().now(), true)), r.gain);
        setNormalized(p, contrastOf(p, value));
        r.gain = std::max(r.gain, rig.gain());
        r.sounding.add(rig.render(stretch), r.gain);
        setNormalized(p, value);
        r.sounding.add(rig.render(stretch, chord(rig.rig().now(), false)), r.gain);
        return r;
    }

    std::map<unsigned, std::unique_ptr<Rig>> rigs_;
};

} // namespace

TEST_P(ParameterSweep, EveryValueRendersFiniteAndBounded)
{
    // Every rig's engine has the same parameters; each case sets its own rig's by key.
    Rig& lister = rigFor(kBlocks[0]);
    std::vector<std::string> keys;
    for (const auto& [id, p] : lister.manager().getParameterMap())
        if (id >= group_.firstId && id < group_.endId && isSetting(*p))
            keys.push_back(p->serializedName());
    ASSERT_FALSE(keys.empty());

    unsigned shift = 0;
    unsigned renders = 0;
    double loudest = 0.0;
    std::string loudestCase;
    for (const std::string& key : keys) {
        for (float value : sweptValues(*lister.manager().getParameter(key))) {
            const unsigned block = kBlocks[blockIndexFor(rateIndex_, shift++)];
            Rig& rig = rigFor(block);
            const std::string what = describe(key, value, rate_, block);
            const Result r = play(rig, *rig.manager().getParameter(key), value);
            ++renders;
            EXPECT_TRUE(r.resting.clean && r.sounding.clean) << what;
            EXPECT_TRUE(r.resting.silent) << what << ": sound before any note";
            EXPECT_TRUE(r.sounding.bounded(r.gain)) << what << ": " << r.sounding.preVolumePeak << " before the volume";
            if (r.sounding.preVolumePeak > loudest) {
                loudest = r.sounding.preVolumePeak;
                loudestCase = what;
            }
        }
    }
    std::printf("%s at %.0f Hz: %u values; loudest %.2f full scales before the volume (%s)\n", group_.name, rate_,
                renders, loudest, loudestCase.c_str());
}

INSTANTIATE_TEST_SUITE_P(ByGroupAndRate, ParameterSweep,
                         ::testing::Combine(::testing::Range(0, int(std::size(kGroups))),
                                            ::testing::Range(0, int(kCombinations))),
                         [](const ::testing::TestParamInfo<std::tuple<int, int>>& info) {
                             return std::string(kGroups[std::get<0>(info.param)].name) + "_" +
                                    std::to_string(int(kRates[std::get<1>(info.param)]));
                         });

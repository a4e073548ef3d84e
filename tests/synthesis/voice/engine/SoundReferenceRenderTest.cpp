// The sound stays as it is: the default and the heavy sound, played by one script at block sizes
// from 1 to 1024 frames and at a later clock position, sound as their stored references
// (tests/synthesis/voice/references/, see tests/common/SoundReference.h) within -100 dB. Each case
// starts every random generator from its seed, so a case sounds the same alone or after others.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "EngineFixture.h"
#include "HeavySound.h"
#include "synthesis/dsp/noise/NoiseOsc.h"
#include "tests/common/SoundReference.h"

using namespace EngineTest;

namespace {

enum class Sound { Default, Heavy };

struct Case {
    Sound sound;
    unsigned block;
    uint64_t firstNote; // frames of silence after start before anything plays
};

std::string nameOf(const Case& c) {
    return std::string(c.sound == Sound::Heavy ? "heavy" : "default") + "_block" + std::to_string(c.block) +
           "_from" + std::to_string(c.firstNote);
}

// A chord, a melody over it and the releases, so that attacks, held notes, releases and the
// effects' tails all pass through the block boundaries.
Stereo renderCase(const Case& c) {
    Lumora::DSP::OSC::NoiseOsc::generator.store(Lumora::DSP::XorAddGenerator());
    EngineRig rig(1024);
    if (c.sound == Sound::Heavy) {
        makeHeavySound(rig.engine());
    } else {
        rig.set(11100, 0.5f); // chorus wet
        rig.set(11200, 0.5f); // delay send
        rig.set(11400, 0.5f); // reverb send
    }
    const uint64_t t = c.firstNote;
    std::vector<Event> events = {noteOn(t, 48), noteOn(t, 55), noteOn(t, 64)};
    for (int i = 0; i < 4; ++i) {
        events.push_back(noteOn(t + 4000 + i * 6000, 67 + i * 2, 60 + i * 12));
        events.push_back(noteOff(t + 8000 + i * 6000, 67 + i * 2));
    }
    for (int note : {48, 55, 64})
        events.push_back(noteOff(t + 30000, note));
    std::sort(events.begin(), events.end(), [](const Event& a, const Event& b) { return a.time < b.time; });
    return rig.render(t + 44100, c.block, events);
}

const Case kCases[] = {
    {Sound::Default, 1, 0},   {Sound::Default, 17, 0},  {Sound::Default, 32, 0},    {Sound::Default, 64, 0},
    {Sound::Default, 256, 0}, {Sound::Default, 1024, 0}, {Sound::Default, 256, 88200},
    {Sound::Heavy, 1, 0},     {Sound::Heavy, 17, 0},    {Sound::Heavy, 32, 0},      {Sound::Heavy, 64, 0},
    {Sound::Heavy, 256, 0},   {Sound::Heavy, 1024, 0},  {Sound::Heavy, 64, 88200},
};

const SoundReference::Store kReferences(CORVANE_SOURCE_DIR "/tests/synthesis/voice/references");

class SoundReferenceRender : public testing::TestWithParam<Case> {};

} // namespace

TEST_P(SoundReferenceRender, SoundsAsItsReference) {
    const Stereo out = renderCase(GetParam());
    ASSERT_TRUE(allClean(out.left) && allClean(out.right));
    ASSERT_GT(rms(out.left), 0.01);
    EXPECT_TRUE(kReferences.matches(nameOf(GetParam()), {out.left, out.right}));
}

INSTANTIATE_TEST_SUITE_P(Scripts, SoundReferenceRender, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& info) { return nameOf(info.param); });

// The stored form itself: a render comes back within a residual far below the limit, and a
// changed render is measured, not merely found different.
TEST(SoundReferenceForm, KeepsARenderAndMeasuresAChange) {
    SoundReference::Channels render(2, std::vector<float>(4000));
    for (size_t i = 0; i < render[0].size(); ++i) {
        render[0][i] = 0.7f * std::sin(0.05f * static_cast<float>(i));
        render[1][i] = i % 2 == 0 ? -0.3f : 0.25f;
    }
    const std::optional<SoundReference::Channels> back = SoundReference::decode(SoundReference::encode(render));
    ASSERT_TRUE(back.has_value());
    EXPECT_LT(SoundReference::residualDb(*back, render), -130.0);

    SoundReference::Channels louder = render;
    for (auto& c : louder)
        for (float& x : c)
            x *= 1.0001f; // +0.00087 dB: a residual of -80 dB
    EXPECT_NEAR(SoundReference::residualDb(render, louder), -80.0, 0.01);
    EXPECT_FALSE(SoundReference::decode("CSR1 and not much more").has_value());
}

// The noise module: colours, level law, envelope decay and hold.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "synthesis/voice/modules/ModuleFixture.h"
#include "synthesis/voice/modules/Noise.h"
#include "synthesis/dsp/noise/NoiseOsc.h"
#include "synthesis/dsp/noise/XorAddGenerator.h"
#include "tests/common/SoundReference.h"

namespace {

using namespace ModuleTest;
using Lumora::Corvane::Module::Noise;
using Lumora::Corvane::Module::Span;

class ModuleNoiseTest : public ::testing::Test {
protected:
    std::vector<float> render(Noise& noise, unsigned frames, unsigned block = 256, unsigned version = 2)
    {
        std::vector<float> all;
        const auto note = noteInfo(69);
        noise.prepare(kRate, block);
        for (unsigned done = 0; done < frames; done += block) {
            const float* out = noise.process(block, note, t.params.noise, version);
            all.insert(all.end(), out, out + block);
        }
        return all;
    }

    // A seeded walk of spans (walkOneSpan) from a fresh shared generator, the noise gated and silenced
    // with the envelope times given; before each span, step(walk, noise) moves what the test moves.
    // With whole, every block renders as a whole block.
    template <class Step>
    std::vector<float> walkSpans(unsigned seed, float attack, float decay, int spans, bool whole, Step&& step)
    {
        auto& p = t.params.noise;
        Lumora::DSP::OSC::NoiseOsc::generator.store(Lumora::DSP::XorAddGenerator());
        std::mt19937 walk(seed);
        set(p.level, 0.0f);
        set(p.env.attack, attack);
        set(p.env.decay, decay);
        Noise noise;
        noise.prepare(kRate, 300);
        noise.gateOn(VoicingType::NewNote);
        const auto note = noteInfo(69);
        std::vector<float> out;
        const auto block = [&](unsigned n, Span span) {
            const float* y =
                noise.process(n, note, p, 2, whole ? Span::Whole : span);
            out.insert(out.end(), y, y + n);
        };
        for (int s = 0; s < spans; ++s) {
            step(walk, noise);
            walkOneSpan(walk, block);
        }
        return out;
    }

    Table t;
};

TEST_F(ModuleNoiseTest, WhiteNoiseAtHalfGainFollowsTheSquaredLevel)
{
    // Uniform noise in [-1, 1) has an RMS of 1/sqrt(3); the white colour is played at half gain.
    const double white = 0.5 / std::sqrt(3.0);
    for (float level : {1.0f, 0.5f, 0.0f}) {
        Noise noise;
        set(t.params.noise.level, level);
        noise.gateOn(VoicingType::NewNote);
        const auto x = render(noise, 48000);
        EXPECT_NEAR(DspTest::rms(x), white * level * level, 0.02 * white) << "level " << level;
        EXPECT_TRUE(DspTest::allClean(x));
        EXPECT_LE(DspTest::peak(x), 0.5 * level * level + 1e-6);
    }
}

TEST_F(ModuleNoiseTest, SilentBeforeItsGateAndWithLevelAtItsDefault)
{
    Noise noise;
    set(t.params.noise.level, 1.0f);
    EXPECT_EQ(DspTest::peak(render(noise, 1024)), 0.0); // envelope idle
    set(t.params.noise.level, 0.0f);                    // the sound's default
    noise.gateOn(VoicingType::NewNote);
    EXPECT_EQ(DspTest::peak(render(noise, 1024)), 0.0);
}

// At level 0 no noise is made, but raising the level glides up from silence instead of jumping,
// over the same 10 ms at every block size.
TEST_F(ModuleNoiseTest, LevelRaisedFromZeroGlidesInOverTheSameSamplesAtEveryBlockSize)
{
    const auto glide = static_cast<size_t>(0.01f * kRate);
    for (unsigned block : {32u, 1024u}) {
        Noise noise;
        set(t.params.noise.level, 0.0f);
        noise.gateOn(VoicingType::NewNote);
        EXPECT_EQ(DspTest::peak(render(noise, 1024, block)), 0.0);
        set(t.params.noise.level, 1.0f);
        const auto x = render(noise, 2048, block);
        // Half way the gain is a quarter of its 0.5 (the level is squared); a ramp of one block of
        // 32 would be at the full gain by then.
        EXPECT_EQ(x[0], 0.0f) << "blocks of " << block;
        EXPECT_LT(DspTest::peak(std::vector<float>(x.begin(), x.begin() + 16)), 0.05) << "blocks of " << block;
        EXPECT_LT(DspTest::peak(std::vector<float>(x.begin(), x.begin() + glide / 2)), 0.2) << "blocks of " << block;
        EXPECT_GT(DspTest::peak(std::vector<float>(x.begin() + glide, x.end())), 0.3) << "blocks of " << block;
    }
}

// A silenced block that opens a span owes a sustaining envelope its frames with the span's others
// rather than running them at once: a walk of spans in short blocks and of whole blocks, the level
// moving between 0 and heard, the decay between holding at the top (a sustain) and falling to a
// sustain at 0, gates closing and opening, sounds as its stored reference, rendered where every such
// block ran its envelope.
TEST_F(ModuleNoiseTest, AnOwedSustainSoundsAsASustainRunAtOnce)
{
    auto& p = t.params.noise;
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    const std::vector<float> owed =
        walkSpans(41, 0.1f, 1.0f, 1500, false, [&](std::mt19937& walk, Noise& noise) {
            if (walk() % 4 == 0)
                set(p.level, walk() % 2 == 0 ? 0.0f : 0.3f + 0.7f * unit(walk));
            if (walk() % 9 == 0)
                set(p.env.decay, walk() % 2 == 0 ? 1.0f : 0.05f + 0.3f * unit(walk));
            if (walk() % 9 == 0)
                set(p.env.attack, 0.2f * unit(walk));
            if (walk() % 29 == 0)
                noise.gateOff();
            if (walk() % 23 == 0)
                noise.gateOn(walk() % 2 == 0 ? VoicingType::NewNote : VoicingType::Retrigger);
        });
    ASSERT_GT(DspTest::rms(owed), 1e-3);
    const SoundReference::Store references(CORVANE_SOURCE_DIR "/tests/synthesis/voice/references");
    EXPECT_TRUE(references.matches("noise_owed_sustain_walk", {owed}));
}

// A span that opened silenced only owes its envelope the frames of the blocks that continue it: the
// envelope catches up where the next span opens. A walk of spans whose level moves between 0 and heard
// at their openings, the envelope in its attack and decay most of the time, renders what the same
// blocks render when each is whole and runs its envelope at once (to rounding).
TEST_F(ModuleNoiseTest, SilencedSpansOweTheirEnvelopeWhatWholeBlocksRun)
{
    auto& p = t.params.noise;
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    const auto render = [&](bool whole) {
        return walkSpans(73, 0.05f, 0.1f, 600, whole, [&](std::mt19937& walk, Noise& noise) {
            if (walk() % 3 == 0)
                set(p.level, walk() % 2 == 0 ? 0.0f : 0.3f + 0.7f * unit(walk));
            if (walk() % 17 == 0)
                noise.gateOn(walk() % 2 == 0 ? VoicingType::NewNote : VoicingType::Retrigger);
        });
    };
    const std::vector<float> whole = render(true);
    const std::vector<float> spans = render(false);
    ASSERT_GT(DspTest::rms(whole), 1e-3);
    ASSERT_EQ(whole.size(), spans.size());
    // The catch-up sums the owed frames' steps in another order than block by block did: the same
    // envelope to rounding. One that lagged by a block would be off by the level's share of the noise.
    double worst = 0.0;
    for (size_t i = 0; i < whole.size(); ++i)
        worst = std::max(worst, double(std::fabs(whole[i] - spans[i])));
    EXPECT_LT(worst, 1e-5);
}

// A new note starts at the level as it is, even where the last note's level was still gliding to it
// and no value moved since: it renders what a noise that never played another note renders.
TEST_F(ModuleNoiseTest, ANewNoteStartsAtTheLevelWhileTheLastOneGlides)
{
    auto& p = t.params.noise;
    Noise played;
    set(p.level, 0.2f);
    played.gateOn(VoicingType::NewNote);
    render(played, 256, 32);
    set(p.level, 1.0f);
    render(played, 64, 32); // 64 of the glide's 480 samples
    played.gateOn(VoicingType::NewNote);
    Lumora::DSP::OSC::NoiseOsc::generator.store(Lumora::DSP::XorAddGenerator());
    const std::vector<float> again = render(played, 1024, 32);

    Noise fresh;
    fresh.gateOn(VoicingType::NewNote);
    Lumora::DSP::OSC::NoiseOsc::generator.store(Lumora::DSP::XorAddGenerator());
    const std::vector<float> first = render(fresh, 1024, 32);
    ASSERT_GT(DspTest::rms(first), 1e-3);
    EXPECT_EQ(0, std::memcmp(first.data(), again.data(), first.size() * sizeof(float)));
}

// The sample-and-hold and Geiger colours draw from the generator that every voice's pitch jitter
// draws from: silenced at level 0 they draw as much as when heard, so that the noise level shifts
// no voice's jitter.
TEST_F(ModuleNoiseTest, SilencedColoursDrawAsMuchFromTheSharedGeneratorAsHeardOnes)
{
    using Lumora::DSP::sharedGenerator;
    for (int type : {4, 5}) {
        const auto start = sharedGenerator.load();
        std::uint64_t after[2] = {};
        for (int heard = 0; heard < 2; ++heard) {
            sharedGenerator.store(start);
            Noise noise;
            setChoice(t.params.noise.type, type);
            set(t.params.noise.level, heard ? 1.0f : 0.0f);
            noise.gateOn(VoicingType::NewNote);
            const auto x = render(noise, 8 * 300, 300);
            EXPECT_EQ(DspTest::peak(x) > 0.0, heard == 1) << "type " << type;
            after[heard] = sharedGenerator.load().packed();
        }
        EXPECT_NE(after[1], start.packed()) << "type " << type;
        EXPECT_EQ(after[0], after[1]) << "type " << type;
    }
}

} // namespace

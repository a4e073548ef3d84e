#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <numbers>
#include <random>
#include <vector>

#include "engine/voice/Portamentor.h"
#include "engine/voice/iVoice.h"
#include "engine/support/TestVoice.h"

namespace Lumora {
namespace {

using Testing::TestInstrument;
using Testing::TestVoice;
using Testing::noteOff;
using Testing::noteOn;

TEST(Portamento, CoefficientFollowsTheSquaredAmount) {
    const struct {
        float amount;
        double expected;
    } cases[] = {
        {0.0f, 0.0},
        {0.5f, 1.0 - std::exp(-std::numbers::pi / 2.0)},
        {-0.5f, 1.0 - std::exp(-std::numbers::pi / 2.0)},
        {1.0f, 1.0 - std::exp(-2.0 * std::numbers::pi)},
        {100.0f, 1.0},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(Portamentor::coefficientFor(c.amount), c.expected, 1e-6) << c.amount;
    }
    // At full amount each reference block covers 0.19 % of the remaining distance.
    EXPECT_NEAR(1.0f - Portamentor::coefficientFor(1.0f), 0.00187, 1e-5);
}

constexpr unsigned kReferenceFrames = Portamentor::kReferenceFrames;
constexpr float kReferenceRate = static_cast<float>(Portamentor::kReferenceRate);

TEST(Portamento, GlideApproachesTheTargetGeometrically) {
    Portamentor glide;
    const float c = 0.75f;
    glide.start(c, 220.0f);
    float previous = 220.0f;
    for (int k = 1; k <= 40; ++k) {
        const float f = glide.advance(440.0f, kReferenceFrames, kReferenceRate);
        EXPECT_NEAR(f, 440.0 - 220.0 * std::pow(0.75, k), 1e-3) << k;
        EXPECT_GT(f, previous - 1e-6f);
        EXPECT_LE(f, 440.0f);
        previous = f;
    }
    glide.disable();
    EXPECT_FLOAT_EQ(glide.advance(880.0f, kReferenceFrames, kReferenceRate), 880.0f);
}

// Blocks of no time, of more time than counts, and at rates that are no rates.
TEST(Portamento, StepsOfOddBlocksStayFinite) {
    constexpr float kFrom = 220.0f;
    constexpr float kTarget = 440.0f;
    const float c = Portamentor::coefficientFor(0.65f);
    const float referenceStep = kTarget * (1.0f - c) + c * kFrom;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const struct {
        const char* name;
        float coefficient;
        unsigned frames;
        float rate;
        float expected;
    } cases[] = {
        {"an empty block stays", c, 0, 48000.0f, kFrom},
        {"an empty block without glide lands", 0.0f, 0, 48000.0f, kTarget},
        {"a held glide holds", 1.0f, 4096, 48000.0f, kFrom},
        {"the longest block lands", c, std::numeric_limits<unsigned>::max(), 48000.0f, kTarget},
        {"a vanishing rate lands", c, 64, 1e-38f, kTarget},
        {"rate 0 steps as the reference", c, 64, 0.0f, referenceStep},
        {"a negative rate steps as the reference", c, 64, -48000.0f, referenceStep},
        {"rate NaN steps as the reference", c, 64, nan, referenceStep},
        {"an infinite rate steps as the reference", c, 64, inf, referenceStep},
        {"a NaN coefficient does not glide", nan, 64, 48000.0f, kTarget},
    };
    for (const auto& t : cases) {
        Portamentor glide;
        glide.start(t.coefficient, kFrom);
        EXPECT_EQ(glide.advance(kTarget, t.frames, t.rate), t.expected) << t.name;
        EXPECT_EQ(glide.frequency(), t.expected) << t.name;
    }
}

// Over short blocks a step can move the frequency by less than half a float's unit: the glide
// still reaches its target. Full amount, a fifth up, 60 s (some 20 time constants).
TEST(Portamento, ShortBlocksGlideAllTheWayToTheTarget) {
    constexpr float kTarget = 659.2551f;
    for (const unsigned frames : {1u, 16u}) {
        Portamentor glide;
        glide.start(Portamentor::coefficientFor(1.0f), 440.0f);
        for (unsigned k = 0; k < 60u * 48000u / frames; ++k) {
            glide.advance(kTarget, frames, 48000.0f);
        }
        EXPECT_FLOAT_EQ(glide.frequency(), kTarget) << frames << " frames";
    }
}

struct GlideRig {
    explicit GlideRig(iInstrument::PORTAMENTO_MODE mode, float amount) {
        instrument.setPortamentoMode(mode);
        instrument.setPortamento(amount);
        instrument.setMaxPolyphony(8);
    }
    // The frequency of the newest voice after one block of the given MIDI (by default a block of
    // the length the glide's coefficient is the step of).
    float block(const MidiBlock& midi = {}, unsigned frames = kReferenceFrames,
                float rate = kReferenceRate) {
        instrument.render(frames, midi, rate);
        const auto& active = instrument.voiceAllocator().activeVoices();
        return active.empty() ? 0.0f : active.at(active.size() - 1)->frequency();
    }
    TestInstrument instrument;
};

TEST(Portamento, VoiceGlidesFromTheLastNoteOncePerBlock) {
    GlideRig rig(iInstrument::PORTAMENTO_ALWAYS, 0.5f);
    const float c = Portamentor::coefficientFor(0.5f);
    const float from = rig.instrument.noteNumberToHz(64); // the allocator's first last note
    const float target = rig.instrument.noteNumberToHz(60);

    float f = rig.block({noteOn(60)});
    float expected = target * (1.0f - c) + c * from;
    EXPECT_NEAR(f, expected, 1e-3);
    const auto& info = TestInstrument::voice(rig.instrument.voiceAllocator().activeVoices().front()).lastInfo;
    EXPECT_NEAR(info.pitch, 69.0f + 12.0f * std::log2(f / 440.0f), 1e-4);
    EXPECT_EQ(info.note, 60);

    for (int k = 0; k < 30; ++k) {
        expected = target * (1.0f - c) + c * expected;
        f = rig.block();
        ASSERT_NEAR(f, expected, 1e-3) << k;
    }
    EXPECT_NEAR(f, target, target * 1e-3);
}

TEST(Portamento, LegatoModeGlidesOnlyIntoOverlappingNotes) {
    GlideRig rig(iInstrument::PORTAMENTO_LEGATO, 1.0f);
    EXPECT_FLOAT_EQ(rig.block({noteOn(60)}), rig.instrument.noteNumberToHz(60)) << "nothing overlapped";

    const float f = rig.block({noteOn(72)});
    const float c = Portamentor::coefficientFor(1.0f);
    EXPECT_NEAR(f, rig.instrument.noteNumberToHz(72) * (1.0f - c) + c * rig.instrument.noteNumberToHz(60), 1e-3);

    rig.block({noteOff(60), noteOff(72)});
    EXPECT_FLOAT_EQ(rig.block({noteOn(67)}), rig.instrument.noteNumberToHz(67));
}

// A glide from note 57 to 69 at the amount of the factory glide lead: the seconds until the
// voice's frequency has covered 99 % of the octave. A block's step brings the frequency to where
// the glide stands at the block's end; between two block ends the remaining distance is
// interpolated on its logarithm, on which a one-pole glide is a straight line.
double secondsTo99Percent(unsigned frames, float rate) {
    GlideRig rig(iInstrument::PORTAMENTO_ALWAYS, 0.0f);
    rig.block({noteOn(57)}, frames, rate);
    rig.instrument.setPortamento(0.65f);
    const double from = rig.instrument.noteNumberToHz(57);
    const double target = rig.instrument.noteNumberToHz(69);
    const double blockSeconds = frames / static_cast<double>(rate);
    const double goal = std::log(0.01);
    double before = 0.0; // log of the share left at the last block end
    MidiBlock midi{noteOn(69)};
    for (int k = 1; k * blockSeconds < 10.0; ++k) {
        const double left = std::log(std::max(1e-12, (target - rig.block(midi, frames, rate)) / (target - from)));
        midi.clear();
        if (left <= goal) {
            return (k - 1 + (before - goal) / (before - left)) * blockSeconds;
        }
        before = left;
    }
    return INFINITY;
}

TEST(Portamento, GlideTakesTheSameTimeAtEveryBlockLengthAndRate) {
    const double reference = secondsTo99Percent(kReferenceFrames, kReferenceRate);
    // 256 frames at 44.1 kHz are the blocks the amount is voiced at: ln(0.01) / ln(c) of them.
    const double c = Portamentor::coefficientFor(0.65f);
    EXPECT_NEAR(reference, std::log(0.01) / std::log(c) * kReferenceFrames / kReferenceRate, 1e-3);
    for (const float rate : {44100.0f, 48000.0f}) {
        for (const unsigned frames : {16u, 64u, 256u, 1024u}) {
            const double seconds = secondsTo99Percent(frames, rate);
            std::printf("glide to 99 %%: %4u frames at %5.0f Hz: %.1f ms\n", frames, rate, seconds * 1e3);
            EXPECT_NEAR(seconds, reference, reference * 0.005) << frames << " frames at " << rate << " Hz";
        }
    }
}

// Hosts split blocks at their events: two halves glide as the whole block does.
TEST(Portamento, BlockSplitInTwoGlidesAsTheWholeBlock) {
    for (const float rate : {44100.0f, 48000.0f}) {
        for (const unsigned frames : {2u, 65u, 256u, 1024u}) {
            GlideRig whole(iInstrument::PORTAMENTO_ALWAYS, 0.65f);
            GlideRig split(iInstrument::PORTAMENTO_ALWAYS, 0.65f);
            const float target = whole.instrument.noteNumberToHz(76);
            const float interval = target - whole.instrument.noteNumberToHz(64);
            MidiBlock midi{noteOn(76)};
            for (int k = 0; k < 40; ++k) {
                const float expected = whole.block(midi, frames, rate);
                split.block(midi, frames / 2, rate);
                midi.clear();
                const float f = split.block(midi, frames - frames / 2, rate);
                ASSERT_NEAR(f, expected, interval * 1e-5f) << frames << " frames at " << rate << " Hz, block " << k;
            }
        }
    }
}

// Block by block, every sounding voice hands its subclass the frequency a glide stepped once per
// block gives, and the note number of that frequency: over a seeded walk of notes, block lengths
// (the reference block and empty ones among them), glide amounts (mostly none, held at 1 too),
// both modes, mono and poly, and tunings that move every target (to infinity and NaN as well) or one
// note's (a micro-tuning entry). A voice whose glide has landed skips the step, and its target while
// the note frequencies' stamp stands; the walk checks it against the step itself.
TEST(Portamento, EveryBlockHandsTheSteppedFrequencyOverASeededWalk) {
    constexpr unsigned kLengths[] = {0, 1, 32, 32, 32, 64, 255, 256, 1024};
    constexpr float kRates[] = {48000.0f, 48000.0f, 44100.0f};
    constexpr float kAmounts[] = {0.0f, 0.0f, 0.0f, 0.3f, 0.65f, 1.0f, 100.0f};
    const float kTunes[] = {0.0f, 0.0f, 0.0f, 0.5f, -3.0f, 1e30f, std::numeric_limits<float>::quiet_NaN()};
    std::mt19937 random(35);
    Testing::TestSetup setup;
    setup.maxPolyphony = 4;
    TestInstrument instrument(setup);
    unsigned landedBlocks = 0;
    for (int block = 0; block < 4000; ++block) {
        if (random() % 6 == 0) {
            // Notes, settings and modes change in a block of their own, whose step is not checked.
            instrument.setPortamento(kAmounts[random() % std::size(kAmounts)]);
            instrument.setPortamentoMode(random() % 2 == 0 ? iInstrument::PORTAMENTO_ALWAYS
                                                           : iInstrument::PORTAMENTO_LEGATO);
            instrument.setMonoMode(random() % 4 == 0 ? iInstrument::monoMode_t::Mono : iInstrument::monoMode_t::Poly);
            if (random() % 3 == 0) {
                instrument.setTune(kTunes[random() % std::size(kTunes)]);
            }
            if (random() % 4 == 0) {
                instrument.microTuning()->setDetune(48 + static_cast<int>(random() % 24),
                                                    random() % 2 == 0 ? 0.0f : 0.25f);
            }
            MidiBlock midi;
            for (unsigned k = random() % 3; k > 0; --k) {
                const int note = 48 + static_cast<int>(random() % 24);
                midi.push_back(random() % 3 == 0 ? noteOff(note) : noteOn(note));
            }
            instrument.render(random() % 2 == 0 ? 0u : 32u, midi);
            continue;
        }
        const unsigned frames = kLengths[random() % std::size(kLengths)];
        const float rate = kRates[random() % std::size(kRates)];
        struct Expected {
            const iVoice* voice;
            Portamentor glide;
            float frequency;
        };
        std::vector<Expected> expected;
        const VoicePool& active = instrument.voiceAllocator().activeVoices();
        for (size_t i = 0; i < active.size(); ++i) {
            const float target = instrument.noteNumberToHz(active.at(i)->note());
            Expected e{active.at(i), active.at(i)->glide(), 0.0f};
            landedBlocks += e.glide.landedOn(target) == target;
            e.frequency = e.glide.advance(target, frames, rate);
            expected.push_back(e);
        }
        instrument.render(frames, {}, rate);
        for (const Expected& e : expected) {
            const float f = e.frequency;
            const NoteInformation& info = TestInstrument::voice(e.voice).lastInfo;
            const auto same = [](float a, float b) { return a == b || (std::isnan(a) && std::isnan(b)); };
            ASSERT_TRUE(same(info.frequency, f)) << "block " << block << ": " << info.frequency << " Hz, not " << f;
            ASSERT_TRUE(same(e.voice->glide().frequency(), e.glide.frequency())) << "block " << block;
            ASSERT_TRUE(same(info.pitch, 69.0f + 12.0f * std::log2(f / 440.0f))) << "block " << block << ", " << f;
        }
    }
    EXPECT_GT(landedBlocks, 1000u) << "the walk should hold landed glides often";
}

TEST(Portamento, ZeroAmountJumpsToTheTarget) {
    GlideRig rig(iInstrument::PORTAMENTO_ALWAYS, 0.0f);
    EXPECT_FLOAT_EQ(rig.block({noteOn(48)}), rig.instrument.noteNumberToHz(48));
    EXPECT_FLOAT_EQ(rig.block({noteOn(84)}), rig.instrument.noteNumberToHz(84));
}

} // namespace
} // namespace Lumora

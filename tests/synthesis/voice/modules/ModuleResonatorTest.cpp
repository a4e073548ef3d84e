// The resonator module: tuning at the note's pitch (the delay read interpolates fully), decay of
// the ring by the feedback, routing of dry and resonated signals, the soft limiter.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "synthesis/dsp/common/LinearGlide.h"
#include "synthesis/dsp/lfo/LFO.h"
#include "synthesis/dsp/shaper/EqualPower.h"
#include "synthesis/dsp/shaper/Panner.h"
#include "synthesis/voice/modules/ModuleFixture.h"
#include "synthesis/voice/modules/Resonator.h"

namespace {

using namespace ModuleTest;
using Lumora::Corvane::Module::Resonator;
using Lumora::Corvane::Module::Span;
using Lumora::DSP::LFO;

class ModuleResonatorTest : public ::testing::Test {
protected:
    ModuleResonatorTest()
    {
        lfo.blockProcess(nullptr, 128, 4096, kRate, 0.0f, 0);
        set(t.params.resonator.wetNoise, 1.0f);
    }

    // The resonated signal for an impulse sent in through the noise input.
    std::vector<float> ring(Resonator& r, int note, unsigned frames, unsigned block = 256)
    {
        std::vector<float> zeros(block, 0.0f), impulse(block, 0.0f), all;
        impulse[0] = 1.0f;
        const auto info = noteInfo(note);
        r.gateOn(VoicingType::NewNote);
        for (unsigned done = 0; done < frames; done += block) {
            const float* resonated = nullptr;
            r.process(nullptr, &resonated, zeros.data(), done == 0 ? impulse.data() : zeros.data(), block, info, t.params.resonator, lfo, 2);
            all.insert(all.end(), resonated, resonated + block);
        }
        return all;
    }

    Table t;
    LFO lfo{LFO::WAVEFORM_TYPE(0)};
};

TEST_F(ModuleResonatorTest, RingsAtTheNotesPitch)
{
    // A4 at 48 kHz is a loop of 109.09 samples, A6 one of 27.27: reading only the earlier of two
    // neighbouring samples would play them about 14 and 46 cents flat.
    set(t.params.resonator.feedback, 1.0f);
    for (int note : {69, 93}) {
        Resonator r;
        r.prepare(kRate, 512);
        const auto x = ring(r, note, 48000);
        const double f = NoteNumberToHz(note);
        const double measured = peakFrequency(x, f, f * 0.04, kRate);
        EXPECT_LT(std::fabs(cents(measured, f)), 3.0) << "note " << note << " rings at " << measured;
        EXPECT_TRUE(DspTest::allClean(x));
    }
}

TEST_F(ModuleResonatorTest, FollowsANewPitchWithoutANewNote)
{
    // A glide or a legato note retunes the ringing line: its delay glides to the new period, in
    // whole blocks and in spans of short blocks, while nothing else about the line moves. A fifth
    // up (A4 to E5), which is no harmonic of the old ring.
    set(t.params.resonator.feedback, 1.0f);
    const double f = NoteNumberToHz(76);
    for (unsigned block : {256u, 32u}) {
        Resonator r;
        r.prepare(kRate, 512);
        ring(r, 69, 12000);
        std::vector<float> zeros(block, 0.0f), later;
        const auto info = noteInfo(76);
        for (unsigned done = 0; done < 150 * 256; done += block) {
            const float* resonated = nullptr;
            const auto span = block == 256 ? Span::Whole : (done % 128 == 0 ? Span::Opens : Span::Continues);
            r.process(nullptr, &resonated, zeros.data(), zeros.data(), block, info, t.params.resonator,
                      lfo, 2, span);
            if (done >= 50 * 256)
                later.insert(later.end(), resonated, resonated + block);
        }
        EXPECT_LT(std::fabs(cents(peakFrequency(later, f, f * 0.04, kRate), f)), 3.0) << "blocks of " << block;
        EXPECT_TRUE(DspTest::allClean(later));
    }
}

TEST_F(ModuleResonatorTest, TuningKnobMovesTheRingByAnOctave)
{
    set(t.params.resonator.feedback, 1.0f);
    setBipolar(t.params.resonator.pitch, 1.0f);
    Resonator r;
    r.prepare(kRate, 512);
    const auto x = ring(r, 57, 48000);
    const double f = 2.0 * NoteNumberToHz(57);
    EXPECT_LT(std::fabs(cents(peakFrequency(x, f, f * 0.04, kRate), f)), 3.0);
}

TEST_F(ModuleResonatorTest, EachPassScalesTheRingByTheFeedback)
{
    // Feedback knob 0.5: g(0.5) = 0.8 per period. The sum over one period's window is kept by the
    // interpolating read, so the ratio of neighbouring windows is the feedback itself.
    setBipolar(t.params.resonator.feedback, 0.5f);
    Resonator r;
    r.prepare(kRate, 512);
    // Thirty periods of 218 samples and a half: the ring must be long enough to hold them.
    const auto x = ring(r, 57, 7168);
    const double period = kRate / NoteNumberToHz(57);
    auto window = [&](int k) {
        double s = 0.0;
        for (int i = int((k - 0.5) * period); i < int((k + 0.5) * period); ++i)
            s += x.at(static_cast<std::size_t>(i));
        return s;
    };
    for (int k = 1; k < 8; ++k)
        EXPECT_NEAR(window(k + 1) / window(k), 0.8, 0.02) << k;
    EXPECT_LT(std::fabs(window(30)), 0.01 * std::fabs(window(1)));
}

TEST_F(ModuleResonatorTest, FeedbackZeroIsOneDelayOfAPeriod)
{
    Resonator r;
    r.prepare(kRate, 512);
    const auto x = ring(r, 69, 1024);
    double sum = 0.0;
    for (float v : x)
        sum += v;
    EXPECT_NEAR(sum, 1.0, 0.02); // one echo (softened by the input low-pass), nothing recirculates
    const double period = kRate / 440.0;
    for (size_t i = size_t(period) + 10; i < x.size(); ++i)
        ASSERT_NEAR(x[i], 0.0f, 1e-6f) << i;
}

TEST_F(ModuleResonatorTest, DefaultsPassTheDrySignalAndResonateNothing)
{
    Table defaults;
    Resonator r;
    r.prepare(kRate, 512);
    r.gateOn(VoicingType::NewNote);
    std::vector<float> osc(256), noise(256);
    for (unsigned i = 0; i < 256; ++i) {
        osc[i] = std::sin(0.05f * i);
        noise[i] = 0.3f * std::cos(0.11f * i);
    }
    const float *dry = nullptr, *resonated = nullptr;
    const float* out = r.process(&dry, &resonated, osc.data(), noise.data(), 256, noteInfo(60),
                                 defaults.params.resonator, lfo, 2);
    for (unsigned i = 0; i < 256; ++i) {
        ASSERT_NEAR(dry[i], osc[i] + noise[i], 1e-5f);
        ASSERT_EQ(resonated[i], 0.0f);
        ASSERT_EQ(out[i], dry[i]);
    }
}

// Nothing sent in: the resonator rests from the note's start. Sent something later, it rings
// exactly as a resonator fresh at that moment. Once nothing is sent and its ring has stayed below
// hearing for longer than its line, it rests again; a ring that can still be heard is never cut.
TEST_F(ModuleResonatorTest, RestsWhileNothingIsSentAndWakesAsNew)
{
    std::vector<float> zeros(256, 0.0f), impulse(256, 0.0f);
    impulse[0] = 1.0f;
    const auto info = noteInfo(69);
    auto block = [&](Resonator& r, const std::vector<float>& noise) {
        const float* resonated = nullptr;
        r.process(nullptr, &resonated, zeros.data(), noise.data(), 256, info, t.params.resonator, lfo,
                  2);
        return std::vector<float>(resonated, resonated + 256);
    };

    set(t.params.resonator.feedback, 0.95f);
    Resonator rested, fresh;
    rested.prepare(kRate, 512);
    fresh.prepare(kRate, 512);
    rested.gateOn(VoicingType::NewNote);
    for (int b = 0; b < 20; ++b)
        ASSERT_EQ(DspTest::peak(block(rested, zeros)), 0.0);
    EXPECT_TRUE(rested.isResting());

    fresh.gateOn(VoicingType::NewNote);
    std::vector<float> a = block(rested, impulse), b = block(fresh, impulse);
    EXPECT_FALSE(rested.isResting());
    unsigned blocks = 1;
    for (; blocks < 2000 && !rested.isResting(); ++blocks) {
        ASSERT_EQ(a, b) << "block " << blocks;
        const double level = DspTest::peak(a);
        a = block(rested, zeros);
        b = block(fresh, zeros);
        if (rested.isResting()) {
            EXPECT_LT(level, 1e-9) << "rested while ringing";
        }
    }
    EXPECT_TRUE(rested.isResting());
    // A long ring is heard out: at feedback 0.95 it takes well over a second to fall below -180 dB.
    EXPECT_GT(blocks * 256, unsigned(kRate));
    EXPECT_LT(DspTest::peak(b), 1e-9);
    EXPECT_EQ(DspTest::peak(block(rested, zeros)), 0.0);
}

// The pitch module draws its jitter from one generator for all voices, once per query: a resting
// resonator asks for its pitch as often as a running one, so that it shifts no voice's jitter.
TEST_F(ModuleResonatorTest, AsksForThePitchAsOftenWhetherItRestsOrRuns)
{
    struct CountingPitch : Lumora::NoteInformation::iVoiceFrequency {
        float frequency(unsigned) const override
        {
            ++queries;
            return 440.0f;
        }
        mutable int queries = 0;
    };
    std::vector<float> zeros(512, 0.0f), impulse(512, 0.0f);
    impulse[0] = 1.0f;
    int counts[2] = {};
    for (int running = 0; running < 2; ++running) {
        CountingPitch pitch;
        auto info = noteInfo(69);
        info.frequencyProvider = &pitch;
        Resonator r;
        r.prepare(kRate, 512);
        r.gateOn(VoicingType::NewNote);
        for (int b = 0; b < 4; ++b)
            r.process(nullptr, nullptr, zeros.data(), running ? impulse.data() : zeros.data(), 512, info,
                      t.params.resonator, lfo, 2);
        EXPECT_EQ(r.isResting(), running == 0);
        counts[running] = pitch.queries;
    }
    EXPECT_EQ(counts[0], counts[1]);
    EXPECT_EQ(counts[0], 4 * 4); // four 128-sample segments per block
}

// The dry signal is the oscillator's and the noise's shares that stay out of the resonator, each
// split by a panner whose gains run straight to those of its share's target while it glides. A
// seeded walk of block lengths in spans, shares (mostly held, now and then moved) and new notes,
// against those panners and sums run apart: the blocks whose splits hold their gains, and those
// that continue a span sending nothing, take shorter paths that must give the same bits.
TEST_F(ModuleResonatorTest, DrySignalIsTheSplitsRunApart)
{
    namespace Module = Lumora::Corvane::Module;
    const unsigned lengths[] = {1, 2, 3, 7, 8, 9, 16, 17, 31, 32, 33, 64, 127, 128, 129, 255, 256, 300};
    const float shares[] = {0.0f, 0.25f, 0.5f, 1.0f};
    std::mt19937 rng(35);
    std::vector<float> osc(300), noise(300);
    Resonator r;
    r.prepare(kRate, 512);
    Lumora::DSP::Panner oscSplit, noiseSplit;
    Lumora::DSP::LinearGlide wetOsc, wetNoise;
    const unsigned glide = Module::glideFrames(kRate);
    const auto split = [](Lumora::DSP::Panner& panner, Lumora::DSP::LinearGlide& share, const float* in,
                          unsigned frames, std::vector<float>& dry, std::vector<float>& wet) {
        // While the share glides, the gains run straight to its target's, reached as it ends.
        unsigned done = 0;
        if (share.gliding()) {
            const float dryTarget = Lumora::DSP::EqualPower::weight(1.0f - share.target(), 1.5f);
            const float wetTarget = Lumora::DSP::EqualPower::weight(share.target(), 1.5f);
            const unsigned remaining = share.remaining();
            done = std::min(frames, remaining);
            share.advance(done);
            float dryTo = dryTarget, wetTo = wetTarget;
            if (done < remaining) {
                const float t = static_cast<float>(done) / static_cast<float>(remaining);
                const float dryFrom = panner.lastGain1() < 0.0f ? dryTarget : panner.lastGain1();
                const float wetFrom = panner.lastGain2() < 0.0f ? wetTarget : panner.lastGain2();
                dryTo = dryFrom + (dryTarget - dryFrom) * t;
                wetTo = wetFrom + (wetTarget - wetFrom) * t;
            }
            panner.rampTo(dry.data(), wet.data(), in, done, dryTo, wetTo);
        }
        if (done < frames)
            panner.process(dry.data() + done, wet.data() + done, in + done, frames - done, 1.0f - share.value(), 1.5f);
    };
    // Blocks shorter than a span share spans as a voice's do; a block that continues one reads no
    // setting, so the shares move only where a block opens a span or stands whole.
    unsigned spanLeft = 0;
    for (int block = 0; block < 400; ++block) {
        const unsigned n = lengths[rng() % std::size(lengths)];
        const Module::Span span = n >= Module::kControlBlock ? Module::Span::Whole
                                  : spanLeft >= n            ? Module::Span::Continues
                                                             : Module::Span::Opens;
        spanLeft = span == Module::Span::Whole      ? 0
                   : span == Module::Span::Opens ? Module::kControlBlock - n
                                                 : spanLeft - n;
        if (span != Module::Span::Continues && rng() % 20 == 0) {
            r.gateOn(VoicingType::NewNote);
            oscSplit.reset();
            noiseSplit.reset();
            wetOsc.snapNext();
            wetNoise.snapNext();
            // Often a note that sends nothing, whose resonator rests from its start.
            if (rng() % 2 == 0) {
                set(t.params.resonator.wetOsc, 0.0f);
                set(t.params.resonator.wetNoise, 0.0f);
            }
        }
        if (span != Module::Span::Continues && rng() % 6 == 0)
            set(t.params.resonator.wetOsc, shares[rng() % std::size(shares)]);
        if (span != Module::Span::Continues && rng() % 6 == 0)
            set(t.params.resonator.wetNoise, shares[rng() % std::size(shares)]);
        for (unsigned i = 0; i < n; ++i) {
            osc[i] = float(int(rng() % 2001) - 1000) / 1000.0f;
            noise[i] = float(int(rng() % 2001) - 1000) / 3000.0f;
        }
        const float* dry = nullptr;
        const float* resonated = nullptr;
        const bool wasResting = r.isResting();
        const float* out = r.process(&dry, &resonated, osc.data(), noise.data(), n, noteInfo(60),
                                     t.params.resonator, lfo, 2, span);

        wetOsc.setTarget(Module::unit(t.params.resonator.wetOsc), glide);
        wetNoise.setTarget(Module::unit(t.params.resonator.wetNoise), glide);
        std::vector<float> oscDry(n), oscWet(n), noiseDry(n), noiseWet(n), want(n);
        split(oscSplit, wetOsc, osc.data(), n, oscDry, oscWet);
        split(noiseSplit, wetNoise, noise.data(), n, noiseDry, noiseWet);
        for (unsigned i = 0; i < n; ++i) {
            want[i] = oscDry[i] + noiseDry[i];
            ASSERT_EQ(std::bit_cast<std::uint32_t>(want[i]), std::bit_cast<std::uint32_t>(dry[i]))
                << "block " << block << " sample " << i << " of " << n;
            // Nothing sent in, the ring is silence and the output the dry signal.
            if (wasResting && oscWet[i] == 0.0f && noiseWet[i] == 0.0f) {
                ASSERT_EQ(std::bit_cast<std::uint32_t>(resonated[i]), 0u) << "block " << block << " sample " << i;
                ASSERT_EQ(out[i], dry[i]) << "block " << block << " sample " << i;
            }
        }
    }
}

TEST(ModuleResonatorLimiter, PassesUnitRangeAndBendsBeyond)
{
    const std::vector<float> in = {0.0f, 0.5f, 1.0f, -1.0f, 2.0f, -2.0f, 1.0e4f, NAN};
    std::vector<float> out(in.size());
    Resonator::saturate(out.data(), in.data(), unsigned(in.size()));
    EXPECT_EQ(out[1], 0.5f);
    EXPECT_EQ(out[2], 1.0f);
    EXPECT_EQ(out[3], -1.0f);
    EXPECT_NEAR(out[4], 1.3218f, 1e-4f);
    EXPECT_NEAR(out[5], -1.3218f, 1e-4f);
    EXPECT_NEAR(out[6], 1.4637f, 1e-3f);
    EXPECT_EQ(out[7], 0.0f);
}

// A span keeps the shares, times and settings it read while no parameter value moved: the same
// samples as a render whose every block finds a value stored (elsewhere), over a seeded walk of spans
// of short blocks and whole blocks (1..300 frames), stores of the resonator's settings, notes that
// start, glide on or take the voice over, and kills.
TEST_F(ModuleResonatorTest, KeptSettingsRenderWhatSettingsReadEveryBlockRender)
{
    auto& p = t.params.resonator;
    Lumora::Parameter* const walked[] = {&p.wetOsc,   &p.wetNoise, &p.pitch, &p.pitchEnv,   &p.pitchLfo,
                                         &p.feedback, &p.envDepth, &p.lfoDepth, &p.lpf, &p.env.attack,
                                         &p.env.decay};
    Table elsewhere;
    std::vector<float> osc(60000), noise(60000);
    std::mt19937 source(5);
    std::uniform_real_distribution<float> signal(-0.5f, 0.5f);
    for (unsigned i = 0; i < osc.size(); ++i) {
        osc[i] = 0.8f * float(std::sin(2.0 * DspTest::kPi * 220.0 * i / kRate));
        noise[i] = signal(source);
    }
    auto render = [&](bool touch) {
        std::mt19937 walk(13);
        std::uniform_real_distribution<float> unit(0.0f, 1.0f);
        for (Lumora::Parameter* q : walked)
            set(*q, 0.5f);
        Resonator r;
        r.prepare(kRate, 300);
        r.gateOn(VoicingType::NewNote);
        auto info = noteInfo(57);
        std::vector<float> out;
        unsigned offset = 0;
        auto block = [&](unsigned n, Span span) {
            if (touch)
                set(elsewhere.params.amp.level, offset % 2 == 0 ? 0.25f : 0.75f);
            const float* y = r.process(nullptr, nullptr, osc.data() + offset, noise.data() + offset, n,
                                       info, p, lfo, 2, span);
            out.insert(out.end(), y, y + n);
            offset += n;
        };
        while (offset + 300 <= osc.size()) {
            const unsigned event = walk() % 16;
            if (event == 0) {
                info = noteInfo(40 + static_cast<int>(walk() % 40));
                r.gateOn(static_cast<VoicingType>(walk() % 3));
            } else if (event == 1) {
                r.kill();
            } else if (event < 8) {
                // Now and then a share back at 0, where the resonator may come to rest.
                set(*walked[walk() % std::size(walked)], walk() % 4 == 0 ? 0.0f : unit(walk));
            }
            walkOneSpan(walk, block);
        }
        return out;
    };
    const std::vector<float> kept = render(false);
    const std::vector<float> read = render(true);
    ASSERT_TRUE(DspTest::allClean(read));
    ASSERT_GT(DspTest::rms(read), 0.01);
    ASSERT_EQ(kept.size(), read.size());
    EXPECT_EQ(0, std::memcmp(kept.data(), read.data(), read.size() * sizeof(float)));
}

// A resting resonator's envelope runs on through the blocks that continue a span, though they only
// sum their inputs: a note that rests for a seeded walk of spans, then sends its noise in, rings as one
// whose every block opened a span does, at every envelope depth and time: the envelope catches up in
// other steps there, which round apart by some 1e-5, far from a ring at another pitch.
TEST_F(ModuleResonatorTest, AnEnvelopeRunsOnThroughContinuingBlocksThatRest)
{
    auto& p = t.params.resonator;
    std::vector<float> osc(300), noise(300, 0.0f), impulse(300, 0.0f);
    impulse[0] = 1.0f;
    for (unsigned i = 0; i < osc.size(); ++i)
        osc[i] = 0.5f * float(std::sin(2.0 * DspTest::kPi * 220.0 * i / kRate));
    const auto info = noteInfo(57);
    std::mt19937 walk(46);
    for (const float attack : {0.3f, 0.6f}) {
        for (const float depth : {0.0f, 0.5f, 1.0f}) {
            set(p.feedback, 0.6f);
            set(p.envDepth, depth);
            set(p.pitchEnv, depth);
            set(p.env.attack, attack);
            set(p.env.decay, 0.5f);
            const unsigned restingSpans = 20 + walk() % 40;
            const std::uint32_t seed = walk();
            auto render = [&](bool spans) {
                set(p.wetOsc, 0.0f);
                set(p.wetNoise, 0.0f);
                Resonator r;
                r.prepare(kRate, 300);
                r.gateOn(VoicingType::NewNote);
                std::mt19937 lengths(seed);
                for (unsigned k = 0; k < restingSpans; ++k)
                    walkOneSpan(lengths, [&](unsigned n, Span span) {
                        r.process(nullptr, nullptr, osc.data(), noise.data(), n, info, p, lfo, 2, spans || span == Span::Whole ? span : Span::Opens);
                    });
                EXPECT_TRUE(r.isResting());
                set(p.wetNoise, 1.0f);
                std::vector<float> out;
                for (int b = 0; b < 40; ++b) {
                    const float* resonated = nullptr;
                    r.process(nullptr, &resonated, osc.data(), b == 2 ? impulse.data() : noise.data(), 256, info, p, lfo, 2, Span::Whole);
                    out.insert(out.end(), resonated, resonated + 256);
                }
                return out;
            };
            const std::vector<float> continued = render(true);
            const std::vector<float> opened = render(false);
            ASSERT_GT(DspTest::rms(opened), 1e-3);
            for (size_t i = 0; i < opened.size(); ++i)
                ASSERT_NEAR(continued[i], opened[i], 1e-4f)
                    << "attack " << attack << ", depth " << depth << ", sample " << i;
        }
    }
}

} // namespace

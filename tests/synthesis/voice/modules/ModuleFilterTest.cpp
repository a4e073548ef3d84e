// The filter module: cutoff tracking measured on the magnitude response, stages, drive, low end,
// envelope, reset.
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "synthesis/dsp/lfo/LFO.h"
#include "synthesis/dsp/noise/XorAddGenerator.h"
#include "synthesis/voice/modules/Filter.h"
#include "synthesis/voice/modules/ModuleCommon.h"
#include "synthesis/voice/modules/ModuleFixture.h"
#include "tests/common/SoundReference.h"

namespace {

using namespace ModuleTest;
using Lumora::Corvane::Module::cutoffCurve;
using Lumora::Corvane::Module::Filter;
using Lumora::DSP::LFO;

class ModuleFilterTest : public ::testing::Test {
protected:
    ModuleFilterTest()
    {
        lfo.blockProcess(nullptr, 128, 4096, kRate, 0.0f, 0);
        // A plain low-pass: no velocity, envelope, drive or low end.
        set(t.params.filter.velo, 0.0f);
        set(t.params.filter.low, 0.25f);
        setChoice(t.params.filter.type, 0);
    }

    // Gain of the filter for a sine at hz, from the steady state.
    double gainAt(double hz, int note, unsigned frames = 9600)
    {
        Filter filter;
        filter.prepare(kRate, 4800);
        filter.gateOn(VoicingType::NewNote);
        std::vector<float> in(frames), out;
        for (unsigned i = 0; i < frames; ++i)
            in[i] = 0.5f * float(std::sin(2.0 * DspTest::kPi * hz * i / kRate));
        const auto info = noteInfo(note);
        for (unsigned done = 0; done < frames; done += 480) {
            const float* y = filter.process(in.data() + done, 480, info, t.params.filter, lfo, 2);
            out.insert(out.end(), y, y + 480);
        }
        const unsigned skip = frames / 2;
        return DspTest::rms(out.data() + skip, frames - skip) / DspTest::rms(in.data() + skip, frames - skip);
    }

    Table t;
    LFO lfo{LFO::WAVEFORM_TYPE(0)};
};

TEST_F(ModuleFilterTest, CutoffFollowsTheKeyboard)
{
    // At the design frequency a cookbook low-pass of Q 0.7 has the gain 0.7; with full key
    // tracking that point moves an octave per octave played.
    const float x = 0.45f;
    set(t.params.filter.freq, x);
    set(t.params.filter.key, 1.0f);
    const double corner = 0.99 * cutoffCurve(x) * kRate / 2.0; // about 1.1 kHz
    EXPECT_NEAR(gainAt(corner, 60), 0.7, 0.03);
    EXPECT_NEAR(gainAt(2.0 * corner, 72), 0.7, 0.03);
    EXPECT_NEAR(gainAt(0.5 * corner, 48), 0.7, 0.03);
    // Without tracking an octave above the corner lies well in the stop band.
    EXPECT_LT(gainAt(2.0 * corner, 60), 0.3);
    set(t.params.filter.key, 0.0f);
    EXPECT_NEAR(gainAt(corner, 72), 0.7, 0.03);
}

TEST_F(ModuleFilterTest, TwoStagesCutTwiceAsSteeply)
{
    set(t.params.filter.freq, 0.4f);
    const double corner = 0.99 * cutoffCurve(0.4f) * kRate / 2.0;
    const double one = gainAt(4.0 * corner, 60);
    setChoice(t.params.filter.type, 1);
    const double two = gainAt(4.0 * corner, 60);
    EXPECT_NEAR(20 * std::log10(one), -24.0, 2.0); // 12 dB per octave
    EXPECT_LT(20 * std::log10(two), 20 * std::log10(one) - 20.0);
    EXPECT_NEAR(gainAt(0.25 * corner, 60), 1.0, 0.03); // the pass band stays flat
}

TEST_F(ModuleFilterTest, DefaultsLeaveTheFilterOpenWhateverTheVelocity)
{
    Table defaults;
    for (int velocity : {0, 64, 127}) {
        Filter filter;
        filter.prepare(kRate, 4800);
        filter.gateOn(VoicingType::NewNote);
        std::vector<float> in(4800);
        for (unsigned i = 0; i < in.size(); ++i)
            in[i] = 0.25f * float(std::sin(2.0 * DspTest::kPi * 5000.0 * i / kRate));
        auto info = noteInfo(60, velocity);
        const float* y =
            filter.process(in.data(), 4800, info, defaults.params.filter, lfo, 2);
        EXPECT_GT(DspTest::rms(y + 2400, 2400), 0.8 * DspTest::rms(in.data() + 2400, 2400)) << velocity;
    }
}

TEST_F(ModuleFilterTest, EnvelopeOpensAClosedFilter)
{
    set(t.params.filter.freq, 0.2f);
    setBipolar(t.params.filter.envDepth, 1.0f);
    set(t.params.filter.env.decay, 0.1f); // 0.1 s down to sustain 0
    const double hz = 5000.0;
    Filter filter;
    filter.prepare(kRate, 4800);
    filter.gateOn(VoicingType::NewNote);
    std::vector<float> in(480);
    const auto info = noteInfo(60);
    double first = 0.0, late = 0.0;
    for (int b = 0; b < 40; ++b) {
        for (unsigned i = 0; i < in.size(); ++i)
            in[i] = 0.5f * float(std::sin(2.0 * DspTest::kPi * hz * (b * 480 + i) / kRate));
        const float* y = filter.process(in.data(), 480, info, t.params.filter, lfo, 2);
        if (b == 1)
            first = DspTest::rms(y, 480);
        if (b == 39)
            late = DspTest::rms(y, 480);
    }
    EXPECT_GT(first, 0.2);
    EXPECT_LT(late, 0.01);
}

TEST_F(ModuleFilterTest, LowEndCutsOrBoostsTheBass)
{
    set(t.params.filter.freq, 0.6f);
    const double bass = 0.1 * 0.99 * cutoffCurve(0.6f) * kRate / 2.0;
    set(t.params.filter.low, 0.25f); // -0.5: neither
    const double neutral = gainAt(bass, 60);
    set(t.params.filter.low, 0.0f); // -1: high-pass at half the cutoff
    const double cut = gainAt(bass, 60);
    set(t.params.filter.low, 1.0f); // +1: boost scaled by 4
    const double boosted = gainAt(bass, 60);
    EXPECT_NEAR(neutral, 1.0, 0.02);
    EXPECT_LT(cut, 0.2);
    EXPECT_GT(boosted, 1.5);
}

TEST_F(ModuleFilterTest, FullResonanceAndDriveStayFiniteAndBounded)
{
    set(t.params.filter.reso, 1.0f);
    set(t.params.filter.drive, 1.0f);
    set(t.params.filter.low, 0.5f);
    setChoice(t.params.filter.type, 1);
    set(t.params.filter.lfoDepth, 1.0f);
    Filter filter;
    filter.prepare(kRate, 1024);
    filter.gateOn(VoicingType::NewNote);
    std::vector<float> in(1000);
    Lumora::DSP::XorAddGenerator g;
    const auto info = noteInfo(40);
    for (int b = 0; b < 50; ++b) {
        for (auto& v : in)
            v = 2.0f * g.next();
        set(t.params.filter.freq, float(b % 7) / 6.0f); // the cutoff jumps every block
        const float* y = filter.process(in.data(), 1000, info, t.params.filter, lfo, 2);
        ASSERT_TRUE(DspTest::allClean(y, 1000)) << b;
        ASSERT_LT(DspTest::peak(y, 1000), 8.0) << b;
    }
}

TEST_F(ModuleFilterTest, KillClearsTheSignalState)
{
    set(t.params.filter.freq, 0.3f);
    set(t.params.filter.reso, 1.0f);
    Filter filter;
    filter.prepare(kRate, 4800);
    filter.gateOn(VoicingType::NewNote);
    std::vector<float> in(256, 1.0f), zeros(256, 0.0f);
    const auto info = noteInfo(60);
    filter.process(in.data(), 256, info, t.params.filter, lfo, 2);
    filter.kill();
    EXPECT_FALSE(filter.envelope().isActive());
    const float* y = filter.process(zeros.data(), 256, info, t.params.filter, lfo, 2);
    EXPECT_EQ(DspTest::peak(y, 256), 0.0);
}

// A new note takes the settings at once, even settings that have not moved since a glide towards
// them began under the last note: it sounds as a note whose settings stood there all along.
TEST_F(ModuleFilterTest, NewNoteTakesSettingsAtOnceMidGlide)
{
    std::vector<float> in(512);
    Lumora::DSP::XorAddGenerator g;
    for (auto& v : in)
        v = g.next();
    const auto info = noteInfo(60);
    auto newNoteAfter = [&](float before) {
        set(t.params.filter.freq, before);
        Filter filter;
        filter.prepare(kRate, 4800);
        filter.gateOn(VoicingType::NewNote);
        filter.process(in.data(), 128, info, t.params.filter, lfo, 2);
        // The cutoff starts a glide of 10 ms (480 samples) towards 0.8, then a new note comes.
        set(t.params.filter.freq, 0.8f);
        filter.process(in.data(), 128, info, t.params.filter, lfo, 2);
        filter.gateOn(VoicingType::NewNote);
        const float* y = filter.process(in.data(), 512, info, t.params.filter, lfo, 2);
        return std::vector<float>(y, y + 512);
    };
    const std::vector<float> standing = newNoteAfter(0.8f);
    const std::vector<float> gliding = newNoteAfter(0.1f);
    EXPECT_EQ(0, std::memcmp(gliding.data(), standing.data(), standing.size() * sizeof(float)));
}

// The blocks of a span continue what its first block set up, so a span rendered in short blocks
// is bit for bit a span rendered in one block: through gliding settings, a drive that comes and
// goes, the low end moving from cut to boost and back, and a change of stages.
TEST_F(ModuleFilterTest, ShortBlocksOfASpanRenderWhatOneBlockOfTheSpanRenders)
{
    using Lumora::Corvane::Module::Span;
    constexpr unsigned kSpan = 128;
    constexpr unsigned kSpans = 72;
    struct Setting {
        unsigned span;
        Lumora::Parameter& parameter;
        float value;
    };
    const Setting settings[] = {
        {0, t.params.filter.freq, 0.5f},   {0, t.params.filter.reso, 0.6f},   {0, t.params.filter.envDepth, 0.8f},
        {0, t.params.filter.drive, 0.0f},  {8, t.params.filter.freq, 0.3f},   {16, t.params.filter.drive, 0.7f},
        {24, t.params.filter.drive, 0.0f}, {32, t.params.filter.low, 0.1f},   {40, t.params.filter.low, 0.8f},
        {48, t.params.filter.type, 0.0f},  {56, t.params.filter.low, 0.25f},  {56, t.params.filter.reso, 0.0f},
        {64, t.params.filter.type, 1.0f / 127.0f},  {64, t.params.filter.drive, 0.3f},
    };
    std::vector<float> in(kSpan * kSpans);
    Lumora::DSP::XorAddGenerator g;
    for (auto& v : in)
        v = g.next();
    const auto info = noteInfo(52);
    auto render = [&](unsigned block) {
        setChoice(t.params.filter.type, 1);
        set(t.params.filter.low, 0.25f);
        Filter filter;
        filter.prepare(kRate, kSpan);
        filter.gateOn(VoicingType::NewNote);
        std::vector<float> out;
        for (unsigned k = 0; k < kSpans; ++k) {
            for (const Setting& s : settings)
                if (s.span == k)
                    set(s.parameter, s.value);
            if (k == 60)
                filter.gateOff();
            for (unsigned at = 0; at < kSpan; at += block) {
                const unsigned offset = k * kSpan + at;
                const float* y = filter.process(in.data() + offset, block, info, t.params.filter, lfo,
                                                2, at == 0 ? Span::Opens : Span::Continues);
                out.insert(out.end(), y, y + block);
            }
        }
        return out;
    };
    const std::vector<float> whole = render(kSpan);
    ASSERT_GT(DspTest::rms(whole.data(), whole.size()), 0.01);
    // And the sound itself, as stored.
    const SoundReference::Store references(CORVANE_SOURCE_DIR "/tests/synthesis/voice/references");
    EXPECT_TRUE(references.matches("filter_span_in_one_block", {whole}));
    for (unsigned block : {16u, 32u, 64u}) {
        const std::vector<float> shorter = render(block);
        ASSERT_EQ(shorter.size(), whole.size());
        EXPECT_EQ(0, std::memcmp(shorter.data(), whole.data(), whole.size() * sizeof(float))) << "blocks of " << block;
    }
}

// A block that continues its span where the stages stand as usual runs them without asking each
// one again (in whole groups of eight samples, in one loop with the low boost and the DC blocker),
// and so does a block that opens its span once the span's designs are set:
// the sound of its stored reference, rendered where every block asked, over a seeded walk of block
// lengths (odd ones, multiples of eight, whole blocks up to 300 frames), settings that move at span
// starts and within spans, rates that move where spans start, through every kind of stage, low end
// and drive, and inputs that carry NaN and infinities.
TEST_F(ModuleFilterTest, ContinuingBlocksSoundAsBlocksThatAskEachStage)
{
    const SoundReference::Store references(CORVANE_SOURCE_DIR "/tests/synthesis/voice/references");
    using Lumora::Corvane::Module::Span;
    constexpr unsigned kSpan = 128;
    constexpr float kRates[] = {kRate, 44100.0f, 96000.0f, kRate};
    struct Move {
        Lumora::Parameter& parameter;
        float values[4];
    };
    const std::array<float, 4> driveTables[] = {{0.0f, 0.0f, 0.0f, 0.5f}, {0.5f, 0.8f, 0.5f, 0.0f}};
    for (const std::array<float, 4>& drives : driveTables) {
        SCOPED_TRACE(drives[0]);
        // Mostly the usual stages (two, low boost), now and then another kind; with a drive mostly off,
        // then mostly on.
        const Move moves[] = {
            {t.params.filter.type, {1.0f / 127.0f, 1.0f / 127.0f, 1.0f / 127.0f, 0.0f}},
            {t.params.filter.low, {0.6f, 1.0f, 0.25f, 0.1f}},
            {t.params.filter.drive, {drives[0], drives[1], drives[2], drives[3]}},
            {t.params.filter.freq, {0.2f, 0.5f, 0.8f, 1.0f}},
            {t.params.filter.reso, {0.0f, 0.3f, 0.7f, 1.0f}},
            {t.params.filter.envDepth, {0.1f, 0.5f, 0.8f, 1.0f}},
        };
        std::vector<float> in(48000);
        Lumora::DSP::XorAddGenerator g;
        for (auto& v : in)
            v = g.next();
        for (unsigned at : {5000u, 17001u, 30333u})
            in[at] = std::numeric_limits<float>::quiet_NaN();
        in[9999] = std::numeric_limits<float>::infinity();
        in[24002] = -std::numeric_limits<float>::infinity();
        const auto info = noteInfo(57);
        auto render = [&] {
            for (const Move& m : moves)
                set(m.parameter, m.values[0]);
            std::mt19937 walk(35);
            Filter filter;
            filter.prepare(kRate, 300);
            filter.gateOn(VoicingType::NewNote);
            std::vector<float> out;
            unsigned offset = 0;
            auto block = [&](unsigned n, Span span) {
                // Settings move in every other stretch of 6000 frames and stand in the rest, where the
                // glides end and blocks that open spans run the stages as they stand.
                if ((offset / 6000) % 2 == 0 && walk() % 5 == 0) {
                    const Move& m = moves[walk() % std::size(moves)];
                    set(m.parameter, m.values[walk() % 4]);
                }
                const float* y = filter.process(in.data() + offset, n, info, t.params.filter, lfo, 2, span);
                out.insert(out.end(), y, y + n);
                offset += n;
            };
            while (offset + 300 <= in.size()) {
                if (offset > in.size() * 2 / 3 && offset < in.size() * 2 / 3 + 300)
                    filter.gateOff();
                // Now and then the rate moves where a span starts, as a host's new rate does.
                if (walk() % 4 == 0)
                    filter.prepare(kRates[walk() % std::size(kRates)], 300);
                if (walk() % 8 == 0) {
                    block(kSpan + walk() % (301 - kSpan), Span::Whole);
                    continue;
                }
                // Every other span in whole groups of eight samples, which the usual stages run in one
                // loop with what follows them.
                const bool groups = walk() % 2 == 0;
                for (unsigned done = 0; done < kSpan;) {
                    const unsigned left = kSpan - done;
                    const unsigned n = groups && left >= 8 ? 8 * (1 + walk() % (left / 8)) : 1 + walk() % left;
                    block(n, done == 0 ? Span::Opens : Span::Continues);
                    done += n;
                }
            }
            return out;
        };
        const std::vector<float> steady = render();
        ASSERT_GT(steady.size(), 40000u);
        ASSERT_TRUE(DspTest::allClean(steady.data(), steady.size()));
        ASSERT_GT(DspTest::rms(steady.data(), steady.size()), 0.01);
        EXPECT_TRUE(references.matches(drives[0] == 0.0f ? "filter_steady_stages_walk_undriven"
                                                         : "filter_steady_stages_walk_driven",
                                       {steady}));
    }
}

// How continuing blocks run the usual stages is decided once and kept while the stages stand, span
// after span: after each move of a stage setting, glided and then standing for spans, blocks of 32
// frames sound as their stored reference, rendered by blocks that asked each stage.
TEST_F(ModuleFilterTest, ContinuingBlocksFollowEachMoveOfTheStagesOnceItsGlideEnds)
{
    std::vector<float> all;
    using Lumora::Corvane::Module::Span;
    struct Move {
        const char* what;
        Lumora::Parameter* parameter; // null: the saturator's type switches
        float from, to;
    };
    const Move moves[] = {
        {"low end to a cut", &t.params.filter.low, 0.6f, 0.1f},
        {"low end to neither", &t.params.filter.low, 0.6f, 0.25f},
        {"low end to another boost", &t.params.filter.low, 0.6f, 1.0f},
        {"one stage", &t.params.filter.type, 1.0f / 127.0f, 0.0f},
        {"drive on", &t.params.filter.drive, 0.0f, 0.5f},
        {"drive off", &t.params.filter.drive, 0.5f, 0.0f},
        {"another drive", &t.params.filter.drive, 0.5f, 0.8f},
        {"saturator", nullptr, 0.5f, 0.5f},
    };
    std::vector<float> in(128 * 24);
    Lumora::DSP::XorAddGenerator g;
    for (auto& v : in)
        v = g.next();
    const auto info = noteInfo(50);
    for (const Move& m : moves) {
        SCOPED_TRACE(m.what);
        auto render = [&] {
            setChoice(t.params.filter.type, 1);
            set(t.params.filter.low, 0.6f);
            set(t.params.filter.drive, m.parameter ? 0.0f : 0.5f);
            set(t.params.filter.envDepth, 0.5f);
            t.params.filter.saturatorType = 1;
            if (m.parameter)
                set(*m.parameter, m.from);
            Filter filter;
            filter.prepare(kRate, 32);
            filter.gateOn(VoicingType::NewNote);
            std::vector<float> out;
            for (unsigned at = 0; at < in.size(); at += 32) {
                if (at == 128 * 8) {
                    if (m.parameter)
                        set(*m.parameter, m.to);
                    else
                        t.params.filter.saturatorType = 0;
                }
                const float* y = filter.process(in.data() + at, 32, info, t.params.filter, lfo, 2, at % 128 == 0 ? Span::Opens : Span::Continues);
                out.insert(out.end(), y, y + 32);
            }
            return out;
        };
        const std::vector<float> steady = render();
        ASSERT_GT(DspTest::rms(steady.data(), steady.size()), 0.01);
        all.insert(all.end(), steady.begin(), steady.end());
    }
    const SoundReference::Store references(CORVANE_SOURCE_DIR "/tests/synthesis/voice/references");
    EXPECT_TRUE(references.matches("filter_steady_stages_moves", {all}));
}

// A span keeps the times and settings it read while no parameter value moved: the same samples as
// a render whose every block finds a value stored (elsewhere), over a seeded walk of spans of short
// blocks and whole blocks (1..300 frames), stores of the filter's settings, notes that start, glide on
// or take the voice over at other velocities, and the drive stage's saturator switched.
TEST_F(ModuleFilterTest, KeptSettingsRenderWhatSettingsReadEveryBlockRender)
{
    using Lumora::Corvane::Module::Span;
    auto& f = t.params.filter;
    Lumora::Parameter* const walked[] = {&f.freq, &f.velo,  &f.key,   &f.envDepth,   &f.lfoDepth,   &f.reso,
                                         &f.drive, &f.low,  &f.type,  &f.env.attack, &f.env.decay,
                                         &f.env.sustain,    &f.env.release};
    Table elsewhere;
    std::vector<float> in(120000);
    Lumora::DSP::XorAddGenerator g;
    for (auto& v : in)
        v = g.next();
    auto render = [&](bool touch) {
        std::mt19937 walk(11);
        std::uniform_real_distribution<float> unit(0.0f, 1.0f);
        for (Lumora::Parameter* p : walked)
            set(*p, 0.5f);
        f.saturatorType = 1;
        Filter filter;
        filter.prepare(kRate, 300);
        filter.gateOn(VoicingType::NewNote);
        auto info = noteInfo(60, 100);
        std::vector<float> out;
        unsigned offset = 0;
        auto block = [&](unsigned n, Span span) {
            if (touch)
                set(elsewhere.params.amp.level, offset % 2 == 0 ? 0.25f : 0.75f);
            const float* y =
                filter.process(in.data() + offset, n, info, f, lfo, 2, span);
            out.insert(out.end(), y, y + n);
            offset += n;
        };
        while (offset + 300 <= in.size()) {
            if (walk() % 3 == 0)
                set(*walked[walk() % std::size(walked)], unit(walk));
            if (walk() % 8 == 0) {
                // Often the same note, or the same velocity, again (while a setting may glide).
                const int note = walk() % 2 == 0 ? info.note : 40 + static_cast<int>(walk() % 40);
                const int velocity = walk() % 2 == 0 ? info.velocity : 1 + static_cast<int>(walk() % 127);
                info = noteInfo(note, velocity);
                filter.gateOn(static_cast<VoicingType>(walk() % 3));
            }
            if (walk() % 16 == 0)
                f.saturatorType ^= 1u;
            walkOneSpan(walk, block);
        }
        return out;
    };
    const std::vector<float> kept = render(false);
    const std::vector<float> read = render(true);
    ASSERT_TRUE(DspTest::allClean(read.data(), read.size()));
    ASSERT_GT(DspTest::rms(read.data(), read.size()), 0.01);
    ASSERT_EQ(kept.size(), read.size());
    EXPECT_EQ(0, std::memcmp(kept.data(), read.data(), read.size() * sizeof(float)));
}

} // namespace

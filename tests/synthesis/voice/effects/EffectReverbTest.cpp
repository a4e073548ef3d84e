// The reverb module: both engines' settings, dry pass-through, tail length following the reverb
// time, stereo spread, switching type, stability at the extremes and repeatability.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "synthesis/dsp/reverb/ReverbImplementation.h"
#include "synthesis/voice/effects/CompactReverb.h"
#include "synthesis/voice/effects/Reverb.h"
#include "synthesis/voice/effects/StereoReverb.h"
#include "EffectFixture.h"

namespace {

using namespace EffectTest;
using Lumora::Corvane::Module::Reverb;
using Lumora::Corvane::Module::StereoReverb;

constexpr unsigned kBlock = 256;

class EffectReverb : public ::testing::Test {
protected:
    EffectReverb() { reverb.prepare(kRate, kBlock); }

    Parameters::Reverb& p() { return table.params.reverb; }

    // Runs in through the module in blocks; the input is padded with silence to `frames`.
    Stereo render(const std::vector<float>& inL, const std::vector<float>& inR, unsigned frames)
    {
        return renderInBlocks(inL, inR, frames, kBlock, clock, [&](float* l, float* r, unsigned n) {
            reverb.process(l, r, l, r, n, p());
        });
    }

    Table table;
    TestClock clock;
    Reverb reverb;
};

TEST_F(EffectReverb, SendZeroOrSwitchedOffPassesTheDrySignal)
{
    const auto inL = noise(4096, 0.5f, 1);
    const auto inR = noise(4096, 0.5f, 2);
    for (int type : {0, 1}) {
        setChoice(p().type, type);
        set(p().send, 0.0f);
        Stereo out = render(inL, inR, 4096);
        EXPECT_EQ(out.left, inL) << "type " << type;
        EXPECT_EQ(out.right, inR) << "type " << type;

        set(p().send, 1.0f);
        p().enabled = false;
        out = render(inL, inR, 4096);
        EXPECT_EQ(out.left, inL) << "type " << type;
        EXPECT_EQ(out.right, inR) << "type " << type;
        p().enabled = true;
    }
}

TEST_F(EffectReverb, CompactEngineDerivesCombFeedbackAndDamping)
{
    struct Case {
        float time, hiDamp, fb0, c, a;
    };
    const Case cases[] = {
        {1.0f, 0.0f, 0.98f, 1.0f, 0.0f},
        {0.5f, 0.5f, 0.898333f, 0.858571f, 0.262856f},
        {0.0f, 1.0f, 0.0f, 0.01f, 0.9999f},
    };
    setChoice(p().type, 0);
    for (const Case& c : cases) {
        set(p().time, c.time);
        set(p().hiDamp, c.hiDamp);
        render({}, {}, kBlock);
        const auto& compact = reverb.compact();
        const float scale[] = {1.0f, 0.9f, 0.8f, 0.7f, 0.6f};
        for (unsigned i = 0; i < 5; ++i) {
            EXPECT_NEAR(compact.combFeedback(i), c.fb0 * scale[i], 1e-5f) << "time " << c.time << " comb " << i;
            EXPECT_NEAR(compact.dampingC(), c.c, 1e-5f);
            EXPECT_NEAR(compact.dampingA(), c.a, 1e-4f);
        }
    }
}

TEST(EffectReverbSettings, StereoEngineMapsRoomDecayAndCutoffs)
{
    Table table;
    auto& p = table.params.reverb;
    set(p.time, 0.5f);
    set(p.hpf, 0.5f);
    set(p.hiDamp, 0.5f);
    set(p.predelay, 1.0f);
    Lumora::DSPv2::Reverb::Parameters r;
    StereoReverb::configure(r, 44100.0f, p);
    EXPECT_FLOAT_EQ(r.roomSize, 55.0f);
    EXPECT_FLOAT_EQ(r.decayTime, 5.1f);
    EXPECT_FLOAT_EQ(r.preDelay, 0.2f);
    EXPECT_FLOAT_EQ(r.lateBrightness, 0.5f);
    EXPECT_NEAR(r.preHighPass * 22050.0f, 1046.5f, 0.1f);
    EXPECT_NEAR(r.preLowPass * 22050.0f, 5919.9f, 0.1f);
    EXPECT_FLOAT_EQ(r.earlyLevel, 0.5f);
    EXPECT_FLOAT_EQ(r.lateLevel, 0.5f);
    EXPECT_FLOAT_EQ(r.dryLevel, 0.0f);
    EXPECT_FLOAT_EQ(r.stereoWidth, 1.0f);

    // Open ends: no high-pass at all at 0 reaches 32.7 Hz; the low-pass opens fully.
    set(p.hpf, 0.0f);
    set(p.hiDamp, 0.0f);
    StereoReverb::configure(r, 44100.0f, p);
    EXPECT_NEAR(r.preHighPass * 22050.0f, 32.7f, 0.01f);
    EXPECT_FLOAT_EQ(r.preLowPass, 1.0f);
}

// Over silence, before anything was heard, the stereo engine only moves its settings, and leaves
// off once they stand still; a setting moved after a still stretch moves them again. Block after
// block, its room and its tail's glides stand where those of an engine running over the same
// silence stand, over settings moved now and then and blocks of changing length.
TEST(EffectReverbIdle, StereoEngineMovesItsSettingsOverSilenceAsARunningOne)
{
    Table idleTable;
    Table runTable;
    Reverb idling;
    Reverb running;
    for (Reverb* reverb : {&idling, &running})
        reverb->prepare(kRate, 256);
    for (Table* t : {&idleTable, &runTable}) {
        set(t->params.reverb.send, 0.7f);
        setChoice(t->params.reverb.type, 1);
    }
    const auto knobs = [](Table& t) {
        auto& p = t.params.reverb;
        return std::array<Parameter*, 4>{&p.time, &p.hiDamp, &p.predelay, &p.hpf};
    };
    std::uint32_t seed = 7;
    const unsigned lengths[] = {32, 64, 17, 256, 1};
    std::vector<float> l(256);
    std::vector<float> r(256);
    for (unsigned b = 0; b < 800; ++b) {
        SCOPED_TRACE(b);
        // Still stretches of 40 blocks, long enough for every glide to come to rest.
        if (b % 40 == 39) {
            seed = seed * 1664525u + 1013904223u;
            const float value = static_cast<float>((seed >> 8) % 1000) / 999.0f;
            set(*knobs(idleTable)[(seed >> 20) % 4], value);
            set(*knobs(runTable)[(seed >> 20) % 4], value);
        }
        const unsigned n = lengths[(b / 120) % std::size(lengths)];
        std::fill(l.begin(), l.end(), 0.0f);
        std::fill(r.begin(), r.end(), 0.0f);
        idling.idle(l.data(), r.data(), l.data(), r.data(), n, idleTable.params.reverb);
        running.process(l.data(), r.data(), l.data(), r.data(), n, runTable.params.reverb);
        const auto& idle = idling.stereo().reverb().implementation();
        const auto& run = running.stereo().reverb().implementation();
        ASSERT_EQ(idle.roomSamples(), run.roomSamples());
        ASSERT_EQ(idle.decayFactor(), run.decayFactor());
        for (unsigned i = 0; i < 4; ++i) {
            ASSERT_EQ(idle.late().line(i).time.current, run.late().line(i).time.current) << "line " << i;
            ASSERT_EQ(idle.late().gain(i).current, run.late().gain(i).current) << "line " << i;
        }
    }
}

// The wet tail alone: the module adds the dry impulse at sample 0, which the measurement skips.
std::vector<float> tailOf(const std::vector<float>& x)
{
    std::vector<float> t(x);
    t[0] = 0.0f;
    return t;
}

// The compact engine's decay is that of its slowest comb: a comb of length L seconds with
// feedback f falls by 60 dB in L ln(0.001) / ln(f) seconds.
double compactRt60(float time)
{
    const double seconds[] = {0.013, 0.023, 0.031, 0.053, 0.073};
    const double scale[] = {1.0, 0.9, 0.8, 0.7, 0.6};
    const double fb = time * 11.0 / (time * 10.0 + 1.0) * 0.98;
    double longest = 0.0;
    for (int i = 0; i < 5; ++i)
        longest = std::max(longest, seconds[i] * std::log(0.001) / std::log(fb * scale[i]));
    return longest;
}

TEST_F(EffectReverb, TailLengthFollowsTheReverbTimeInBothEngines)
{
    set(p().send, 1.0f);
    set(p().hiDamp, 0.0f);
    set(p().predelay, 0.0f);
    struct Case {
        int type;
        float time;
        double expected; // seconds to fall by 60 dB
    };
    // Type 1 decays by 60 dB in 0.1 + 10 t seconds.
    const Case cases[] = {{1, 0.1f, 1.1}, {1, 0.2f, 2.1}, {0, 0.1f, compactRt60(0.1f)},
                          {0, 0.6f, compactRt60(0.6f)}};
    double previous = 0.0;
    for (const Case& c : cases) {
        reverb.reset();
        setChoice(p().type, c.type);
        set(p().time, c.time);
        const Stereo out = render(impulse(1), impulse(1), unsigned(kRate * 2.5f));
        ASSERT_TRUE(clean(out));
        const double measured = rt60(tailOf(out.left));
        EXPECT_NEAR(measured, c.expected, c.expected * 0.3) << "type " << c.type << " time " << c.time;
        if (c.time > 0.1f) {
            EXPECT_GT(measured, previous * 1.5) << "type " << c.type;
        }
        previous = measured;
    }
}

TEST_F(EffectReverb, StereoEngineSpreadsAOneSidedImpulseIntoDecorrelatedChannels)
{
    set(p().send, 1.0f);
    set(p().time, 0.2f);
    setChoice(p().type, 1);
    const Stereo out = render(impulse(1), {}, unsigned(kRate));
    const auto left = tailOf(out.left);
    EXPECT_GT(DspTest::rms(out.right), 1e-3);
    EXPECT_GT(DspTest::rms(left), 1e-3);
    const double rho = correlation(left.data(), out.right.data(), left.size());
    EXPECT_LT(std::fabs(rho), 0.3) << rho;
}

TEST_F(EffectReverb, CompactEngineAddsOneMonoTailToBothChannels)
{
    // The compact engine is a mono network by design: its tail is the same on both sides.
    set(p().send, 1.0f);
    set(p().time, 0.3f);
    setChoice(p().type, 0);
    const Stereo out = render(impulse(1), {}, 24000);
    EXPECT_GT(DspTest::rms(out.right), 1e-3);
    for (unsigned i = 1; i < out.left.size(); ++i)
        ASSERT_EQ(out.left[i], out.right[i]) << i;
}

// A change of type fades the old engine's tail out over the glide time (10 ms) rather than cutting
// it, and clears it then: taken again, that engine replays nothing.
TEST_F(EffectReverb, ChangingTypeFadesTheTailOutAndNeverReplaysIt)
{
    set(p().send, 1.0f);
    set(p().time, 0.8f);
    setChoice(p().type, 1);
    Stereo out = render(noise(4800, 0.5f), noise(4800, 0.5f, 7), 9600);
    ASSERT_GT(DspTest::rms(out.left.data() + 4800, 4800), 1e-3);
    const float tail = out.left.back();

    // Type 0 with nothing sent: the old tail fades out, then silence.
    const unsigned fade = 480;
    set(p().send, 0.0f);
    setChoice(p().type, 0);
    out = render({}, {}, 4800);
    EXPECT_NEAR(out.left[0], tail, 0.05 * DspTest::peak(out.left.data(), 64) + 1e-6);
    EXPECT_GT(DspTest::peak(out.left.data(), fade / 2), 1e-3);
    EXPECT_LT(DspTest::maxCurvature(out.left, 2, fade), 4.0 * DspTest::maxCurvature(out.left, 2, 64));
    EXPECT_EQ(DspTest::peak(out.left.data() + fade, 4800 - fade), 0.0);
    EXPECT_EQ(DspTest::peak(out.right.data() + fade, 4800 - fade), 0.0);
    // Back to type 1: its tail was cleared once it had faded out.
    setChoice(p().type, 1);
    out = render({}, {}, 4800);
    EXPECT_EQ(DspTest::peak(out.left), 0.0);
    EXPECT_EQ(DspTest::peak(out.right), 0.0);
    EXPECT_EQ(reverb.lastType(), 1);
}

// Every move of the type is taken, also one made at the block right after a fade back has ended:
// with blocks of 256 frames and a fade of 480, the way back from one block's fade ends with the
// next block.
TEST_F(EffectReverb, EveryMoveOfTheTypeIsTaken)
{
    set(p().send, 1.0f);
    setChoice(p().type, 0);
    render(noise(kBlock, 0.5f), noise(kBlock, 0.5f, 7), kBlock);
    for (int type : {1, 0, 1, 0, 0, 1}) {
        setChoice(p().type, type);
        render({}, {}, kBlock);
        EXPECT_EQ(reverb.lastType(), type);
    }
}

TEST_F(EffectReverb, LongestUndampedTailStaysBoundedAndClean)
{
    set(p().send, 1.0f);
    set(p().time, 1.0f);
    set(p().hiDamp, 0.0f);
    for (int type : {0, 1}) {
        reverb.reset();
        setChoice(p().type, type);
        const unsigned n = unsigned(kRate * 3);
        const Stereo out = render(noise(n / 2, 1.0f, 3), noise(n / 2, 1.0f, 4), n);
        ASSERT_TRUE(clean(out)) << "type " << type;
        EXPECT_LT(DspTest::peak(out.left), 50.0) << "type " << type;
        EXPECT_LT(DspTest::peak(out.right), 50.0) << "type " << type;
        // Still ringing after the input stopped, and not growing.
        const double before = DspTest::rms(out.left.data() + n / 2 - 9600, 9600);
        const double after = DspTest::rms(out.left.data() + n - 9600, 9600);
        EXPECT_GT(after, 1e-3) << "type " << type;
        EXPECT_LT(after, before) << "type " << type;
    }
}

TEST_F(EffectReverb, SendChangesGlideWithoutClicks)
{
    // A low sine makes any step in gain stand out against its small second difference.
    set(p().time, 0.3f);
    set(p().hiDamp, 0.5f);
    for (int type : {0, 1}) {
        reverb.reset();
        setChoice(p().type, type);
        const unsigned n = 48 * kBlock;
        const auto in = sine(n, 0.5f, 100.0f);
        Stereo out{std::vector<float>(in), std::vector<float>(in)};
        for (unsigned b = 0; b < n / kBlock; ++b) {
            set(p().send, (b / 8) % 2 == 0 ? 1.0f : 0.2f);
            float* l = out.left.data() + b * kBlock;
            float* r = out.right.data() + b * kBlock;
            reverb.process(l, r, l, r, kBlock, p());
        }
        // Changes happen every 8 blocks; a step of even 0.05 would read as 0.05 here.
        EXPECT_LT(maxCurvature(out.left, 8, n), 0.01) << "type " << type;
        EXPECT_LT(maxCurvature(out.right, 8, n), 0.01) << "type " << type;
    }
}

TEST(EffectReverbRepeat, IdenticalInputGivesIdenticalOutputAndResetClearsTheTail)
{
    for (int type : {0, 1}) {
        Table table;
        set(table.params.reverb.send, 0.7f);
        setChoice(table.params.reverb.type, type);
        Reverb a, b;
        a.prepare(kRate, 512);
        b.prepare(kRate, 512);
        const auto inL = noise(512, 0.5f, 5);
        const auto inR = noise(512, 0.5f, 6);
        auto run = [&](Reverb& r) {
            Stereo s{std::vector<float>(8192), std::vector<float>(8192)};
            for (unsigned at = 0; at < 8192; at += 512)
                r.process(s.left.data() + at, s.right.data() + at, inL.data(), inR.data(), 512, table.params.reverb);
            return s;
        };
        const Stereo first = run(a);
        const Stereo second = run(b);
        EXPECT_EQ(first.left, second.left);
        EXPECT_EQ(first.right, second.right);
        // A reset clears every tail: silence in gives silence out.
        a.reset();
        Stereo silent{std::vector<float>(4096), std::vector<float>(4096)};
        const std::vector<float> zeros(4096, 0.0f);
        a.process(silent.left.data(), silent.right.data(), zeros.data(), zeros.data(), 4096, table.params.reverb);
        EXPECT_EQ(DspTest::peak(silent.left), 0.0) << "type " << type;
        EXPECT_EQ(DspTest::peak(silent.right), 0.0) << "type " << type;
    }
}

} // namespace

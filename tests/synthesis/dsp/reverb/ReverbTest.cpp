#include "synthesis/dsp/delay/DelayMath.h"
#include "synthesis/dsp/delay/support/SignalChecks.h"
#include "synthesis/dsp/delay/v2/DelayImplementation.h"
#include "synthesis/dsp/delay/v2/MultiTapDelayImplementation.h"
#include "synthesis/dsp/reverb/Reverb.h"
#include "synthesis/dsp/reverb/ReverbImplementation.h"
#include "synthesis/dsp/reverb/ReverbLate.h"
#include "synthesis/dsp/reverb/ReverbPreFilter.h"
#include "synthesis/dsp/filter/OnePoleHighPass.h"
#include "synthesis/dsp/filter/OnePoleLowPass.h"

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <tuple>
#include <vector>

using Lumora::DSPv2::Reverb;

namespace {

struct Stereo {
    std::vector<float> l, r;
    explicit Stereo(std::size_t n) : l(n, 0.0f), r(n, 0.0f) {}
};

// Renders the input through the reverb in blocks of 256, in place.
Stereo render(Reverb& reverb, Stereo io, float rate)
{
    constexpr unsigned block = 256;
    for (std::size_t o = 0; o < io.l.size(); o += block) {
        const auto n = static_cast<unsigned>(std::min<std::size_t>(block, io.l.size() - o));
        reverb.process(io.l.data() + o, io.r.data() + o, io.l.data() + o, io.r.data() + o, n, rate);
    }
    return io;
}

// Lets the glides settle on the block's targets, then clears the signal state.
void settle(Reverb& reverb, float rate)
{
    render(reverb, Stereo(256), rate);
    reverb.reset();
}

std::size_t firstNonZero(const std::vector<float>& x)
{
    for (std::size_t i = 0; i < x.size(); ++i)
        if (x[i] != 0.0f)
            return i;
    return x.size();
}

// Reverberation time from the Schroeder backward-integrated energy decay curve: the time the curve
// takes from -5 dB to -35 dB, doubled.
double rt60(const Stereo& s, float rate)
{
    std::vector<double> edc(s.l.size() + 1, 0.0);
    for (std::size_t i = s.l.size(); i-- > 0;)
        edc[i] = edc[i + 1] + static_cast<double>(s.l[i]) * s.l[i] + static_cast<double>(s.r[i]) * s.r[i];
    auto crossing = [&](double db) {
        const double level = edc[0] * std::pow(10.0, db / 10.0);
        for (std::size_t i = 0; i < edc.size(); ++i)
            if (edc[i] <= level)
                return static_cast<double>(i);
        return static_cast<double>(edc.size());
    };
    return 2.0 * (crossing(-35.0) - crossing(-5.0)) / rate;
}

bool sameBits(float a, float b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

bool sameBits(const std::vector<float>& a, const std::vector<float>& b)
{
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0;
}

template <class Glide>
bool sameGlide(const Glide& a, const Glide& b)
{
    return sameBits(a.target, b.target) && sameBits(a.current, b.current) && sameBits(a.step, b.step);
}

// Every glide and delay time the reverb keeps, compared bit for bit.
void expectSameSettings(const Reverb& a, const Reverb& b)
{
    const auto& x = a.implementation();
    const auto& y = b.implementation();
    EXPECT_TRUE(sameBits(x.roomSamples(), y.roomSamples()) && sameBits(x.decayFactor(), y.decayFactor()));
    EXPECT_EQ(a.glidesHeld(), b.glidesHeld());
    EXPECT_TRUE(sameBits(x.preDelay().implementation().currentFraction(),
                         y.preDelay().implementation().currentFraction()));
    EXPECT_TRUE(sameBits(x.early().allPass().implementation().currentFraction(),
                         y.early().allPass().implementation().currentFraction()));
    for (unsigned t = 0; t < 4; ++t) {
        const auto& tx = x.early().tapDelay().implementation().taps()[t];
        const auto& ty = y.early().tapDelay().implementation().taps()[t];
        EXPECT_TRUE(sameGlide(tx.time, ty.time) && sameGlide(tx.feedback, ty.feedback) &&
                    sameGlide(tx.level, ty.level)) << "tap " << t;
    }
    for (unsigned i = 0; i < 4; ++i) {
        EXPECT_TRUE(sameGlide(x.late().line(i).time, y.late().line(i).time)) << "line " << i;
        EXPECT_TRUE(sameGlide(x.late().gain(i), y.late().gain(i))) << "line " << i;
    }
    EXPECT_EQ(x.diffuser().lengths(), y.diffuser().lengths());
}

} // namespace

TEST(Reverb, StageLengthsAtAKnownSampleRate)
{
    Reverb reverb(Reverb::PreHighPass | Reverb::PreLowPass | Reverb::PreDelay);
    settle(reverb, 44100.0f);
    const auto& impl = reverb.implementation();
    EXPECT_NEAR(impl.roomSamples(), 12970.59f, 0.01f);
    EXPECT_FLOAT_EQ(impl.early().allPass().implementation().delaySamples(), 1436.0f);
    const unsigned taps[4] = {5317, 3891, 2010, 12970};
    for (unsigned i = 0; i < 4; ++i)
        EXPECT_FLOAT_EQ(impl.early().tapDelay().implementation().taps()[i].time.target * 65536.0f,
                        static_cast<float>(taps[i])) << i;
    const unsigned lines[4] = {12970, 10590, 9171, 8203};
    const float gains[4] = {-0.131f, -0.190f, -0.238f, -0.277f};
    for (unsigned i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(impl.late().line(i).time.target * 65536.0f, static_cast<float>(lines[i])) << i;
        EXPECT_NEAR(impl.late().gain(i).target, gains[i], 0.001f) << i;
    }
    const std::array<unsigned, 6> diffuser{1029, 3522, 2234, 612, 3484, 2688};
    EXPECT_EQ(impl.diffuser().lengths(), diffuser);
}

TEST(Reverb, FirstEarlyReflectionArrivesAtTheShortestTap)
{
    // Without a pre-delay the all-passes pass their direct part at once, so the shortest tap,
    // 0.155 of the room (2010 samples at 44.1 kHz and 100 m), is the first sound.
    Reverb reverb(0);
    reverb.param.earlyLevel = 1.0f;
    settle(reverb, 44100.0f);
    Stereo in(4096);
    in.l[0] = 1.0f; // left only: the mono feed takes it to both sides
    const auto out = render(reverb, in, 44100.0f);
    EXPECT_EQ(firstNonZero(out.l), 2010u);
    EXPECT_EQ(firstNonZero(out.r), 2010u);
}

TEST(Reverb, DefaultParametersAreSilentWithoutDryMix)
{
    Stereo in(40000);
    SignalChecks::Noise noise;
    for (std::size_t i = 0; i < 2048; ++i)
        in.l[i] = in.r[i] = noise.next();
    Reverb wet(0);
    auto out = render(wet, in, 48000.0f);
    EXPECT_EQ(SignalChecks::peak(out.l.data(), out.l.size()), 0.0f);
    EXPECT_EQ(SignalChecks::peak(out.r.data(), out.r.size()), 0.0f);

    // dryLevel 0.5 through the diffuser, whose all-passes keep the energy they spread in time.
    Reverb dry(Reverb::DryMix);
    out = render(dry, in, 48000.0f);
    const double ratio = SignalChecks::energy(out.l.data(), 40000) / SignalChecks::energy(in.l.data(), 40000);
    EXPECT_NEAR(ratio, 0.25, 0.01);
}

TEST(Reverb, TinyRoomMakesOneSampleDiffusers)
{
    Reverb reverb(0);
    reverb.param.roomSize = 5.0f; // d * 0.000527 < 1
    settle(reverb, 48000.0f);
    for (unsigned n : reverb.implementation().diffuser().lengths())
        EXPECT_EQ(n, 0u);
}

TEST(Reverb, DecayTimeMatchesTheMeasuredRt60)
{
    constexpr float rate = 48000.0f;
    for (float decay : {0.8f, 2.5f}) {
        Reverb reverb(0);
        reverb.param.roomSize = 40.0f;
        reverb.param.decayTime = decay;
        reverb.param.lateBrightness = 1.0f; // undamped, so all frequencies decay alike
        reverb.param.lateLevel = 1.0f;
        settle(reverb, rate);
        Stereo in(static_cast<std::size_t>(rate * decay * 1.6f));
        in.l[0] = in.r[0] = 1.0f;
        const auto out = render(reverb, in, rate);
        EXPECT_NEAR(rt60(out, rate), decay, decay * 0.1) << decay;
    }
}

TEST(Reverb, OutputsAreDecorrelated)
{
    constexpr float rate = 48000.0f;
    Reverb reverb(0);
    reverb.param.earlyLevel = 0.5f;
    reverb.param.lateLevel = 0.5f;
    Stereo in(48000);
    SignalChecks::Noise noise;
    for (std::size_t i = 0; i < 4800; ++i)
        in.l[i] = in.r[i] = noise.next(); // the same signal on both sides
    const auto out = render(reverb, in, rate);
    double lr = 0.0, ll = 0.0, rr = 0.0;
    for (std::size_t i = 0; i < out.l.size(); ++i) {
        lr += static_cast<double>(out.l[i]) * out.r[i];
        ll += static_cast<double>(out.l[i]) * out.l[i];
        rr += static_cast<double>(out.r[i]) * out.r[i];
    }
    EXPECT_GT(ll, 0.0);
    EXPECT_NEAR(ll / rr, 1.0, 0.25); // balanced
    EXPECT_LT(std::fabs(lr / std::sqrt(ll * rr)), 0.3);
}

TEST(Reverb, SameInputGivesTheSameOutputAfterReset)
{
    Reverb reverb(Reverb::PreHighPass | Reverb::PreLowPass | Reverb::PreDelay | Reverb::DryMix);
    reverb.param.earlyLevel = 0.5f;
    reverb.param.lateLevel = 0.5f;
    reverb.param.preDelay = 0.01f;
    Stereo in(8192);
    SignalChecks::Noise noise;
    for (std::size_t i = 0; i < in.l.size(); ++i) {
        in.l[i] = noise.next();
        in.r[i] = noise.next();
    }
    settle(reverb, 48000.0f);
    const auto first = render(reverb, in, 48000.0f);
    reverb.reset();
    const auto second = render(reverb, in, 48000.0f);
    EXPECT_EQ(first.l, second.l);
    EXPECT_EQ(first.r, second.r);
}

struct FitCase {
    float rate;
    float room; // the largest, in metres
    float preDelay; // the longest, in seconds
    float width;
    unsigned block;
};

// The usual rates and the reverb effect's own fit (100 m, 0.2 s), then a seeded table over the
// space: rates from 8 to 192 kHz (so that each line's longest read lands anywhere between two
// lengths of its part), rooms and pre-delays up to the effect's, widths, and block lengths from
// one sample up.
std::vector<FitCase> fitCases()
{
    std::vector<FitCase> cases{{48000.0f, 100.0f, 0.2f, 1.0f, 256}, {44100.0f, 100.0f, 0.2f, 1.0f, 37},
                               {96000.0f, 100.0f, 0.2f, 1.0f, 128}, {48000.0f, 30.0f, 0.05f, 1.5f, 64},
                               {192000.0f, 100.0f, 0.2f, 1.0f, 512}, {22050.0f, 100.0f, 0.2f, 0.0f, 1}};
    std::uint32_t seed = 35;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<float>(seed >> 8) / 16777216.0f;
    };
    for (int i = 0; i < 12; ++i) {
        const float rate = std::round(8000.0f + 184000.0f * next());
        const float room = 1.0f + 99.0f * next();
        const float preDelay = 0.2f * next();
        const float width = 2.0f * next();
        const auto block = 1u + static_cast<unsigned>(600.0f * next() * next());
        cases.push_back({rate, room, preDelay, width, block});
    }
    return cases;
}

// A reverb fitted to its largest room and pre-delay renders what one with whole lines renders, bit
// for bit, for settings up to those (the room and pre-delay moved mid-way, so that times glide, the
// room up to the largest), over more samples than most fitted lines hold, over the cases above; each
// line then keeps to a part of its memory. Both are made ready as the reverb effect does: a silent
// block of the longest length at settings within the fit, then a reset.
TEST(Reverb, FittedLinesRenderWhatWholeLinesRender)
{
    for (const FitCase c : fitCases()) {
        SCOPED_TRACE(testing::Message() << c.rate << " Hz, room " << c.room << ", pre-delay " << c.preDelay
                                        << ", width " << c.width << ", blocks of " << c.block);
        Reverb whole(0x1337);
        Reverb fitted(0x1337);
        for (Reverb* r : {&whole, &fitted}) {
            r->param.stereoWidth = c.width;
            r->param.earlyLevel = 0.5f;
            r->param.lateLevel = 0.5f;
            r->param.dryLevel = 0.25f;
            // Within the fit from the first block on, as the effect's settings always are.
            r->param.roomSize = c.room;
        }
        fitted.fitLines(c.room, c.preDelay, c.rate);
        for (Reverb* r : {&whole, &fitted}) {
            std::vector<float> silence(1024, 0.0f);
            r->process(silence.data(), silence.data(), silence.data(), silence.data(), 1024, c.rate);
            r->reset();
        }
        constexpr std::size_t kTotal = 50000;
        SignalChecks::Noise noise;
        Stereo in(kTotal);
        for (std::size_t i = 0; i < kTotal; ++i) {
            in.l[i] = noise.next();
            in.r[i] = noise.next();
        }
        Stereo a(c.block), b(c.block);
        for (std::size_t done = 0; done < kTotal; done += c.block) {
            const auto n = static_cast<unsigned>(std::min<std::size_t>(c.block, kTotal - done));
            for (Reverb* r : {&whole, &fitted}) {
                r->param.roomSize = done < kTotal / 3 ? c.room * 0.3f : c.room;
                r->param.preDelay = done < kTotal * 2 / 3 ? 0.0f : c.preDelay;
            }
            whole.process(a.l.data(), a.r.data(), in.l.data() + done, in.r.data() + done, n, c.rate);
            fitted.process(b.l.data(), b.r.data(), in.l.data() + done, in.r.data() + done, n, c.rate);
            ASSERT_EQ(std::memcmp(a.l.data(), b.l.data(), n * sizeof(float)), 0) << "at frame " << done;
            ASSERT_EQ(std::memcmp(a.r.data(), b.r.data(), n * sizeof(float)), 0) << "at frame " << done;
        }
        const auto& parts = fitted.implementation();
        if (c.rate <= 96000.0f) {
            EXPECT_LT(parts.late().line(0).buffer.used(), Lumora::DSPv2::ReverbLate::kLineSize);
            EXPECT_LT(parts.early().tapDelay().implementation().used(),
                      parts.early().tapDelay().implementation().size());
        }
    }
}

// A block of the parameters, rate and length of the last one, after which every stage held its
// settings, runs each stage at what it holds. A reverb whose parameter block is touched every block,
// in a value its stages do not use (so that every block takes the general path), is compared with
// one left alone, over a seeded walk: runs of 1 to 40 blocks of one length from 1 to 300 frames,
// parameters moved now and then within a run (room, decay, brightness, levels, pre-delay, filters),
// the sample rate changed once, NaN, infinity and overflowing input, and resets. Both abilities sets with
// an unused value; every block must give the same samples and leave the same settings.
TEST(Reverb, HeldBlocksRenderWhatTheGeneralPathRenders)
{
    struct Kind {
        unsigned abilities;
        float Reverb::Parameters::*unused;
    };
    const Kind kinds[] = {{Reverb::PreHighPass | Reverb::PreLowPass | Reverb::PreDelay, &Reverb::Parameters::earlyHighPass},
                          {0x333, &Reverb::Parameters::dryLevel}};
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(testing::Message() << "abilities " << kind.abilities);
        Reverb held(kind.abilities);
        Reverb general(kind.abilities);
        std::mt19937 random(35);
        std::uniform_real_distribution<float> unit(0.0f, 1.0f);
        auto move = [&](Reverb::Parameters& p, unsigned what, float v) {
            switch (what) {
            case 0: p.roomSize = 10.0f + 90.0f * v; break;
            case 1: p.decayTime = 0.1f + 10.0f * v; break;
            case 2: p.lateBrightness = v; break;
            case 3: p.earlyLevel = v; break;
            case 4: p.lateLevel = 0.5f * v; break;
            case 5: p.preDelay = 0.2f * v; break;
            case 6: p.preHighPass = 0.1f * v; break;
            default: p.lateLowPass = v; break;
            }
        };
        for (Reverb* r : {&held, &general}) {
            r->param.earlyLevel = 0.5f;
            r->param.lateLevel = 0.5f;
        }
        float rate = 48000.0f;
        SignalChecks::Noise noise;
        std::vector<float> inL(300), inR(300), a(600), b(600);
        unsigned block = 0;
        for (unsigned run = 0; run < 300; ++run) {
            const unsigned n = 1 + random() % 300;
            const unsigned blocks = 1 + random() % 40;
            if (run == 150)
                rate = 44100.0f;
            for (unsigned k = 0; k < blocks; ++k, ++block) {
                // Now and then, mid-run, a parameter moves or both reverbs are reset.
                const unsigned event = random() % 40;
                if (event < 2) {
                    const unsigned what = random() % 8;
                    const float v = unit(random);
                    move(held.param, what, v);
                    move(general.param, what, v);
                } else if (event == 2) {
                    held.reset();
                    general.reset();
                }
                for (unsigned i = 0; i < n; ++i) {
                    inL[i] = noise.next();
                    inR[i] = noise.next();
                }
                if (block % 97 == 5)
                    inL[n / 2] = std::numeric_limits<float>::quiet_NaN();
                if (block % 131 == 7)
                    inR[0] = std::numeric_limits<float>::infinity();
                if (block % 151 == 9)
                    std::fill(inL.begin(), inL.begin() + n, 3.0e38f);
                general.param.*kind.unused = block % 2 == 0 ? 0.25f : 0.5f;
                held.process(a.data(), a.data() + 300, inL.data(), inR.data(), n, rate);
                general.process(b.data(), b.data() + 300, inL.data(), inR.data(), n, rate);
                ASSERT_EQ(std::memcmp(a.data(), b.data(), n * sizeof(float)), 0) << "block " << block;
                ASSERT_EQ(std::memcmp(a.data() + 300, b.data() + 300, n * sizeof(float)), 0) << "block " << block;
            }
            expectSameSettings(held, general);
        }
    }
}

// A reverb that has held nothing but zeros only moves its settings over silence: idle() leaves
// every glide where process() leaves it, block by block, through changes of the room and the
// levels, block lengths down to one sample and every optional stage. A burst that follows, with
// settings moved once more so that every stage glides from where the silence left it, then
// sounds bit for bit the same. It comes after the first block, with the glides still on their way
// from where a fresh reverb starts them, and after the whole sequence.
TEST(Reverb, IdleOverSilenceLeavesTheReverbAsProcessDoes)
{
    constexpr float rate = 44100.0f;
    struct Step {
        float roomSize, decayTime, preDelay, level;
        unsigned block, blocks;
    };
    const Step steps[] = {
        {100.0f, 1.0f, 0.0f, 0.5f, 256, 3},
        {30.0f, 4.0f, 0.05f, 0.8f, 37, 9},
        {70.0f, 0.3f, 0.01f, 0.2f, 1, 40},
        {1.0f, 0.3f, 0.001f, 0.2f, 512, 4},
    };
    const Step burstStep{1.0f, 2.0f, 0.002f, 0.6f, 256, 0};
    auto configure = [](Reverb& reverb, const Step& step) {
        Reverb::Parameters& p = reverb.param;
        p.roomSize = step.roomSize;
        p.decayTime = step.decayTime;
        p.preDelay = step.preDelay;
        p.earlyLevel = p.lateLevel = p.dryLevel = step.level;
        p.preHighPass = p.earlyHighPass = p.lateHighPass = 0.01f * step.level;
        p.preLowPass = p.earlyLowPass = p.lateLowPass = step.level;
        p.lateBrightness = 1.0f - step.level;
        p.stereoWidth = step.level;
    };
    const unsigned everyStage = Reverb::PreHighPass | Reverb::PreLowPass | Reverb::PreDelay |
                                Reverb::EarlyHighPass | Reverb::EarlyLowPass | Reverb::LateHighPass |
                                Reverb::LateLowPass | Reverb::DryMix;
    for (const unsigned abilities : {Reverb::PreHighPass | Reverb::PreLowPass | Reverb::PreDelay, everyStage}) {
        for (const bool burstAfterFirstBlock : {true, false}) {
            SCOPED_TRACE(testing::Message() << "abilities " << abilities
                                            << (burstAfterFirstBlock ? ", burst after one block" : ""));
            Reverb ran(abilities);
            Reverb idled(abilities);
            std::vector<float> l(512), r(512);
            for (const Step& step : steps) {
                configure(ran, step);
                configure(idled, step);
                const unsigned blocks = burstAfterFirstBlock ? 1 : step.blocks;
                for (unsigned b = 0; b < blocks; ++b) {
                    std::fill(l.begin(), l.end(), 0.0f);
                    std::fill(r.begin(), r.end(), 0.0f);
                    ran.process(l.data(), r.data(), l.data(), r.data(), step.block, rate);
                    idled.idle(step.block, rate);
                    expectSameSettings(ran, idled);
                }
                if (burstAfterFirstBlock)
                    break;
            }
            configure(ran, burstStep);
            configure(idled, burstStep);
            Stereo burst(16384);
            SignalChecks::Noise noise;
            for (std::size_t i = 0; i < 2048; ++i) {
                burst.l[i] = noise.next();
                burst.r[i] = noise.next();
            }
            const Stereo a = render(ran, burst, rate);
            const Stereo b = render(idled, burst, rate);
            EXPECT_GT(SignalChecks::peak(a.l.data(), a.l.size()), 0.01f);
            EXPECT_TRUE(sameBits(a.l, b.l) && sameBits(a.r, b.r));
        }
    }
}

namespace {

// Whether the system holds the page of p resident.
bool residentPage(const float* p)
{
    const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    const auto start = reinterpret_cast<std::uintptr_t>(p) / page * page;
    unsigned char in = 0;
    return ::mincore(reinterpret_cast<void*>(start), page, &in) == 0 && (in & 1) != 0;
}

// A line mapped on its own (see DSP::LineBuffer): every page of its part in use is resident (the
// first `frames` samples written after a clear go there, and blocks read the rest before writing
// it) and holds zeros; the page after that part, where the line goes on beyond it, is not.
void expectPopulatedPart(const Lumora::DSP::LineBuffer& line, const char* what)
{
    SCOPED_TRACE(what);
    const std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE)) / sizeof(float);
    ASSERT_GE(line.size(), 4096u);
    const std::size_t used = line.used();
    for (std::size_t i = 0; i < used; i += page)
        EXPECT_TRUE(residentPage(line.data() + i)) << "sample " << i;
    EXPECT_TRUE(residentPage(line.data() + used - 1));
    EXPECT_TRUE(std::all_of(line.data(), line.data() + used, [](float x) { return sameBits(x, 0.0f); }));
    const std::size_t next = (used + page - 1) / page * page;
    if (next < line.size()) {
        EXPECT_FALSE(residentPage(line.data() + next)) << "sample " << next;
    }
}

} // namespace

// An owner readies the reverb for its longest block with reserve, then idle and a reset, rather than
// with a silent block of that length: nothing is written, yet every page of the part in use of each
// line mapped on its own is resident (and no page beyond), and from then on it renders what a
// reverb readied by the silent block renders, bit for bit, over a seeded walk of blocks of 0 to 40
// frames with the room, decay, pre-delay and levels moved now and then. Longest blocks from one
// frame to 8192, fitted and whole lines, with and without the optional stages.
TEST(Reverb, ReservedReverbRendersWhatOneReadiedByASilentBlockRenders)
{
    const unsigned preStages = Reverb::PreHighPass | Reverb::PreLowPass | Reverb::PreDelay;
    const unsigned everyStage = preStages | Reverb::EarlyHighPass | Reverb::EarlyLowPass | Reverb::LateHighPass |
                                Reverb::LateLowPass | Reverb::DryMix;
    struct Case {
        unsigned maxFrames;
        unsigned abilities;
        bool fitted;
        float rate;
    };
    const Case cases[] = {{1, preStages, true, 48000.0f},      {256, preStages, true, 44100.0f},
                          {1024, preStages, false, 96000.0f},  {8192, everyStage, true, 192000.0f},
                          {37, everyStage, false, 48000.0f},   {4096, 0u, true, 88200.0f},
                          {512, everyStage, true, 176400.0f},  {64, preStages, false, 44100.0f}};
    for (const Case& c : cases) {
        const float rate = c.rate;
        SCOPED_TRACE(testing::Message() << "longest block " << c.maxFrames << ", abilities " << c.abilities
                                        << (c.fitted ? ", fitted" : "") << ", " << rate << " Hz");
        Reverb silent(c.abilities);
        Reverb reserved(c.abilities);
        for (Reverb* r : {&silent, &reserved}) {
            r->param.earlyLevel = 0.5f;
            r->param.lateLevel = 0.5f;
            r->param.dryLevel = 0.25f;
            r->param.roomSize = 70.0f;
            r->param.preDelay = 0.1f;
            if (c.fitted)
                r->fitLines(100.0f, 0.2f, rate);
        }
        std::vector<float> zeros(c.maxFrames, 0.0f);
        silent.process(zeros.data(), zeros.data(), zeros.data(), zeros.data(), c.maxFrames, rate);
        silent.reset();
        reserved.reserve(c.maxFrames);
        const auto& parts = reserved.implementation();
        for (unsigned i = 0; i < 4; ++i)
            expectPopulatedPart(parts.late().line(i).buffer, "a late line");
        expectPopulatedPart(parts.early().allPass().implementation().line(), "the early all-pass");
        expectPopulatedPart(parts.early().tapDelay().implementation().line(), "the early taps");
        if ((c.abilities & Reverb::PreDelay) != 0)
            expectPopulatedPart(parts.preDelay().implementation().line(), "the pre-delay");
        reserved.idle(c.maxFrames, rate);
        reserved.reset();
        expectSameSettings(silent, reserved);

        std::mt19937 random(35);
        std::uniform_real_distribution<float> unit(0.0f, 1.0f);
        SignalChecks::Noise noise;
        std::vector<float> inL(40), inR(40), a(80), b(80);
        for (unsigned block = 0; block < 1500; ++block) {
            if (random() % 25 == 0) {
                const unsigned what = random() % 4;
                const float v = unit(random);
                for (Reverb* r : {&silent, &reserved}) {
                    Reverb::Parameters& p = r->param;
                    switch (what) {
                    case 0: p.roomSize = 10.0f + 90.0f * v; break;
                    case 1: p.decayTime = 0.1f + 5.0f * v; break;
                    case 2: p.preDelay = 0.2f * v; break;
                    default: p.lateLevel = v; break;
                    }
                }
            }
            const unsigned n = random() % 41;
            for (unsigned i = 0; i < n; ++i) {
                inL[i] = noise.next();
                inR[i] = noise.next();
            }
            silent.process(a.data(), a.data() + 40, inL.data(), inR.data(), n, rate);
            reserved.process(b.data(), b.data() + 40, inL.data(), inR.data(), n, rate);
            ASSERT_EQ(std::memcmp(a.data(), b.data(), n * sizeof(float)), 0) << "block " << block;
            ASSERT_EQ(std::memcmp(a.data() + 40, b.data() + 40, n * sizeof(float)), 0) << "block " << block;
        }
        EXPECT_GT(SignalChecks::peak(b.data(), 40), 0.0f);
    }
}

// A minute of tail: at the longest decay (gains held just below unity) the output stays bounded;
// at a short one it dies into exact zeros, never into denormals.
TEST(ReverbRobustness, MinuteOfTailAtExtremeDecay)
{
    constexpr float rate = 48000.0f;
    constexpr unsigned block = 512;
    for (float decay : {1.0e9f, 0.1f}) {
        Reverb reverb(Reverb::PreHighPass | Reverb::PreLowPass | Reverb::PreDelay | Reverb::LateLowPass |
                      Reverb::EarlyHighPass);
        reverb.param.decayTime = decay;
        reverb.param.roomSize = 100.0f;
        reverb.param.lateBrightness = 1.0f;
        reverb.param.earlyLevel = 1.0f;
        reverb.param.lateLevel = 1.0f;
        SignalChecks::Noise noise;
        std::vector<float> l(block), r(block);
        float peak = 0.0f;
        for (std::size_t o = 0; o < 61 * 48000; o += block) {
            for (std::size_t i = 0; i < block; ++i)
                l[i] = r[i] = o < 48000 ? noise.next() : 0.0f;
            reverb.process(l.data(), r.data(), l.data(), r.data(), block, rate);
            ASSERT_EQ(SignalChecks::firstUnclean(l.data(), block), block) << decay << " at " << o;
            ASSERT_EQ(SignalChecks::firstUnclean(r.data(), block), block) << decay << " at " << o;
            peak = std::max({peak, SignalChecks::peak(l.data(), block), SignalChecks::peak(r.data(), block)});
        }
        EXPECT_LT(peak, 1000.0f) << decay;
        if (decay < 1.0f) {
            EXPECT_EQ(SignalChecks::peak(l.data(), block), 0.0f);
        }
    }
}

TEST(ReverbRobustness, NonFiniteInputDoesNotStickInTheTail)
{
    Reverb reverb(Reverb::PreDelay);
    reverb.param.earlyLevel = 0.5f;
    reverb.param.lateLevel = 0.5f;
    Stereo in(4096);
    in.l[100] = std::numeric_limits<float>::quiet_NaN();
    in.r[200] = std::numeric_limits<float>::infinity();
    auto out = render(reverb, in, 48000.0f);
    EXPECT_EQ(SignalChecks::firstUnclean(out.l.data(), 4096), 4096u);
    EXPECT_EQ(SignalChecks::firstUnclean(out.r.data(), 4096), 4096u);

    Stereo click(48000);
    click.l[0] = 1.0f;
    out = render(reverb, click, 48000.0f);
    EXPECT_EQ(SignalChecks::firstUnclean(out.l.data(), 48000), 48000u);
    EXPECT_GT(SignalChecks::peak(out.l.data(), 48000), 0.01f); // reverberates again
}

TEST(ReverbRobustness, HostileParametersAndSampleRates)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    for (float rate : {0.0f, -1.0f, nan, 8000.0f, 384000.0f}) {
        Reverb reverb(0x1337);
        reverb.param = {nan, inf, -inf, 1.0e12f, -5.0f, 1.0e9f, nan, inf, 1.0f, nan, nan, 1.0f, -inf, 7.0f};
        Stereo in(2048);
        in.l[0] = 1.0f;
        const auto out = render(reverb, in, rate);
        EXPECT_EQ(SignalChecks::firstUnclean(out.l.data(), 2048), 2048u) << rate;
        EXPECT_EQ(SignalChecks::firstUnclean(out.r.data(), 2048), 2048u) << rate;
    }
}

// reset() clears only what the lines were written since their last clear: however long the tail
// ran, wrapping its lines or not, every sample of every line is zero after it.
TEST(ReverbLate, ResetClearsEverythingTheLinesHeld)
{
    using Lumora::DSPv2::ReverbLate;
    constexpr std::size_t kLine = ReverbLate::kLineSize;
    for (const std::size_t amount : {std::size_t{1}, std::size_t{1000}, kLine - 1, kLine, 2 * kLine + 77}) {
        ReverbLate late(false, false, 64);
        const std::vector<float> ones(64, 1.0f);
        const float* taps[4] = {ones.data(), ones.data(), ones.data(), ones.data()};
        for (std::size_t done = 0; done < amount; done += 64) {
            const auto n = static_cast<unsigned>(std::min<std::size_t>(64, amount - done));
            late.process(taps, n, 0.5f, 0.5f, 0.5f, 1.0f, 0.0f, 20000.0f);
        }
        late.reset();
        for (unsigned i = 0; i < 4; ++i) {
            const auto& buffer = late.line(i).buffer;
            EXPECT_TRUE(std::all_of(buffer.begin(), buffer.end(), [](float x) { return x == 0.0f; }))
                << "line " << i << " after " << amount << " samples";
        }
    }
}

// Taps near the largest float overflow the lines' sums; the infinity that circulates must not stay
// in the tail for good: its output stays finite, and once the taps are ordinary it rings again.
TEST(ReverbLate, OverflowedLinesStartAgainFromSilence)
{
    using Lumora::DSPv2::ReverbLate;
    ReverbLate late(false, false, 64);
    std::vector<float> x(64, 3.0e38f);
    const float* taps[4] = {x.data(), x.data(), x.data(), x.data()};
    bool clean = true;
    for (int block = 0; block < 200; ++block) {
        if (block == 100) {
            std::fill(x.begin(), x.end(), 0.0f);
            x[0] = 1.0f;
        } else if (block == 101) {
            x[0] = 0.0f;
        }
        late.process(taps, 64, 40.0f, 0.9999f, 0.5f, 1.0f, 0.0f, 1.0f);
        clean = clean && SignalChecks::firstUnclean(late.output(), 64) == 64u;
    }
    EXPECT_TRUE(clean);
    EXPECT_GT(SignalChecks::peak(late.output(), 64), 0.0f);
}

// The tail's lines, its damping and its matrix as their formulas read, sample by sample, for the
// late network's block loops to be measured against.
namespace {

struct ReferenceLate {
    struct Glide {
        float target = 0.0f;
        float current = 0.0f;
        float step = 0.0f;
    };
    static constexpr std::uint32_t kSize = Lumora::DSPv2::ReverbLate::kLineSize;
    std::vector<float> lines[4];
    std::uint32_t write = 0;
    Glide times[4];
    Glide gains[4];
    float state[4] = {};
    float feedback[4] = {};

    ReferenceLate()
    {
        for (unsigned i = 0; i < 4; ++i) {
            lines[i].assign(kSize, 0.0f);
            times[i] = {0.5f, 0.5f, 0.0f};
        }
    }
    static bool denormal(float x) { return x != 0.0f && std::fabs(x) < 1.17549435e-38f; }
    // Silent lines, each time on its target (the gains stay where they are).
    void reset()
    {
        for (unsigned i = 0; i < 4; ++i) {
            std::fill(lines[i].begin(), lines[i].end(), 0.0f);
            times[i] = {times[i].target, times[i].target, 0.0f};
            state[i] = 0.0f;
            feedback[i] = 0.0f;
        }
        write = 0;
    }
    static void start(Glide& g, unsigned frames)
    {
        g.step = (g.target - g.current) / static_cast<float>(frames);
        if (denormal(g.step)) {
            if (denormal(g.target))
                g.target = 0.0f;
            g.current = g.target;
            g.step = 0.0f;
        }
    }
    static void advance(Glide& g)
    {
        g.current += g.step;
        if (denormal(g.target - g.current)) {
            g.current = g.target;
            g.step = 0.0f;
        }
    }
    void block(const float* const* taps, float* out, unsigned frames, float d, float g, float c)
    {
        const float size = static_cast<float>(kSize);
        for (unsigned i = 0; i < 4; ++i) {
            const float span = d * Lumora::DSPv2::ReverbLate::kLineRatios[i];
            const float samples = span > 0.0f ? std::trunc(std::min(span, size)) : 0.0f;
            times[i].target = std::clamp(samples / size, 1.0f / size, 1.0f);
            gains[i].target = -std::min(std::pow(g, span), 0.999f);
            start(times[i], frames);
            start(gains[i], frames);
        }
        const float a = 1.0f - c * std::fabs(c);
        for (unsigned n = 0; n < frames; ++n) {
            float r[4];
            for (unsigned i = 0; i < 4; ++i) {
                const float x = taps[i][n] + feedback[i];
                advance(times[i]);
                const float y = Lumora::DSP::DelayMath::readInterpolated(lines[i].data(), kSize - 1, write,
                                                                         times[i].current * size);
                lines[i][write] = x;
                advance(gains[i]);
                float damped = (1.0f - a) * (gains[i].current * y) + a * state[i];
                if (damped < 1.0e-30f && damped > -1.0e-30f)
                    damped = 0.0f;
                state[i] = damped;
                r[i] = damped;
            }
            write = (write + 1) & (kSize - 1);
            feedback[0] = ((r[0] + r[1]) - (r[2] + r[3])) * 0.5f;
            feedback[1] = ((r[0] - r[1]) - (r[2] - r[3])) * 0.5f;
            feedback[2] = ((r[0] - r[1]) + (r[2] - r[3])) * -0.5f;
            feedback[3] = (r[0] + r[1] + r[2] + r[3]) * 0.5f;
            out[n] = (feedback[0] + feedback[2]) - (feedback[1] + feedback[3]);
        }
        for (float& f : feedback)
            if (denormal(f))
                f = 0.0f;
    }
};

} // namespace

// The tail renders what the sample loop of its formulas renders, bit for bit, while its times and
// gains glide (after a change of room) and once they stand still (in stretches of vector loops),
// also when the damping moves while they stand: rooms whose lines are shorter and longer than a
// stretch, blocks of several lengths, and more samples than a line holds, so that the write index
// passes the lines' end. A tail fitted to its largest room renders what the whole lines render,
// and never writes beyond the part of its lines in use.
TEST(ReverbLate, RendersWhatTheSampleLoopOfItsFormulasRenders)
{
    using Lumora::DSPv2::ReverbLate;
    constexpr std::size_t kLine = ReverbLate::kLineSize;
    constexpr std::size_t kTotal = kLine + 5000;
    std::vector<float> taps[4];
    std::uint32_t seed = 3;
    for (auto& t : taps) {
        t.resize(kTotal);
        for (float& v : t) {
            seed = seed * 1664525u + 1013904223u;
            v = static_cast<float>(static_cast<std::int32_t>(seed)) / 2147483648.0f * 0.1f;
        }
    }
    struct Case {
        float rooms[2]; // samples across the room, before and after a change at the middle
        unsigned block;
        float fit; // the largest room the tail is fitted to (0: not fitted)
        std::size_t used; // the part of each line in use then
    };
    for (const Case c : {Case{{60.0f, 60.0f}, 256, 0.0f, kLine}, Case{{3000.0f, 700.0f}, 128, 0.0f, kLine},
                         Case{{900.0f, 14000.0f}, 37, 0.0f, kLine}, Case{{20.0f, 200.0f}, 1024, 0.0f, kLine},
                         Case{{900.0f, 14117.6f}, 37, 14117.6f, 16384}, Case{{4094.0f, 700.0f}, 128, 4094.0f, 4096},
                         Case{{4000.0f, 4094.9f}, 93, 4094.9f, 4096}, Case{{60.0f, 200.0f}, 1024, 200.0f, 4096},
                         Case{{30000.0f, 9000.0f}, 300, 32766.0f, 32768}}) {
        SCOPED_TRACE(testing::Message() << "rooms " << c.rooms[0] << " then " << c.rooms[1] << ", blocks of " << c.block
                                        << ", fitted to " << c.fit);
        ReverbLate late(false, false, 0);
        ReferenceLate reference;
        if (c.fit > 0.0f) {
            // As an owner fits it: then a block of silence at the first room, and a reset.
            late.fitRoom(c.fit);
            const std::vector<float> silence(c.block, 0.0f);
            const float* quiet[4] = {silence.data(), silence.data(), silence.data(), silence.data()};
            std::vector<float> ignored(c.block);
            late.process(quiet, c.block, c.rooms[0], 0.9995f, 0.6f, 1.0f, 0.0f, 1.0f);
            reference.block(quiet, ignored.data(), c.block, c.rooms[0], 0.9995f, 0.6f);
            late.reset();
            reference.reset();
        }
        std::vector<float> got(c.block), expected(c.block);
        for (std::size_t done = 0; done < kTotal; done += c.block) {
            const auto n = static_cast<unsigned>(std::min<std::size_t>(c.block, kTotal - done));
            const float room = done < kTotal / 2 ? c.rooms[0] : c.rooms[1];
            const float brightness = done < kTotal * 3 / 4 ? 0.6f : 0.3f;
            const float* block[4] = {taps[0].data() + done, taps[1].data() + done, taps[2].data() + done,
                                     taps[3].data() + done};
            late.process(block, n, room, 0.9995f, brightness, 1.0f, 0.0f, 1.0f);
            reference.block(block, expected.data(), n, room, 0.9995f, brightness);
            std::memcpy(got.data(), late.output(), n * sizeof(float));
            ASSERT_EQ(std::memcmp(got.data(), expected.data(), n * sizeof(float)), 0) << "at frame " << done;
        }
        for (unsigned i = 0; i < 4; ++i) {
            const auto& buffer = late.line(i).buffer;
            ASSERT_EQ(buffer.used(), c.used);
            EXPECT_TRUE(std::all_of(buffer.begin() + c.used, buffer.end(), [](float x) { return x == 0.0f; }));
        }
    }
}

// The pre-filter runs both channels' filters and the mono sum in one pass: each channel gives what
// OnePoleHighPass then OnePoleLowPass (those it has) give in turn, and the mono sum is (left +
// right) 0.707 of them. Over every set of its filters, a seeded walk of block lengths from 1 to
// 300, frequencies moved now and then, resets, and input that turns to NaN, infinity or an overflow
// on one side (after which that filter starts again from silence and mutes its block, as alone).
TEST(ReverbPreFilter, RendersWhatItsFiltersRenderInTurn)
{
    using PreFilter = Reverb::Implementation::PreFilter;
    using Lumora::DSP::Filter::OnePoleHighPass;
    using Lumora::DSP::Filter::OnePoleLowPass;
    for (const bool high : {false, true}) {
        for (const bool low : {false, true}) {
            SCOPED_TRACE(testing::Message() << "high pass " << high << ", low pass " << low);
            PreFilter pre(high, low, 0);
            OnePoleHighPass highL, highR;
            OnePoleLowPass lowL, lowR;
            std::mt19937 random(7);
            SignalChecks::Noise noise;
            float highFrequency = 0.01f;
            float lowFrequency = 0.5f;
            std::vector<float> inL(300), inR(300), outL(300), outR(300);
            for (unsigned block = 0; block < 600; ++block) {
                const unsigned n = 1 + random() % 300;
                const unsigned event = random() % 30;
                if (event == 0) {
                    highFrequency = static_cast<float>(random() % 1000) / 4000.0f;
                    lowFrequency = static_cast<float>(random() % 1000) / 1000.0f;
                } else if (event == 1) {
                    pre.reset();
                    for (OnePoleLowPass* f : {static_cast<OnePoleLowPass*>(&highL), static_cast<OnePoleLowPass*>(&highR),
                                              &lowL, &lowR})
                        f->reset();
                }
                for (unsigned i = 0; i < n; ++i) {
                    inL[i] = noise.next();
                    inR[i] = noise.next();
                }
                if (block % 53 == 5)
                    inL[n / 2] = std::numeric_limits<float>::quiet_NaN();
                if (block % 71 == 7)
                    inR[0] = std::numeric_limits<float>::infinity();
                if (block % 89 == 9)
                    std::fill(inR.begin(), inR.begin() + n, 3.0e38f);
                pre.process(inL.data(), inR.data(), n, highFrequency, lowFrequency);
                for (auto [hp, lp, in, out] : {std::tuple{&highL, &lowL, &inL, &outL}, std::tuple{&highR, &lowR, &inR, &outR}}) {
                    std::copy(in->begin(), in->begin() + n, out->begin());
                    if (high) {
                        hp->setParam(highFrequency, 0.0f);
                        hp->process(out->data(), out->data(), n);
                    }
                    if (low) {
                        lp->setParam(lowFrequency, 0.0f);
                        lp->process(out->data(), out->data(), n);
                    }
                }
                ASSERT_EQ(std::memcmp(pre.left(), outL.data(), n * sizeof(float)), 0) << "block " << block;
                ASSERT_EQ(std::memcmp(pre.right(), outR.data(), n * sizeof(float)), 0) << "block " << block;
                for (unsigned i = 0; i < n; ++i)
                    ASSERT_TRUE(sameBits(pre.mono()[i], (outL[i] + outR[i]) * 0.707f)) << "block " << block << ", frame " << i;
            }
        }
    }
}

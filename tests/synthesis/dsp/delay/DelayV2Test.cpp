#include "synthesis/dsp/delay/DelayMath.h"
#include "synthesis/dsp/delay/support/SignalChecks.h"
#include "synthesis/dsp/delay/v2/Delay.h"
#include "synthesis/dsp/delay/v2/DelayImplementation.h"
#include "synthesis/dsp/delay/v2/MultiTapDelay.h"
#include "synthesis/dsp/delay/v2/MultiTapDelayImplementation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <utility>
#include <vector>

using Lumora::DSPv2::Delay;
using Lumora::DSPv2::MultiTapDelay;

namespace {

std::vector<float> impulse(std::size_t n, std::size_t at = 0)
{
    std::vector<float> x(n, 0.0f);
    x[at] = 1.0f;
    return x;
}

std::vector<float> run(Delay& d, std::vector<float> x, unsigned block = 128)
{
    for (std::size_t o = 0; o < x.size(); o += block) {
        const auto n = static_cast<unsigned>(std::min<std::size_t>(block, x.size() - o));
        d.process(x.data() + o, x.data() + o, n);
    }
    return x;
}

// Block lengths to cut n samples into: one length throughout, or, for kVarying, a seeded walk of
// lengths from 1 to 300 that keeps the last length half the time (standing blocks of one length
// reuse the last block's set-up, a changed length must not).
constexpr unsigned kVarying = 0;

std::vector<unsigned> blockLengths(unsigned block, std::size_t n)
{
    std::vector<unsigned> lengths;
    std::mt19937 random(block + 23);
    std::uniform_int_distribution<unsigned> length(1, 300);
    unsigned last = block == kVarying ? length(random) : block;
    for (std::size_t done = 0; done < n;) {
        const auto next = static_cast<unsigned>(std::min<std::size_t>(last, n - done));
        lengths.push_back(next);
        done += next;
        if (block == kVarying && random() % 2 == 0)
            last = length(random);
    }
    return lengths;
}

// The block lengths the standing loops are checked at: single samples, the lanes' widths and
// neighbours, usual host blocks, one over a stretch, and a varying run.
constexpr unsigned kStandingBlocks[] = {1u, 3u, 8u, 9u, 32u, 37u, 64u, 128u, 300u, kVarying};

} // namespace

TEST(DelayV2, AllPassImpulseResponse)
{
    Delay d(15, nullptr, true, 1.0f);
    d.setSettings_bySample(1000, 0.5f, -0.5f);
    const auto y = run(d, impulse(8000));
    EXPECT_FLOAT_EQ(y[0], -0.5f);
    EXPECT_FLOAT_EQ(y[1000], 0.75f);
    EXPECT_FLOAT_EQ(y[2000], 0.375f);
    EXPECT_EQ(y[500], 0.0f);
    EXPECT_NEAR(SignalChecks::energy(y.data(), y.size()), 1.0, 1e-4); // the tail past 8000 samples holds the rest
}

TEST(DelayV2, CombEchoGains)
{
    Delay d(12, nullptr, false, 1.0f);
    d.setSettings_bySample(250, -0.6f, 0.0f);
    const auto y = run(d, impulse(1200));
    EXPECT_EQ(y[0], 0.0f);
    EXPECT_FLOAT_EQ(y[250], 1.0f);
    EXPECT_FLOAT_EQ(y[500], -0.6f);
    EXPECT_FLOAT_EQ(y[750], 0.36f);
}

TEST(DelayV2, DelayTimesAreLimitedToTheBuffer)
{
    struct Case {
        unsigned samples;
        float seconds;
        std::size_t expected;
    };
    for (const Case c : {Case{0, -1.0f, 1}, Case{5000, -1.0f, 1024}, Case{300, -1.0f, 300}, Case{0, 0.005f, 240},
                         Case{0, 10.0f, 1024}, Case{0, std::numeric_limits<float>::quiet_NaN(), 1}}) {
        Delay d(10, nullptr, true, 1.0f);
        if (c.seconds < 0.0f)
            d.setDelayTimeBySamples(c.samples);
        else
            d.setDelayTimeBySecond(c.seconds, 48000.0f);
        EXPECT_FLOAT_EQ(d.implementation().delaySamples(), static_cast<float>(c.expected)) << c.samples << " " << c.seconds;
        const auto y = run(d, impulse(2048));
        EXPECT_FLOAT_EQ(y[c.expected], 1.0f) << c.samples << " " << c.seconds;
    }
}

TEST(DelayV2, TimeChangeGlidesAcrossTheNextBlock)
{
    Delay d(12, nullptr, true, 1.0f);
    d.setDelayTimeBySamples(100);
    std::vector<float> x(128, 0.0f);
    d.process(x.data(), x.data(), 128);
    d.setDelayTimeBySamples(228);
    EXPECT_FLOAT_EQ(d.implementation().currentFraction(), 100.0f / 4096.0f);
    d.process(x.data(), x.data(), 128);
    EXPECT_FLOAT_EQ(d.implementation().currentFraction(), 228.0f / 4096.0f);
    d.reset();
    EXPECT_EQ(d.implementation().currentFraction(), -1.0f);
}

TEST(MultiTapDelayV2, TapLevelTimeAndFirstBlockGlide)
{
    MultiTapDelay d(12, 4);
    d.setTapSettings_bySamples(0, 500, 0.0f, 0.5f);
    for (unsigned t = 1; t < 4; ++t)
        d.setTapSettings_bySamples(t, 100, 0.0f, 0.0f);
    d.setTapSettings_bySamples(9, 100, 0.0f, 0.0f); // no such tap
    // The first block glides from half the buffer (2048 samples) to 500.
    std::vector<float> out(256);
    std::vector<float> silence(256, 0.0f);
    d.process(out.data(), silence.data(), 256);
    EXPECT_NEAR(d.implementation().taps()[0].time.current * 4096.0f, 500.0f, 0.01f);

    auto in = impulse(1024, 10);
    out.assign(1024, 0.0f);
    for (unsigned o = 0; o < 1024; o += 128)
        d.process(out.data() + o, in.data() + o, 128);
    EXPECT_NEAR(out[510], 0.5f, 1e-3f);
    EXPECT_NEAR(SignalChecks::energy(out.data(), out.size()), 0.25, 1e-4);
}

TEST(MultiTapDelayV2, ResetSettlesEveryGlideOnItsTarget)
{
    MultiTapDelay d(12, 2);
    d.setTapSettings_bySamples(0, 300, 0.0f, 1.0f);
    d.setTapSettings_bySamples(1, 700, 0.0f, 0.25f);
    d.reset();
    auto in = impulse(1024);
    std::vector<float> t0(1024), t1(1024);
    std::vector<float*> taps{t0.data(), t1.data()};
    d.process(taps, in.data(), 1024);
    EXPECT_FLOAT_EQ(t0[300], 1.0f);
    EXPECT_FLOAT_EQ(t1[700], 0.25f);
    EXPECT_EQ(t0[299], 0.0f);
}

// Over a line of zeros idle() moves every tap's time, feedback and level exactly as process()
// does, sample-sized blocks and settings changed mid-glide included, so that an impulse that
// follows comes out bit for bit the same.
TEST(MultiTapDelayV2, IdleOverSilenceLeavesTheTapsAsProcessDoes)
{
    struct Step {
        unsigned samples;
        float feedback, level;
        unsigned block, blocks;
    };
    const Step steps[] = {{300, 0.3f, 0.9f, 256, 1}, {1000, -0.6f, 0.1f, 1, 50}, {40, 0.9f, 0.7f, 100, 3}};
    MultiTapDelay ran(12, 2);
    MultiTapDelay idled(12, 2);
    std::vector<float> out(256), silence(256, 0.0f);
    auto same = [](float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; };
    for (const Step& step : steps) {
        for (MultiTapDelay* d : {&ran, &idled}) {
            d->setTapSettings_bySamples(0, step.samples, step.feedback, step.level);
            d->setTapSettings_bySamples(1, step.samples / 2, -step.feedback, 1.0f - step.level);
        }
        for (unsigned b = 0; b < step.blocks; ++b) {
            ran.process(out.data(), silence.data(), step.block);
            idled.idle(step.block);
            using Tap = MultiTapDelay::Implementation::Tap;
            for (unsigned t = 0; t < 2; ++t) {
                const Tap& x = ran.implementation().taps()[t];
                const Tap& y = idled.implementation().taps()[t];
                for (auto glide : {&Tap::time, &Tap::feedback, &Tap::level})
                    EXPECT_TRUE(same((x.*glide).current, (y.*glide).current) &&
                                same((x.*glide).step, (y.*glide).step) && same((x.*glide).target, (y.*glide).target))
                        << "tap " << t;
            }
        }
    }
    for (MultiTapDelay* d : {&ran, &idled})
        d->setTapSettings_bySamples(0, 20, 0.5f, 1.0f);
    const auto in = impulse(2048, 5);
    std::vector<float> a(2048), b(2048);
    for (unsigned o = 0; o < 2048; o += 128) {
        ran.process(a.data() + o, in.data() + o, 128);
        idled.process(b.data() + o, in.data() + o, 128);
    }
    EXPECT_GT(SignalChecks::peak(a.data(), a.size()), 0.1f);
    EXPECT_EQ(std::memcmp(a.data(), b.data(), a.size() * sizeof(float)), 0);
}

TEST(MultiTapDelayV2, TapFeedbackRecirculates)
{
    MultiTapDelay d(12, 1);
    d.setTapSettings_bySamples(0, 100, 0.5f, 1.0f);
    d.reset();
    auto in = impulse(512);
    std::vector<float> out(512);
    float* taps[1] = {out.data()};
    d.process(taps, in.data(), 512);
    EXPECT_FLOAT_EQ(out[100], 1.0f);
    EXPECT_FLOAT_EQ(out[200], 0.5f);
    EXPECT_FLOAT_EQ(out[300], 0.25f);
}

// Four taps at full feedback would make a loop gain of four; the network stays bounded and dies
// away over a minute of silence, and so does a comb at feedback 1.
TEST(DelayV2Robustness, MinuteOfTailAtFullFeedback)
{
    constexpr unsigned block = 512;
    constexpr std::size_t total = 61 * 48000;
    MultiTapDelay taps(13, 4);
    for (unsigned t = 0; t < 4; ++t)
        taps.setTapSettings_bySamples(t, 700 + 311 * t, t % 2 ? -1.0f : 1.0f, 1.0f);
    Delay comb(13, nullptr, true, 1.0f);
    comb.setSettings_bySample(777, 1.0f, 0.0f);
    Delay allpass(13, nullptr, true, 1.0f);
    allpass.setSettings_bySample(555, -1.0f, 1.0f);

    SignalChecks::Noise noise;
    std::vector<float> in(block), a(block), b(block), c(block);
    float peak = 0.0f;
    double first = 0.0, last = 0.0;
    for (std::size_t o = 0; o < total; o += block) {
        for (float& x : in)
            x = o < 48000 ? noise.next() : 0.0f;
        taps.process(a.data(), in.data(), block);
        comb.process(b.data(), in.data(), block);
        allpass.process(c.data(), in.data(), block);
        for (auto* y : {&a, &b, &c}) {
            ASSERT_EQ(SignalChecks::firstUnclean(y->data(), block), block) << o;
            peak = std::max(peak, SignalChecks::peak(y->data(), block));
        }
        if (o < 48000)
            first += SignalChecks::energy(a.data(), block);
        else if (o >= total - 48000)
            last += SignalChecks::energy(a.data(), block);
    }
    EXPECT_LT(peak, 5000.0f);
    EXPECT_LT(last, first);
}

TEST(DelayV2Robustness, NonFiniteInputDoesNotStickInTheLoop)
{
    Delay comb(10, nullptr, true, 1.0f);
    comb.setSettings_bySample(100, 0.9f, 0.0f);
    MultiTapDelay taps(10, 2);
    taps.setTapSettings_bySamples(0, 100, 0.5f, 1.0f);
    taps.setTapSettings_bySamples(1, 170, 0.3f, 1.0f);
    taps.reset();
    for (float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
        std::vector<float> x(1024, 0.0f), y(1024);
        x[7] = bad;
        comb.process(y.data(), x.data(), 1024);
        EXPECT_EQ(SignalChecks::firstUnclean(y.data(), 1024), 1024u);
        taps.process(y.data(), x.data(), 1024);
        EXPECT_EQ(SignalChecks::firstUnclean(y.data(), 1024), 1024u);

        auto in = impulse(256);
        comb.process(y.data(), in.data(), 256);
        EXPECT_FLOAT_EQ(y[100], 1.0f);
        taps.process(y.data(), in.data(), 256);
        EXPECT_FLOAT_EQ(y[100], 1.0f);
        EXPECT_EQ(SignalChecks::firstUnclean(y.data(), 256), 256u);
    }
}

// reset() clears only what was written since the last clear: whatever was written, however often
// the line wrapped, a reset delay heard at its longest time gives silence, and so does a tap.
TEST(DelayV2, ResetSilencesEverythingWrittenBefore)
{
    constexpr unsigned kSize = 1024;
    for (const std::size_t amount : {std::size_t{1}, std::size_t{100}, std::size_t{kSize - 1}, std::size_t{kSize},
                                     std::size_t{3 * kSize + 5}}) {
        Delay d(10, nullptr, true, 1.0f);
        d.setSettings_bySample(300, 0.9f, 0.0f);
        run(d, std::vector<float>(amount, 1.0f), 61);
        d.reset();
        d.setSettings_bySample(kSize, 0.0f, 0.0f);
        const auto y = run(d, std::vector<float>(2 * kSize, 0.0f));
        EXPECT_TRUE(std::all_of(y.begin(), y.end(), [](float x) { return x == 0.0f; })) << amount << " samples";

        MultiTapDelay m(10, 1);
        m.setTapSettings_bySamples(0, 300, 0.9f, 1.0f);
        std::vector<float> x(amount, 1.0f);
        for (std::size_t o = 0; o < x.size(); o += 61) {
            const auto n = static_cast<unsigned>(std::min<std::size_t>(61, x.size() - o));
            m.process(x.data() + o, x.data() + o, n);
        }
        m.reset();
        m.setTapSettings_bySamples(0, kSize, 0.0f, 1.0f);
        std::vector<float> z(2 * kSize, 0.0f);
        m.process(z.data(), z.data(), static_cast<unsigned>(z.size()));
        EXPECT_TRUE(std::all_of(z.begin(), z.end(), [](float v) { return v == 0.0f; })) << amount << " samples (taps)";
    }
}

namespace {

// A sample-by-sample line of the same formulas, for the lines' block loops to be measured against:
// the read of readInterpolated (or of whole samples), s = x + g y written, y + ff s out.
struct ReferenceLine {
    std::vector<float> cells;
    std::uint32_t write = 0;

    explicit ReferenceLine(std::uint32_t size) : cells(size, 0.0f) {}
    std::uint32_t mask() const { return static_cast<std::uint32_t>(cells.size()) - 1; }
    float read(float delaySamples, bool interpolated, float limit) const
    {
        if (interpolated)
            return Lumora::DSP::DelayMath::readInterpolated(cells.data(), mask(), write, delaySamples, limit);
        return cells[(write - static_cast<std::uint32_t>(delaySamples)) & mask()];
    }
    void push(float s)
    {
        cells[write & mask()] = s;
        write = (write + 1) & mask();
    }
};

std::vector<float> noise(std::size_t n, std::uint32_t seed)
{
    std::vector<float> x(n);
    for (float& v : x) {
        seed = seed * 1664525u + 1013904223u;
        v = static_cast<float>(static_cast<std::int32_t>(seed)) / 2147483648.0f;
    }
    return x;
}

bool sameBits(const std::vector<float>& a, const std::vector<float>& b)
{
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0;
}

using Lines = std::vector<std::unique_ptr<Delay>>;

// Two sets of lines alike, one line for each delay (seconds at a rate of 1), with feedback and
// feed-forward alternating in sign: one set for the pass under test, one taken line by line.
std::pair<Lines, Lines> twinLines(const std::vector<float>& delays, unsigned exponent)
{
    std::pair<Lines, Lines> twins;
    for (std::size_t k = 0; k < delays.size(); ++k) {
        for (Lines* lines : {&twins.first, &twins.second}) {
            lines->push_back(std::make_unique<Delay>(exponent, nullptr, true, 1.0f));
            lines->back()->setDelayTimeBySecond(delays[k], 1.0f);
            lines->back()->setFeedBack(k % 2 == 0 ? -0.6f : 0.7f);
            lines->back()->setFeedForward(k % 2 == 0 ? 0.6f : -0.7f);
        }
    }
    return twins;
}

// Every 17th block one line of both sets takes a new time: it glides for a block, then stands again.
bool movesATime(unsigned block)
{
    return block % 17 == 0;
}

void moveATimeNowAndThen(unsigned block, Lines& twinsA, Lines& twinsB)
{
    if (!movesATime(block))
        return;
    const unsigned moved = block % static_cast<unsigned>(twinsA.size());
    const unsigned samples = 1 + (block * 37) % 255;
    twinsA[moved]->setDelayTimeBySamples(samples);
    twinsB[moved]->setDelayTimeBySamples(samples);
}

} // namespace

// A line whose time stands still renders in stretches of vector loops; over a space of delays
// (one sample to the whole line, whole and fractional, near and far from the block's length),
// block lengths and write positions that pass the line's end, with and without interpolation,
// it gives bit for bit what the sample loop of the same formulas gives.
TEST(DelayV2, StandingLinesRenderWhatTheSampleLoopRenders)
{
    constexpr unsigned kExponent = 8; // 256 samples: the write index passes the end often
    constexpr std::uint32_t size = 1u << kExponent;
    const std::vector<float> input = noise(3000, 7);
    for (bool interpolated : {true, false}) {
        for (float limit : {1.0f, 0.5f}) {
            for (float delay : {1.0f, 1.5f, 2.0f, 2.25f, 7.0f, 8.5f, 64.0f, 127.75f, 128.0f, 129.0f, 200.3f, 255.0f, 255.5f,
                                256.0f}) {
                for (unsigned block : kStandingBlocks) {
                    SCOPED_TRACE(testing::Message() << "interpolated " << interpolated << " limit " << limit << " delay "
                                                    << delay << " block " << block);
                    Delay line(kExponent, nullptr, interpolated, limit);
                    line.setDelayTimeBySecond(delay, 1.0f);
                    line.setFeedBack(-0.7f);
                    line.setFeedForward(0.7f);
                    const float samples = line.implementation().delaySamples();
                    ReferenceLine reference(size);
                    std::vector<float> expected(input.size());
                    for (std::size_t i = 0; i < input.size(); ++i) {
                        const float y = reference.read(samples, interpolated, limit);
                        const float s = input[i] + -0.7f * y;
                        reference.push(s);
                        expected[i] = y + 0.7f * s;
                    }
                    std::vector<float> got = input;
                    std::size_t o = 0;
                    for (unsigned n : blockLengths(block, got.size())) {
                        line.process(got.data() + o, got.data() + o, n);
                        o += n;
                    }
                    ASSERT_TRUE(sameBits(got, expected));
                }
            }
        }
    }
}

// The same for the taps of a multi-tap line standing still, with feedback (scaled down where the
// taps' sum would reach unity) and without, for each number of taps the loops are compiled for and
// one more, one tap's output left out.
TEST(MultiTapDelayV2, StandingTapsRenderWhatTheSampleLoopRenders)
{
    constexpr unsigned kExponent = 8;
    constexpr std::uint32_t size = 1u << kExponent;
    constexpr unsigned kMost = 5;
    const std::vector<float> input = noise(3000, 11);
    struct Case {
        unsigned count;
        unsigned delays[kMost];
        float feedbacks[kMost];
    };
    for (const Case& c : {Case{3, {1, 2, 3}, {0.0f, 0.0f, 0.0f}}, Case{3, {40, 129, 256}, {0.3f, -0.2f, 0.1f}},
                          Case{3, {5, 100, 200}, {0.9f, 0.8f, -0.7f}}, Case{3, {255, 128, 64}, {0.0f, 0.5f, 0.0f}},
                          Case{1, {77}, {0.4f}}, Case{2, {3, 250}, {-0.5f, 0.3f}},
                          Case{4, {61, 45, 23, 149}, {0.0f, 0.0f, 0.0f, 0.0f}},
                          Case{4, {9, 200, 31, 120}, {0.2f, -0.4f, 0.3f, 0.25f}},
                          Case{5, {17, 2, 190, 64, 99}, {0.1f, 0.2f, -0.3f, 0.2f, -0.1f}}}) {
        for (unsigned block : kStandingBlocks) {
            SCOPED_TRACE(testing::Message() << c.count << " taps, delays " << c.delays[0] << " " << c.delays[1]
                                            << " block " << block);
            MultiTapDelay line(kExponent, c.count);
            auto level = [](unsigned t) { return 0.5f + 0.25f * static_cast<float>(t); };
            float sum = 0.0f;
            for (unsigned t = 0; t < c.count; ++t) {
                line.setTapSettings_bySamples(t, c.delays[t], c.feedbacks[t], level(t));
                sum += std::fabs(c.feedbacks[t]);
            }
            line.reset(); // every glide on its target
            const float scale = sum > 0.999f ? 0.999f / sum : 1.0f;
            ReferenceLine reference(size);
            std::vector<std::vector<float>> expected(c.count, std::vector<float>(input.size()));
            for (std::size_t i = 0; i < input.size(); ++i) {
                float s = input[i];
                for (unsigned t = 0; t < c.count; ++t) {
                    const float y = reference.read(static_cast<float>(c.delays[t]), true, 1.0f);
                    expected[t][i] = y * level(t);
                    s += y * c.feedbacks[t] * scale;
                }
                reference.push(s);
            }
            // The middle tap's output is not asked for (where there are three or more).
            const unsigned skipped = c.count >= 3 ? c.count / 2 : c.count;
            std::vector<std::vector<float>> got(c.count, std::vector<float>(input.size()));
            std::size_t o = 0;
            for (unsigned n : blockLengths(block, input.size())) {
                float* outputs[kMost] = {};
                for (unsigned t = 0; t < c.count; ++t)
                    outputs[t] = t == skipped ? nullptr : got[t].data() + o;
                line.process(outputs, input.data() + o, n);
                o += n;
            }
            for (unsigned t = 0; t < c.count; ++t)
                ASSERT_TRUE(t == skipped || sameBits(got[t], expected[t])) << "tap " << t;
        }
    }
}

// The mix of four taps written in the taps' own pass is the mix of the outputs it puts out, and
// those are the plain process's: a seeded walk over block lengths 0 to 40 (runs of one length keep
// the taps' stretch from block to block, a short line makes reads straddle its end) with the taps'
// settings moved now and then, which makes blocks glide (where no mix is written) and settle again.
TEST(MultiTapDelayV2, MixedTapsPutOutTheMixOfTheirOutputs)
{
    MultiTapDelay mixed(8, 4);
    MultiTapDelay plain(8, 4);
    std::mt19937 random(29);
    auto settle = [&](bool first) {
        for (unsigned t = 0; t < 4; ++t) {
            const auto delay = static_cast<unsigned>(1 + random() % 250);
            const float level = 0.25f + 0.5f * static_cast<float>(random() % 5);
            for (MultiTapDelay* d : {&mixed, &plain})
                d->setTapSettings_bySamples(t, delay, 0.0f, level);
        }
        if (first) {
            mixed.reset();
            plain.reset();
        }
    };
    settle(true);
    const std::vector<float> input = noise(40 * 400, 5);
    std::vector<float> taps(4 * 40), plainTaps(4 * 40), mix(40);
    unsigned written = 0;
    unsigned n = 0;
    std::size_t o = 0;
    for (int block = 0; block < 400; ++block) {
        if (random() % 6 == 0)
            n = static_cast<unsigned>(random() % 41);
        if (random() % 40 == 0)
            settle(false);
        const float gain = random() % 3 == 0 ? -0.75f : 0.5f;
        float* outputs[4] = {&taps[0], &taps[40], &taps[80], &taps[120]};
        float* plainOutputs[4] = {&plainTaps[0], &plainTaps[40], &plainTaps[80], &plainTaps[120]};
        std::fill(mix.begin(), mix.end(), std::numeric_limits<float>::quiet_NaN());
        const bool wrote = mixed.processMixed(outputs, mix.data(), gain, input.data() + o, n);
        plain.process(plainOutputs, input.data() + o, n);
        o += n;
        ASSERT_EQ(0, std::memcmp(taps.data(), plainTaps.data(), taps.size() * sizeof(float))) << "block " << block;
        if (!wrote)
            continue;
        written += n;
        for (unsigned i = 0; i < n; ++i) {
            const float expected = (((outputs[0][i] + outputs[2][i]) - outputs[1][i]) - outputs[3][i]) * gain;
            ASSERT_EQ(std::bit_cast<std::uint32_t>(expected), std::bit_cast<std::uint32_t>(mix[i]))
                << "block " << block << " sample " << i;
        }
    }
    EXPECT_GT(written, 4000u);
}

// Blocks of one length over taps standing still skip the glides' start; a target moved after them
// (time, feedback or level) must glide there all the same.
TEST(MultiTapDelayV2, ATargetMovedAfterStandingBlocksGlidesThere)
{
    struct Case {
        const char* name;
        unsigned samples;
        float feedback;
        float level;
    };
    for (const Case& c : {Case{"time", 90, 0.2f, 0.5f}, Case{"feedback", 10, -0.4f, 0.5f}, Case{"level", 10, 0.2f, 1.5f}}) {
        SCOPED_TRACE(c.name);
        MultiTapDelay line(8, 2);
        line.setTapSettings_bySamples(0, 10, 0.2f, 0.5f);
        line.setTapSettings_bySamples(1, 20, 0.0f, 1.0f);
        line.reset();
        const std::vector<float> input = noise(32, 3);
        std::vector<float> out0(32), out1(32);
        float* outputs[2] = {out0.data(), out1.data()};
        for (int block = 0; block < 4; ++block)
            line.process(outputs, input.data(), 32);
        line.setTapSettings_bySamples(0, c.samples, c.feedback, c.level);
        line.process(outputs, input.data(), 32);
        const auto& tap = line.implementation().taps()[0];
        EXPECT_NEAR(tap.time.current * 256.0f, static_cast<float>(c.samples), 1e-3f);
        EXPECT_NEAR(tap.feedback.current, c.feedback, 1e-6f);
        EXPECT_NEAR(tap.level.current, c.level, 1e-6f);
    }
}

// A standing line keeps its read from block to block; a new time, once its glide is over, must be
// read at the new length, not at the one the line stood at before.
TEST(DelayV2, ANewTimeIsReadOnceItsGlideEnds)
{
    Delay line(10, nullptr, true, 1.0f);
    line.setSettings_bySample(100, 0.0f, 0.0f);
    std::vector<float> block(32, 0.0f);
    for (int i = 0; i < 4; ++i)
        line.process(block.data(), block.data(), 32);
    line.setDelayTimeBySamples(40);
    line.process(block.data(), block.data(), 32); // the glide
    std::vector<float> out(128);
    std::vector<float> in(128, 0.0f);
    in[0] = 1.0f;
    for (unsigned o = 0; o < 128; o += 32)
        line.process(out.data() + o, in.data() + o, 32);
    const auto first = std::find_if(out.begin(), out.end(), [](float x) { return x != 0.0f; });
    EXPECT_EQ(first - out.begin(), 40);
}

// Lines in series render in one pass where they all stand still and the block reads no cell it
// writes; otherwise, and after a line's output goes bad, line by line. Over a space of chains (one
// to four lines, delays from one sample to nearly the whole line, near and far from the block's
// length), block lengths, times moved mid-run (gliding blocks), input that turns to NaN, infinity
// or an overflow part-way down the chain, in place or not, the chain gives bit for bit what each
// line in turn gives. A chain of two lines apart from its input is kept from block to block
// (continueSeries, let go before a time moves), continuing blocks of one length up to a line's end.
TEST(DelayV2, LinesInSeriesRenderWhatEachLineInTurnRenders)
{
    unsigned continued = 0;
    constexpr unsigned kExponent = 8; // 256 samples: the write index passes the end often
    std::vector<float> input = noise(3000, 5);
    input[700] = std::numeric_limits<float>::quiet_NaN();
    input[1500] = std::numeric_limits<float>::infinity();
    for (std::size_t i = 2200; i < 2240; ++i)
        input[i] = (i % 2 == 0 ? 3.0e38f : -3.0e38f);
    const std::vector<std::vector<float>> chains = {{40.0f},
                                                    {2.0f, 1.5f},
                                                    {60.0f, 37.25f},
                                                    {100.0f, 37.25f, 9.0f},
                                                    {250.0f, 3.5f, 60.0f},
                                                    {1.0f, 255.0f, 129.5f, 20.0f}};
    for (const std::vector<float>& delays : chains) {
        for (unsigned block : kStandingBlocks) {
            for (bool inPlace : {false, true}) {
                // A chain of two is kept from block to block, apart from its input.
                const bool keep = delays.size() == Delay::KeptSeries::kCount && !inPlace;
                SCOPED_TRACE(testing::Message() << delays.size() << " lines, first " << delays[0] << " block "
                                                << block << (inPlace ? " in place" : ""));
                auto [series, inTurn] = twinLines(delays, kExponent);
                Delay::KeptSeries kept;
                std::vector<Delay*> chain;
                for (auto& line : series)
                    chain.push_back(line.get());
                std::vector<float> got(input.size()), expected(input.size());
                std::vector<float> scratch(input.size());
                std::size_t o = 0;
                unsigned count = 0;
                for (unsigned n : blockLengths(block, input.size())) {
                    if (keep && movesATime(count + 1))
                        Delay::releaseSeries(kept);
                    moveATimeNowAndThen(++count, series, inTurn);
                    const float* in = input.data() + o;
                    if (inPlace) {
                        std::copy(in, in + n, got.data() + o);
                        in = got.data() + o;
                    }
                    if (!keep)
                        Delay::processSeries(chain.data(), static_cast<unsigned>(chain.size()), got.data() + o, in, n);
                    else if (Delay::continueSeries(kept, got.data() + o, in, n))
                        ++continued;
                    else
                        Delay::processSeries(chain.data(), got.data() + o, in, n, kept);
                    std::copy(input.data() + o, input.data() + o + n, scratch.data());
                    for (auto& line : inTurn)
                        line->process(expected.data() + o, &line == &inTurn.front() ? scratch.data() : expected.data() + o, n);
                    o += n;
                }
                ASSERT_TRUE(sameBits(got, expected));
            }
        }
    }
    EXPECT_GT(continued, 0u);
}

// Two chains fed one sum render in one pass where every line of both could take the series pass;
// otherwise (a line gliding, a block longer than a line's clear run, a read or write crossing the
// line's end, or an output gone bad, after which nothing has changed) the caller renders them as
// before. Chains of three lines are rendered a second way too, kept from block to block
// (continuePair, let go before a time moves), which must continue the blocks of one length up to
// a line's end and leave every other block to the pass. Over pairs of two and of three lines, short
// and long delays, block lengths, times moved mid-run and inputs turning to NaN, infinity or an
// overflow, the outputs are bit for bit what adding the inputs and taking each line in turn gives.
TEST(DelayV2, ChainPairRendersWhatEachLineInTurnRenders)
{
    unsigned continued = 0;
    constexpr unsigned kExponent = 8;
    std::vector<float> a = noise(3000, 7);
    const std::vector<float> b = noise(3000, 11);
    a[700] = std::numeric_limits<float>::quiet_NaN();
    a[1500] = std::numeric_limits<float>::infinity();
    for (std::size_t i = 2200; i < 2240; ++i)
        a[i] = (i % 2 == 0 ? 3.0e38f : -3.0e38f);
    const std::vector<std::vector<float>> pairs = {{100.0f, 37.25f, 200.0f, 9.0f},
                                                   {250.0f, 3.5f, 60.0f, 120.0f, 7.75f, 33.0f},
                                                   {100.0f, 37.25f, 60.0f, 120.0f, 47.75f, 80.0f}};
    for (const std::vector<float>& delays : pairs) {
        const std::size_t count = delays.size() / 2;
        for (unsigned block : kStandingBlocks) {
            SCOPED_TRACE(testing::Message() << count << " lines a side, first " << delays[0] << ", block "
                                            << block);
            auto [paired, inTurn] = twinLines(delays, kExponent);
            Lines kept = twinLines(delays, kExponent).first;
            Delay::KeptPair pair;
            std::vector<Delay*> left, right, keptLeft, keptRight;
            for (std::size_t k = 0; k < count; ++k) {
                left.push_back(paired[k].get());
                right.push_back(paired[count + k].get());
                keptLeft.push_back(kept[k].get());
                keptRight.push_back(kept[count + k].get());
            }
            const auto n0 = static_cast<unsigned>(count);
            std::vector<float> gotL(a.size()), gotR(a.size()), expectedL(a.size()), expectedR(a.size());
            std::vector<float> keptL(a.size()), keptR(a.size());
            std::vector<float> sum(a.size());
            std::size_t o = 0;
            unsigned blocks = 0;
            for (unsigned n : blockLengths(block, a.size())) {
                moveATimeNowAndThen(++blocks, paired, inTurn);
                for (unsigned i = 0; i < n; ++i)
                    sum[i] = a[o + i] + b[o + i];
                if (!Delay::processSeriesPair(left.data(), right.data(), n0, gotL.data() + o, gotR.data() + o,
                                              a.data() + o, b.data() + o, n)) {
                    Delay::processSeries(left.data(), n0, gotL.data() + o, sum.data(), n);
                    Delay::processSeries(right.data(), n0, gotR.data() + o, sum.data(), n);
                }
                if (count == Delay::KeptPair::kCount) {
                    if (movesATime(blocks))
                        Delay::releasePair(pair);
                    moveATimeNowAndThen(blocks, kept, kept);
                    if (Delay::continuePair(pair, keptL.data() + o, keptR.data() + o, a.data() + o,
                                            b.data() + o, n)) {
                        ++continued;
                    } else if (!Delay::processSeriesPair(keptLeft.data(), keptRight.data(), keptL.data() + o,
                                                         keptR.data() + o, a.data() + o, b.data() + o, n, pair)) {
                        Delay::processSeries(keptLeft.data(), n0, keptL.data() + o, sum.data(), n);
                        Delay::processSeries(keptRight.data(), n0, keptR.data() + o, sum.data(), n);
                    }
                }
                for (std::size_t k = 0; k < delays.size(); ++k) {
                    float* out = (k < count ? expectedL : expectedR).data() + o;
                    inTurn[k]->process(out, k % count == 0 ? sum.data() : out, n);
                }
                o += n;
            }
            ASSERT_TRUE(sameBits(gotL, expectedL));
            ASSERT_TRUE(sameBits(gotR, expectedR));
            if (count == Delay::KeptPair::kCount) {
                ASSERT_TRUE(sameBits(keptL, expectedL));
                ASSERT_TRUE(sameBits(keptR, expectedR));
            }
        }
    }
    EXPECT_GT(continued, 0u);
}

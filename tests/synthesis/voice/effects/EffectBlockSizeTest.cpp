// The host's block size is not heard in the effects' modulation: the chorus's swept read points and
// the delay's swept time are worked out at fixed points of the sample clock, so blocks of 1024
// frames give the spectrum blocks of one frame give. Reading the sweep once per block stepped it at
// the block rate (46.9 Hz at 48 kHz), which put sidebands at that distance around every note.
#include <cmath>
#include <cstdio>
#include <vector>

#include <gtest/gtest.h>

#include "synthesis/voice/effects/Chorus.h"
#include "synthesis/voice/effects/Delay.h"
#include "EffectFixture.h"

namespace {

using namespace EffectTest;
using Lumora::Corvane::Module::Chorus;
using Lumora::Corvane::Module::Delay;

constexpr float kTone = 500.0f;
// Rendered before the measurement: the delay's time has come to rest on its setting.
constexpr unsigned kSettle = 48000;
constexpr unsigned kMeasured = 65536;

// The strongest component within 2 Hz of the block rate's first two multiples on either side of the
// tone, in dB under the tone's own peak.
double blockRateSidebandsDb(const std::vector<float>& x, unsigned block)
{
    const std::vector<double> power = DspTest::powerSpectrum(x.data() + kSettle, kMeasured);
    const double binHz = kRate / kMeasured;
    auto strongest = [&](double from, double to) {
        double most = 0.0;
        for (auto bin = std::size_t(from / binHz); bin <= std::size_t(to / binHz) && bin < power.size(); ++bin)
            most = std::max(most, power[bin]);
        return most;
    };
    const double tone = strongest(kTone - 2.0, kTone + 2.0);
    const double rate = kRate / static_cast<double>(block);
    double sidebands = 0.0;
    for (double k : {1.0, 2.0})
        for (double side : {-1.0, 1.0})
            sidebands = std::max(sidebands, strongest(kTone + side * k * rate - 2.0, kTone + side * k * rate + 2.0));
    return 10.0 * std::log10(sidebands / tone);
}

struct Sidebands {
    double ofOneFrame;
    double ofLongBlocks;
};

// The sidebands where blocks of 1024 frames would put them, rendered in blocks of one frame and of
// 1024. render(block) answers the left output.
template <class Render>
Sidebands measure(Render&& render)
{
    const std::vector<float> one = render(1u);
    const std::vector<float> longBlocks = render(1024u);
    EXPECT_TRUE(DspTest::allClean(one) && DspTest::allClean(longBlocks));
    return {blockRateSidebandsDb(one, 1024), blockRateSidebandsDb(longBlocks, 1024)};
}

void expectAlike(const char* effect, const Sidebands& s)
{
    std::printf("%s: block-rate sidebands %.1f dB (blocks of 1), %.1f dB (blocks of 1024)\n", effect, s.ofOneFrame,
                s.ofLongBlocks);
    EXPECT_NEAR(s.ofLongBlocks, s.ofOneFrame, 3.0) << effect;
}

// The tone through a fresh effect in blocks of `block` frames, its left output; process(effect, l,
// r, n, clock) renders one block in place.
template <class Effect, class Process>
std::vector<float> throughEffect(unsigned block, Process&& process)
{
    const std::vector<float> in = sine(kSettle + kMeasured, 0.5f, kTone);
    TestClock clock;
    Effect effect;
    effect.prepare(kRate, block);
    return renderInBlocks(in, in, unsigned(in.size()), block, clock,
                          [&](float* l, float* r, unsigned n) { process(effect, l, r, n, clock); })
        .left;
}

} // namespace

TEST(EffectBlockSize, ChorusSweepIsTheSameAtEveryBlockSize)
{
    Table table;
    Parameters::Chorus& p = table.params.chorus;
    set(p.wet, 1.0f);
    set(p.depth, 1.0f);
    set(p.lfo.rate, 0.5f);
    expectAlike("chorus", measure([&](unsigned block) {
        return throughEffect<Chorus>(block, [&](Chorus& chorus, float* l, float* r, unsigned n, TestClock& clock) {
            chorus.process(l, r, l, n, clock, p);
        });
    }));
}

TEST(EffectBlockSize, DelayTimeSweepIsTheSameAtEveryBlockSize)
{
    Table table;
    Parameters::Delay& p = table.params.delay;
    set(p.send, 1.0f);
    set(p.feedback, 0.0f);
    set(p.timeModDepth, 0.5f);
    set(p.timeModLfo.rate, 0.5f);
    set(p.filter.wet, 0.0f);
    expectAlike("delay", measure([&](unsigned block) {
        return throughEffect<Delay>(block, [&](Delay& delay, float* l, float* r, unsigned n, TestClock& clock) {
            delay.process(l, r, l, r, n, clock, p, 2);
        });
    }));
}

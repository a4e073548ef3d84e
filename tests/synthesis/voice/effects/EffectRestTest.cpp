// Effects that are not heard rest: a send effect at send 0 once its lines are silent, the chorus
// at wet 0. Each case runs a module that may rest beside a twin that cannot, over the same input
// and the same setting changes, and compares them. The twin's send (the chorus's wet amount) is
// held ajar where the first one's is closed: over silent input a send ajar feeds the same zeros as
// a closed one, so the maths are the same, but a send that is not closed never rests.
#include <algorithm>
#include <bit>
#include <cstdint>
#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "synthesis/voice/effects/Chorus.h"
#include "synthesis/voice/effects/Delay.h"
#include "synthesis/voice/effects/Reverb.h"
#include "EffectFixture.h"

namespace {

using namespace EffectTest;
using Lumora::Corvane::Module::Chorus;
using Lumora::Corvane::Module::Delay;
using Lumora::Corvane::Module::Reverb;

constexpr unsigned kBlock = 256;

// One block at a time: the settings a block is rendered with, set before it.
using Automation = std::function<void(unsigned block, Parameters& params, TestClock& clock)>;

// An opening far below hearing that still keeps a send (or the chorus's wet amount) from
// counting as closed.
constexpr float kAjar = 1e-7f;

void holdAjar(Parameter& p)
{
    if (!(p.normalizedValue() > 0.0f))
        set(p, kAjar);
}
void holdAjar(Parameters& p, const Delay*) { holdAjar(p.delay.send); }
void holdAjar(Parameters& p, const Reverb*) { holdAjar(p.reverb.send); }
void holdAjar(Parameters& p, const Chorus*) { holdAjar(p.chorus.wet); }

// A module that may rest and its twin that may not (see the top), each with its own table and
// clock, fed the same input block by block. Records per block whether the first one rested, and
// counts the twin's rests.
template <class Module>
struct Pair {
    Table tables[2];
    TestClock clocks[2];
    Module modules[2];
    std::vector<bool> rested;
    unsigned twinRested = 0;

    Pair()
    {
        for (Module& m : modules)
            m.prepare(kRate, kBlock);
    }

    // Renders the input (padded with silence to frames); process(module, params, clock, l, r, n).
    template <class Process>
    Stereo render(const std::vector<float>& inL, const std::vector<float>& inR, unsigned frames,
                  const Automation& automate, Process&& process, Stereo* reference = nullptr)
    {
        Stereo out[2];
        for (int k = 0; k < 2; ++k) {
            unsigned block = 0;
            out[k] = renderInBlocks(inL, inR, frames, kBlock, clocks[k], [&](float* l, float* r, unsigned n) {
                automate(block++, tables[k].params, clocks[k]);
                if (k == 1)
                    holdAjar(tables[1].params, &modules[1]);
                process(modules[k], tables[k].params, clocks[k], l, r, n);
                if (k == 0)
                    rested.push_back(modules[0].resting());
                else
                    twinRested += modules[1].resting();
            });
        }
        if (reference != nullptr)
            *reference = out[1];
        return out[0];
    }
};

// x with the blocks from `from` up to `to` silent.
std::vector<float> silenced(std::vector<float> x, std::size_t from, std::size_t to)
{
    std::fill(x.begin() + static_cast<std::ptrdiff_t>(from * kBlock),
              x.begin() + static_cast<std::ptrdiff_t>(std::min(x.size(), to * kBlock)), 0.0f);
    return x;
}

// Whether the first n samples of a and b (all of them when n is 0) are the same numbers.
bool identical(const std::vector<float>& a, const std::vector<float>& b, std::size_t n = 0)
{
    if (n == 0) {
        if (a.size() != b.size())
            return false;
        n = a.size();
    }
    return n <= a.size() && n <= b.size() && std::equal(a.begin(), a.begin() + n, b.begin());
}

double maxDifference(const std::vector<float>& a, const std::vector<float>& b)
{
    double m = 0.0;
    for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i)
        m = std::max(m, std::fabs(double(a[i]) - b[i]));
    return m;
}

// The step across the boundary before each given block, against the largest step within a block
// on either side: over a smooth input, a click at a switch stands out as a jump.
double boundaryJump(const std::vector<float>& x, std::initializer_list<std::size_t> blocks)
{
    double worst = 0.0;
    for (std::size_t b : blocks) {
        const std::size_t at = b * kBlock;
        double around = 1e-12;
        for (std::size_t i = at - kBlock + 1; i < at + kBlock; ++i)
            if (i != at)
                around = std::max(around, std::fabs(double(x[i]) - x[i - 1]));
        worst = std::max(worst, std::fabs(double(x[at]) - x[at - 1]) / around);
    }
    return worst;
}

void runDelay(Delay& d, Parameters& p, TestClock& clock, float* l, float* r, unsigned n)
{
    d.process(l, r, l, r, n, clock, p.delay, 2);
}

void runReverb(Reverb& d, Parameters& p, TestClock&, float* l, float* r, unsigned n)
{
    d.process(l, r, l, r, n, p.reverb);
}

// The chorus turns the left input into both sides.
void runChorus(Chorus& c, Parameters& p, TestClock& clock, float* l, float* r, unsigned n)
{
    c.process(l, r, l, n, clock, p.chorus);
}

} // namespace

// At send 0 (wet 0 for the chorus) a fresh module rests from its first block and its output is
// the input, bit for bit, on both sides.
TEST(EffectRest, ClosedEffectRestsAtOnceAndGivesTheDrySignal)
{
    const auto in = noise(20 * kBlock, 0.5f);
    const unsigned frames = 20 * kBlock;
    auto noChange = [](unsigned, Parameters&, TestClock&) {};
    auto allRested = [](const std::vector<bool>& r) { return std::all_of(r.begin(), r.end(), [](bool b) { return b; }); };

    {
        Pair<Delay> delay;
        for (Table& t : delay.tables) {
            set(t.params.delay.send, 0.0f);
            set(t.params.delay.filter.wet, 0.5f);
            set(t.params.delay.filter.drive, 0.5f);
        }
        const Stereo out = delay.render(in, in, frames, noChange, runDelay);
        EXPECT_TRUE(allRested(delay.rested));
        EXPECT_TRUE(identical(out.left, in) && identical(out.right, in));
    }
    for (int type : {0, 1}) {
        SCOPED_TRACE(type);
        Pair<Reverb> reverb;
        for (Table& t : reverb.tables) {
            set(t.params.reverb.send, 0.0f);
            setChoice(t.params.reverb.type, type);
        }
        const Stereo out = reverb.render(in, in, frames, noChange, runReverb);
        EXPECT_TRUE(allRested(reverb.rested));
        EXPECT_TRUE(identical(out.left, in) && identical(out.right, in));
    }
    {
        Pair<Chorus> chorus;
        for (Table& t : chorus.tables)
            set(t.params.chorus.wet, 0.0f);
        const Stereo out = chorus.render(in, {}, frames, noChange, runChorus);
        EXPECT_TRUE(allRested(chorus.rested));
        EXPECT_TRUE(identical(out.left, in) && identical(out.right, in));
    }
}

// The send opens after a rest in which the tempo, the echo times and the filter's wet amount
// changed, closes while echoes ring and opens again: every sample is the running delay's, so the
// wake finds its times where they glided to and no echo is cut. Then the echoes end, the delay
// rests again and, woken once more, matches the running one to far below hearing. The input is
// silent wherever the twin's send is held ajar (and over the ramps from there).
TEST(EffectRest, DelayWakesAsARunningDelayAndNeverCutsATail)
{
    Pair<Delay> pair;
    for (Table& t : pair.tables) {
        set(t.params.delay.feedback, 0.3f);
        set(t.params.delay.timeModDepth, 0.4f);
        set(t.params.delay.filter.modDepth, 0.5f);
        set(t.params.delay.filter.drive, 0.3f);
    }
    // Blocks 0-39 closed (tempo and times change), 40-59 open, 60-399 closed with echoes ringing,
    // then a long silence, then open again.
    constexpr unsigned kReopen = 3000;
    auto automate = [&](unsigned block, Parameters& p, TestClock& clock) {
        set(p.delay.send, (block >= 40 && block < 60) || block >= kReopen ? 0.8f : 0.0f);
        if (block == 10) {
            setChoice(p.delay.timeL, 2);
            setChoice(p.delay.timeR, 0);
            set(p.delay.filter.wet, 0.6f);
        }
        if (block == 20)
            clock.setTempo(100.0);
    };
    const unsigned frames = (kReopen + 60) * kBlock;
    const auto in = silenced(silenced(sine(frames, 0.3f, 330.0f), 0, 42), 60, kReopen + 2);
    const auto inR = silenced(silenced(sine(frames, 0.3f, 440.0f), 0, 42), 60, kReopen + 2);
    Stereo running;
    const Stereo out = pair.render(in, inR, frames, automate, runDelay, &running);
    EXPECT_EQ(pair.twinRested, 0u);

    EXPECT_TRUE(pair.rested[0] && pair.rested[39]);
    EXPECT_FALSE(pair.rested[40]);
    // Closed at block 60, the echoes keep playing.
    const std::size_t closedAt = 60 * kBlock;
    for (unsigned b = 60; b < 400; ++b)
        ASSERT_FALSE(pair.rested[b]) << b;
    const std::size_t restStart = std::find(pair.rested.begin() + 60, pair.rested.end(), true) - pair.rested.begin();
    ASSERT_LT(restStart, kReopen) << "rests once the echoes have ended";

    EXPECT_TRUE(identical(out.left, running.left, restStart * kBlock));
    EXPECT_TRUE(identical(out.right, running.right, restStart * kBlock));
    double echo = 0.0;
    for (std::size_t i = closedAt + 4 * kBlock; i < closedAt + 80 * kBlock; ++i)
        echo = std::max(echo, std::fabs(double(out.left[i]) - in[i]));
    EXPECT_GT(echo, 0.01) << "echoes after the send closed";

    EXPECT_LT(maxDifference(out.left, running.left), 1e-8);
    EXPECT_LT(maxDifference(out.right, running.right), 1e-8);
    EXPECT_FALSE(pair.rested.back());
    // The echoes alone: the input stops at block 60.
    for (const auto& [x, dry] : {std::pair{&out.left, &in}, std::pair{&out.right, &inR}}) {
        std::vector<float> echoes(x->size());
        for (std::size_t i = 0; i < echoes.size(); ++i)
            echoes[i] = (*x)[i] - (*dry)[i];
        EXPECT_LT(boundaryJump(echoes, {40, 60}), 1.05);
    }
}

// A delay that has rested long enough for every glide to end (its times' first glide takes a few
// hundred blocks) moves only its LFOs while nothing changes; each setting its rest follows, moved
// then, is still taken as a running delay takes it: every block shows the running delay's LFO
// levels and delay times, and the block after the change (or a few later) it wakes with the
// running delay's samples.
TEST(EffectRest, DelaySettledInRestFollowsEachSettingMovedThen)
{
    constexpr unsigned kChange = 500;
    struct Case {
        const char* name;
        unsigned wakeAfter;
        std::function<void(Parameters&)> prepare;
        std::function<void(Parameters&, TestClock&)> change;
    };
    const Case cases[] = {
        {"time", 1, [](Parameters&) {}, [](Parameters& p, TestClock&) { setChoice(p.delay.timeL, 3); }},
        {"tempo", 1, [](Parameters&) {}, [](Parameters&, TestClock& clock) { clock.setTempo(90.0); }},
        {"filter wet", 1, [](Parameters&) {}, [](Parameters& p, TestClock&) { set(p.delay.filter.wet, 0.6f); }},
        {"filter switched on", 1,
         [](Parameters& p) {
             p.delay.filter.enabled = false;
             set(p.delay.filter.wet, 0.6f);
         },
         [](Parameters& p, TestClock&) { p.delay.filter.enabled = true; }},
        {"time modulation", 8, [](Parameters&) {}, [](Parameters& p, TestClock&) { set(p.delay.timeModDepth, 0.3f); }},
        {"time modulation taken back", 8, [](Parameters& p) { set(p.delay.timeModDepth, 0.3f); },
         [](Parameters& p, TestClock&) { set(p.delay.timeModDepth, 0.0f); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Pair<Delay> pair;
        for (Table& t : pair.tables) {
            set(t.params.delay.feedback, 0.3f);
            set(t.params.delay.filter.modDepth, 0.5f);
            c.prepare(t.params);
        }
        const unsigned wake = kChange + c.wakeAfter;
        auto automate = [&](unsigned block, Parameters& p, TestClock& clock) {
            set(p.delay.send, block >= wake ? 0.8f : 0.0f);
            if (block == kChange)
                c.change(p, clock);
        };
        std::vector<float> levels[2];
        auto process = [&](Delay& d, Parameters& p, TestClock& clock, float* l, float* r, unsigned n) {
            runDelay(d, p, clock, l, r, n);
            std::vector<float>& shown = levels[&d == &pair.modules[0] ? 0 : 1];
            shown.push_back(d.timeModRateOutput().value());
            shown.push_back(d.filterRateOutput().value());
            for (int channel : {0, 1}) {
                shown.push_back(d.smoothedTime(channel));
                shown.push_back(d.echo().delayTime(channel));
            }
        };
        const unsigned frames = (wake + 24) * kBlock;
        const auto in = silenced(sine(frames, 0.3f, 330.0f), 0, wake + 2);
        Stereo running;
        const Stereo out = pair.render(in, in, frames, automate, process, &running);
        EXPECT_EQ(pair.twinRested, 0u);
        EXPECT_TRUE(pair.rested[wake - 1]);
        EXPECT_FALSE(pair.rested[wake]);
        EXPECT_TRUE(identical(out.left, running.left));
        EXPECT_TRUE(identical(out.right, running.right));
        EXPECT_TRUE(levels[0] == levels[1]);
    }
}

// A settled rest over blocks in which no value was stored moves its LFOs without reading its
// settings. A delay that reads them every block (its table alternates between two alike, so every
// block finds a table it did not read last) is compared with one that reads them only after a
// store, in blocks of a seeded walk of 1 to 300 frames, idle ones before the first sound: once the
// rest has settled, each setting its rest follows is moved (with a store, or the filter switched
// without one), and later the send opens. Every block must give the same samples, rest flag, LFO
// levels and delay times.
TEST(EffectRest, DelayRestingWithoutStoresMatchesOneReadingEveryBlock)
{
    constexpr unsigned kChange = 900;
    constexpr unsigned kWake = 1000;
    using Change = std::function<void(Parameters::Delay&, TestClock&)>;
    const std::pair<const char*, Change> cases[] = {
        {"nothing", [](Parameters::Delay&, TestClock&) {}},
        {"time", [](Parameters::Delay& p, TestClock&) { setChoice(p.timeL, 3); }},
        {"tempo", [](Parameters::Delay&, TestClock& clock) { clock.setTempo(90.0); }},
        {"filter wet", [](Parameters::Delay& p, TestClock&) { set(p.filter.wet, 0.6f); }},
        {"filter switched off", [](Parameters::Delay& p, TestClock&) { p.filter.enabled = false; }},
        {"filter switched on", [](Parameters::Delay& p, TestClock&) { p.filter.enabled = true; }},
        {"time modulation", [](Parameters::Delay& p, TestClock&) { set(p.timeModDepth, 0.3f); }},
    };
    const std::vector<float> in = sine(300, 0.3f, 330.0f);
    for (const auto& [name, change] : cases) {
        SCOPED_TRACE(name);
        Table tables[3];
        TestClock clocks[2];
        Delay delays[2];
        for (Delay& d : delays)
            d.prepare(kRate, 300);
        for (Table& t : tables) {
            set(t.params.delay.feedback, 0.3f);
            set(t.params.delay.filter.modDepth, 0.5f);
            set(t.params.delay.filter.wet, 0.3f);
            set(t.params.delay.send, 0.0f);
            t.params.delay.filter.enabled = std::string(name) != "filter switched on";
        }
        std::mt19937 random(35);
        std::uniform_int_distribution<unsigned> length(1, 300);
        for (unsigned block = 0; block < kWake + 50; ++block) {
            if (block == kChange) {
                for (int k = 0; k < 3; ++k)
                    change(tables[k].params.delay, clocks[k < 2 ? k : 1]);
            }
            if (block == kWake)
                for (Table& t : tables)
                    set(t.params.delay.send, 0.7f);
            const unsigned n = length(random);
            std::vector<float> out[2][2];
            for (int k = 0; k < 2; ++k) {
                Parameters::Delay& p = tables[k == 0 ? 0 : 1 + block % 2].params.delay;
                std::vector<float> l(in.begin(), in.begin() + n);
                std::vector<float> r = l;
                if (block >= 100)
                    delays[k].process(l.data(), r.data(), l.data(), r.data(), n, clocks[k], p, 2);
                else
                    delays[k].idle(n, clocks[k], p, 2);
                clocks[k].advance(n);
                out[k][0] = l;
                out[k][1] = r;
                out[k][0].push_back(delays[k].resting() ? 1.0f : 0.0f);
                out[k][1].push_back(delays[k].timeModRateOutput().value());
                out[k][1].push_back(delays[k].filterRateOutput().value());
                for (int channel : {0, 1}) {
                    out[k][0].push_back(delays[k].smoothedTime(channel));
                    out[k][1].push_back(delays[k].echo().delayTime(channel));
                }
            }
            ASSERT_TRUE(identical(out[0][0], out[1][0]) && identical(out[0][1], out[1][1])) << "block " << block;
        }
    }
}

// The reverb's rest, as the delay's: a reverb that reads its parameters every block (alternating
// between two tables alike) against one that reads them only after a store, for both types, over
// blocks of a seeded walk of 1 to 300 frames (idle ones first), with a change once the rest has
// gone on a while: none, the type switched, the reverb time moved, or the send opened. Every block
// must give the same samples and rest flag.
TEST(EffectRest, ReverbRestingWithoutStoresMatchesOneReadingEveryBlock)
{
    constexpr unsigned kChange = 300;
    using Change = std::function<void(Parameters::Reverb&)>;
    const std::pair<const char*, Change> cases[] = {
        {"nothing", [](Parameters::Reverb&) {}},
        {"type", [](Parameters::Reverb& p) { setChoice(p.type, p.type.normalizedValue() > 0.0f ? 0 : 1); }},
        {"time", [](Parameters::Reverb& p) { set(p.time, 0.8f); }},
        {"send", [](Parameters::Reverb& p) { set(p.send, 0.6f); }},
    };
    const std::vector<float> in = sine(300, 0.3f, 330.0f);
    for (int type : {0, 1}) {
        for (const auto& [name, change] : cases) {
            SCOPED_TRACE(testing::Message() << "type " << type << ", " << name);
            Table tables[3];
            Reverb reverbs[2];
            for (Reverb& r : reverbs)
                r.prepare(kRate, 300);
            for (Table& t : tables) {
                set(t.params.reverb.send, 0.0f);
                setChoice(t.params.reverb.type, type);
            }
            std::mt19937 random(36);
            std::uniform_int_distribution<unsigned> length(1, 300);
            for (unsigned block = 0; block < kChange + 100; ++block) {
                if (block == kChange) {
                    for (Table& t : tables)
                        change(t.params.reverb);
                }
                const unsigned n = length(random);
                std::vector<float> out[2][2];
                for (int k = 0; k < 2; ++k) {
                    Parameters::Reverb& p = tables[k == 0 ? 0 : 1 + block % 2].params.reverb;
                    out[k][0].assign(in.begin(), in.begin() + n);
                    out[k][1] = out[k][0];
                    float* l = out[k][0].data();
                    float* r = out[k][1].data();
                    if (block >= 100)
                        reverbs[k].process(l, r, l, r, n, p);
                    else
                        reverbs[k].idle(l, r, l, r, n, p);
                    out[k][0].push_back(reverbs[k].resting() ? 1.0f : 0.0f);
                }
                ASSERT_TRUE(identical(out[0][0], out[1][0]) && identical(out[0][1], out[1][1])) << "block " << block;
            }
        }
    }
}

// A reverb woken from rest sounds exactly as one that ran over the silence; its tail plays out
// after the send closes and only then does it rest.
TEST(EffectRest, ReverbWakesAsARunningReverbAndNeverCutsATail)
{
    for (int type : {0, 1}) {
        SCOPED_TRACE(type);
        Pair<Reverb> pair;
        for (Table& t : pair.tables) {
            setChoice(t.params.reverb.type, type);
            set(t.params.reverb.time, 0.1f);
        }
        constexpr unsigned kOpen = 30, kClose = 50, kBlocks = 2400;
        auto automate = [](unsigned block, Parameters& p, TestClock&) {
            set(p.reverb.send, block >= kOpen && block < kClose ? 0.7f : 0.0f);
        };
        const unsigned frames = kBlocks * kBlock;
        const auto in = silenced(sine(kClose * kBlock, 0.3f, 330.0f), 0, kOpen + 2);
        Stereo running;
        const Stereo out = pair.render(in, in, frames, automate, runReverb, &running);
        EXPECT_EQ(pair.twinRested, 0u);

        EXPECT_TRUE(pair.rested[0] && pair.rested[kOpen - 1]);
        const std::size_t restStart =
            std::find(pair.rested.begin() + kOpen, pair.rested.end(), true) - pair.rested.begin();
        ASSERT_LT(restStart, kBlocks) << "rests once the tail has ended";
        EXPECT_GT(restStart, kClose + 1024) << "not before the quiet stretch";
        EXPECT_TRUE(identical(out.left, running.left, restStart * kBlock));
        EXPECT_TRUE(identical(out.right, running.right, restStart * kBlock));
        EXPECT_GT(DspTest::rms(std::vector<float>(out.left.begin() + kClose * kBlock, out.left.begin() + (kClose + 40) * kBlock)),
                  1e-3)
            << "the tail after the send closed";
        EXPECT_LT(maxDifference(out.left, running.left), 1e-8);
        EXPECT_LT(boundaryJump(out.left, {kOpen, kClose, restStart}), 1.05);
    }
}

// The chorus keeps writing its input into its line while it rests, so a wet amount that opens
// finds the line as a running chorus's. Only the line's low pass restarts from the last samples
// at the current delay, where the running one followed the sweep: the outputs agree far below
// hearing (-100 dB), with no click at either switch, and the rate read-back never stopped.
TEST(EffectRest, ChorusWakesOnARunningLineWithoutClicks)
{
    Pair<Chorus> pair;
    for (Table& t : pair.tables) {
        set(t.params.chorus.depth, 0.7f);
        set(t.params.chorus.lfo.rate, 0.6f);
    }
    auto automate = [](unsigned block, Parameters& p, TestClock&) {
        set(p.chorus.wet, (block >= 20 && block < 40) || block >= 60 ? 0.7f : 0.0f);
    };
    const unsigned frames = 80 * kBlock;
    const auto in = sine(frames, 0.5f, 220.0f);
    Stereo running;
    const Stereo out = pair.render(in, {}, frames, automate, runChorus, &running);

    EXPECT_EQ(pair.twinRested, 0u);
    EXPECT_TRUE(pair.rested[0] && pair.rested[19]);
    EXPECT_FALSE(pair.rested[20]);
    // Wet back at 0: the crossfade glides down over blocks 40 and 41 (10 ms), then the chorus rests.
    EXPECT_FALSE(pair.rested[40] || pair.rested[41]);
    EXPECT_TRUE(pair.rested[42] && pair.rested[59]);
    EXPECT_FALSE(pair.rested[60]);
    EXPECT_LT(maxDifference(out.left, running.left), 1e-5);
    EXPECT_LT(maxDifference(out.right, running.right), 1e-5);
    for (const auto* x : {&out.left, &out.right})
        EXPECT_LT(boundaryJump(*x, {20, 40, 42, 60}), 1.05);
    EXPECT_EQ(pair.modules[0].rateOutput().value(), pair.modules[1].rateOutput().value());
}

// A chorus resting on the dry signal that reads no setting rests as the block before did, moving
// only its sweeps and its line. One that reads its settings every block (its table alternates
// between two alike) is compared with one that reads them only after a store, in blocks of a
// seeded walk of 0 to 40 frames, idle ones first: now and then the wet amount opens or closes, a
// sweep setting, the fixed time or feedback or the sample rate moves, the chorus is switched off
// or reset. Every block must give the same samples, rest flag and rate level.
TEST(EffectRest, ChorusRestingWithoutStoresMatchesOneReadingEveryBlock)
{
    constexpr unsigned kBlocks = 6000;
    constexpr unsigned kIdle = 60;
    auto toggle = [](Parameter& parameter, float a, float b) { set(parameter, parameter.normalizedValue() == a ? b : a); };
    using TableChange = std::function<void(Parameters::Chorus&)>;
    const TableChange tableChanges[] = {
        [](Parameters::Chorus& p) { set(p.wet, 0.6f); },
        [](Parameters::Chorus& p) { set(p.wet, 0.0f); },
        [](Parameters::Chorus& p) { set(p.wet, 0.0f); },
        [&](Parameters::Chorus& p) { toggle(p.depth, 0.3f, 0.8f); },
        [&](Parameters::Chorus& p) { toggle(p.lfo.rate, 0.2f, 0.9f); },
        [&](Parameters::Chorus& p) { toggle(p.spread, 0.1f, 0.7f); },
        [](Parameters::Chorus& p) { p.fixedTime = p.fixedTime == 0.25f ? 0.7f : 0.25f; },
        [](Parameters::Chorus& p) { p.fixedFeedback = 0.4f; },
        [](Parameters::Chorus& p) { p.fixedFeedback = 0.0f; },
        [](Parameters::Chorus& p) { p.fixedFeedback = 0.0f; },
        [](Parameters::Chorus& p) { p.enabled = false; },
        [](Parameters::Chorus& p) { p.enabled = true; },
        [](Parameters::Chorus& p) { p.enabled = true; },
    };
    // Changes of each module, or of the sample rate it is prepared for.
    using ModuleChange = std::function<void(Chorus&, float&)>;
    const ModuleChange moduleChanges[] = {
        [](Chorus& c, float& rate) {
            rate = rate == kRate ? 44100.0f : kRate;
            c.prepare(rate, 40);
        },
        [](Chorus& c, float&) { c.reset(); },
    };
    constexpr unsigned kChanges = std::size(tableChanges) + std::size(moduleChanges);
    Table tables[3];
    TestClock clocks[2];
    Chorus choruses[2];
    float rates[2] = {kRate, kRate};
    for (Chorus& c : choruses)
        c.prepare(kRate, 40);
    for (Table& t : tables) {
        set(t.params.chorus.wet, 0.0f);
        set(t.params.chorus.depth, 0.8f);
        t.params.chorus.fixedTime = 0.25f;
    }
    const std::vector<float> in = noise(40, 0.5f);
    const std::vector<float> silence(40, 0.0f);
    std::mt19937 random(37);
    std::uniform_int_distribution<unsigned> length(0, 40);
    std::uniform_int_distribution<unsigned> pick(0, 20 * kChanges - 1);
    unsigned rested = 0;
    for (unsigned block = 0; block < kBlocks; ++block) {
        const unsigned change = pick(random);
        if (change < std::size(tableChanges)) {
            for (Table& t : tables)
                tableChanges[change](t.params.chorus);
        } else if (change < kChanges) {
            for (int k = 0; k < 2; ++k)
                moduleChanges[change - std::size(tableChanges)](choruses[k], rates[k]);
        }
        const unsigned n = length(random);
        std::vector<float> out[2][2];
        for (int k = 0; k < 2; ++k) {
            const Parameters::Chorus& p = tables[k == 0 ? 0 : 1 + block % 2].params.chorus;
            out[k][0].assign(n, 0.0f);
            out[k][1].assign(n, 0.0f);
            if (block < kIdle)
                choruses[k].idle(silence.data(), n, clocks[k], p);
            else
                choruses[k].process(out[k][0].data(), out[k][1].data(), in.data(), n, clocks[k], p);
            clocks[k].advance(n);
            out[k][0].push_back(choruses[k].resting() ? 1.0f : 0.0f);
            out[k][1].push_back(choruses[k].rateOutput().value());
        }
        rested += block >= kIdle && choruses[0].resting();
        ASSERT_TRUE(identical(out[0][0], out[1][0]) && identical(out[0][1], out[1][1])) << "block " << block;
    }
    EXPECT_GT(rested, kBlocks / 5) << "the walk rests for long stretches";
}

// The instrument's chain hands a reverb the delay's sides as sides plus +0 wherever the delay
// answers that it rested. Over an input holding -0s, a delay resting, switched off or sending, and
// each reverb type resting or running, the reverb so told gives the bits of one that adds +0
// itself, and the delay answers a rest exactly when its sides are its input plus +0.
TEST(EffectRest, ReverbAfterARestingDelayKeepsTheSumsItWouldMake)
{
    std::vector<float> in = noise(400, 0.3f);
    for (std::size_t i = 0; i < in.size(); i += 3)
        in[i] = -0.0f;
    enum class DelayState { Resting, Off, Sending };
    for (DelayState state : {DelayState::Resting, DelayState::Off, DelayState::Sending}) {
        for (float reverbSend : {0.0f, 0.5f}) {
            for (int type : {0, 1}) {
                SCOPED_TRACE(testing::Message() << "delay " << static_cast<int>(state) << ", reverb send "
                                                << reverbSend << ", type " << type);
                Table tables[2];
                Delay delays[2];
                Reverb reverbs[2];
                TestClock clocks[2];
                for (int k = 0; k < 2; ++k) {
                    Parameters& p = tables[k].params;
                    set(p.delay.send, state == DelayState::Sending ? 0.5f : 0.0f);
                    p.delay.enabled = state != DelayState::Off;
                    set(p.reverb.send, reverbSend);
                    setChoice(p.reverb.type, type);
                    delays[k].prepare(kRate, 400);
                    reverbs[k].prepare(kRate, 400);
                }
                std::mt19937 random(35);
                std::uniform_int_distribution<unsigned> length(1, 400);
                for (unsigned block = 0; block < 60; ++block) {
                    const unsigned n = length(random);
                    std::vector<float> out[2][2];
                    for (int k = 0; k < 2; ++k) {
                        Parameters& p = tables[k].params;
                        out[k][0].assign(in.begin(), in.begin() + n);
                        out[k][1] = out[k][0];
                        float* l = out[k][0].data();
                        float* r = out[k][1].data();
                        const bool rested = delays[k].process(l, r, l, r, n, clocks[k], p.delay, 2);
                        if (k == 0) {
                            ASSERT_EQ(rested, state == DelayState::Resting) << "block " << block;
                            for (unsigned i = 0; i < n && rested; ++i)
                                ASSERT_EQ(std::bit_cast<std::uint32_t>(l[i]),
                                          std::bit_cast<std::uint32_t>(in[i] + 0.0f)) << "block " << block;
                        }
                        reverbs[k].process(l, r, l, r, n, p.reverb, k == 0 && rested);
                        clocks[k].advance(n);
                    }
                    ASSERT_TRUE(identical(out[0][0], out[1][0]) && identical(out[0][1], out[1][1]))
                        << "block " << block;
                }
            }
        }
    }
}

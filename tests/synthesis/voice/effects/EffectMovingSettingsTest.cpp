// The effects sound as their stored references (tests/synthesis/voice/references/, see
// tests/common/SoundReference.h) while every setting and the tempo keep moving: the values an
// effect works out once and keeps must always be those it would work out afresh. Each script
// passes through the idle path, running and resting blocks and two resets, in blocks of one size
// or of mixed sizes, at the sample rate the effect was prepared for (the mixed one at 44.1 kHz). Beside the sound, each block's read-backs (LFO levels, smoothed
// delay times, the reverb type in use) and whether it rested are kept as a second reference, one
// frame a block.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "synthesis/voice/effects/Chorus.h"
#include "synthesis/voice/effects/Delay.h"
#include "synthesis/voice/effects/Reverb.h"
#include "tests/common/SoundReference.h"
#include "EffectFixture.h"

namespace {

using namespace EffectTest;
using Lumora::Corvane::Module::Chorus;
using Lumora::Corvane::Module::Delay;
using Lumora::Corvane::Module::Reverb;

// Frames of the idle start, of the running middle, of the closed, silent stretch after it, and of
// the settings open again. The effects are reset in the running middle, and once more when the
// sends' ramps have settled closed, so that the send effects may rest from their cleared lines.
constexpr unsigned kIdleEnd = 4000;
constexpr unsigned kRunEnd = 48000;
constexpr unsigned kClosedEnd = 96000;
constexpr unsigned kFrames = kClosedEnd + 20000;
constexpr unsigned kResets[] = {24000, kRunEnd + 4800};

class Random {
public:
    std::uint32_t next()
    {
        state_ = state_ * 1664525u + 1013904223u;
        return state_ >> 8;
    }
    bool oneIn(unsigned n) { return next() % n == 0; }
    // A setting: often an end of the range, where the effects skip work, otherwise anywhere in it.
    float setting()
    {
        const std::uint32_t r = next() % 8;
        return r == 0 ? 0.0f : r == 1 ? 1.0f : static_cast<float>(next() % 10000) / 9999.0f;
    }

private:
    std::uint32_t state_ = 2024;
};

struct Knob {
    Parameter* parameter;
    int choices; // 0 for a continuous setting, else the number of integer values
};

// Moves one knob or the tempo now and then.
void automate(Random& random, const std::vector<Knob>& knobs, TestClock& clock)
{
    if (random.oneIn(8)) {
        const Knob& k = knobs[random.next() % knobs.size()];
        if (k.choices > 0)
            setChoice(*k.parameter, static_cast<int>(random.next() % static_cast<unsigned>(k.choices)));
        else
            set(*k.parameter, random.setting());
    }
    if (random.oneIn(40)) {
        static const double kTempi[] = {120.0, 93.5, 171.0, 0.0};
        clock.setTempo(kTempi[random.next() % 4]);
    }
}

enum class Pattern { Block32, Block64, Block256, Mixed };

std::vector<unsigned> blockSizes(Pattern pattern)
{
    switch (pattern) {
    case Pattern::Block32: return {32};
    case Pattern::Block64: return {64};
    case Pattern::Block256: return {256};
    case Pattern::Mixed: break;
    }
    return {32, 64, 17, 256, 1, 128, 96, 32};
}

float rateOf(Pattern pattern)
{
    return pattern == Pattern::Mixed ? 44100.0f : kRate;
}

std::string nameOf(Pattern pattern)
{
    static const char* kNames[] = {"block32", "block64", "block256", "mixed"};
    return kNames[static_cast<int>(pattern)];
}

struct Block {
    unsigned frames;
    bool idle; // the idle start
};

// An effect under a script: the settings that move while it is closed and, with those that open
// it, while it runs, what to set at the start of each stretch (0 idle, 1 running, 2 closed, 3 open
// again), and its block.
struct Script {
    Script(std::vector<Knob> closed, const std::vector<Knob>& opening) : knobs(closed), closedKnobs(std::move(closed))
    {
        knobs.insert(knobs.end(), opening.begin(), opening.end());
    }

    std::vector<Knob> knobs;
    std::vector<Knob> closedKnobs;
    std::function<void(int phase)> enter;
    std::function<void()> reset;
    // Renders one block in place and appends its read-backs, the last of them whether it rested.
    std::function<void(const Block&, float* l, float* r, std::vector<float>& readbacks)> run;
};

struct Render {
    SoundReference::Channels sound;
    SoundReference::Channels readbacks; // one channel per read-back, one frame per block
    unsigned rested = 0;
};

Render renderSchedule(Pattern pattern, TestClock& clock, const Script& script)
{
    Random random;
    const std::vector<unsigned> sizes = blockSizes(pattern);
    const std::vector<float> signal = noise(kFrames, 0.5f);
    Render render;
    render.sound.assign(2, std::vector<float>(kFrames));
    std::vector<float> blockReadbacks;
    int phase = -1;
    unsigned nextReset = 0;
    for (unsigned at = 0, b = 0; at < kFrames; ++b) {
        const unsigned frames = std::min(sizes[b % sizes.size()], kFrames - at);
        const int nowPhase = at < kIdleEnd ? 0 : at < kRunEnd ? 1 : at < kClosedEnd ? 2 : 3;
        if (nowPhase != phase) {
            phase = nowPhase;
            script.enter(phase);
        }
        const bool running = phase == 1 || phase == 3;
        automate(random, running ? script.knobs : script.closedKnobs, clock);
        // The signal comes in bursts, so that the effects meet silent input while running too.
        const bool sounding = running && (at / 3000) % 3 != 2;
        float* l = render.sound[0].data() + at;
        float* r = render.sound[1].data() + at;
        for (unsigned i = 0; i < frames; ++i) {
            l[i] = sounding ? signal[at + i] : 0.0f;
            r[i] = sounding ? 0.5f * signal[kFrames - 1 - at - i] : 0.0f;
        }
        if (nextReset < std::size(kResets) && at >= kResets[nextReset]) {
            ++nextReset;
            script.reset();
        }
        blockReadbacks.clear();
        script.run(Block{frames, phase == 0}, l, r, blockReadbacks);
        render.readbacks.resize(blockReadbacks.size());
        for (std::size_t k = 0; k < blockReadbacks.size(); ++k)
            render.readbacks[k].push_back(blockReadbacks[k]);
        render.rested += blockReadbacks.back() != 0.0f;
        clock.advance(frames);
        at += frames;
    }
    return render;
}

const SoundReference::Store kReferences(CORVANE_SOURCE_DIR "/tests/synthesis/voice/references");

// Prepares the effect for the pattern's rate, runs the script over it (its resets reset the effect)
// and compares what it gave with the references.
template <class Effect>
void expectAsReferences(const std::string& effect, Pattern pattern, Effect& module, TestClock& clock, Script& script)
{
    module.prepare(rateOf(pattern), 256);
    script.reset = [&] { module.reset(); };
    const Render render = renderSchedule(pattern, clock, script);
    const std::string name = "effect_" + effect + "_" + nameOf(pattern);
    ASSERT_TRUE(clean(Stereo{render.sound[0], render.sound[1]}));
    EXPECT_TRUE(kReferences.matches(name, render.sound));
    EXPECT_TRUE(kReferences.matches(name + "_readbacks", render.readbacks));
    EXPECT_GT(render.rested, 0u);
}

class EffectMovingSettings : public testing::TestWithParam<Pattern> {};

} // namespace

TEST_P(EffectMovingSettings, ChorusSoundsAsItsReference)
{
    Table table;
    TestClock clock;
    Chorus chorus;
    Parameters::Chorus& p = table.params.chorus;
    Script script({{&p.depth, 0}, {&p.spread, 0}, {&p.lfo.rate, 0}}, {{&p.wet, 0}});
    script.enter = [&](int phase) {
        set(p.wet, phase == 2 ? 0.0f : 0.6f);
        p.fixedFeedback = phase == 3 ? 0.4f : 0.0f;
        p.fixedTime = phase == 3 ? 0.6f : 0.25f;
    };
    script.run = [&](const Block& b, float* l, float* r, std::vector<float>& readbacks) {
        if (b.idle)
            chorus.idle(l, b.frames, clock, p);
        else
            chorus.process(l, r, l, b.frames, clock, p);
        readbacks = {chorus.rateOutput().value(), chorus.resting() ? 1.0f : 0.0f};
    };
    expectAsReferences("chorus", GetParam(), chorus, clock, script);
}

TEST_P(EffectMovingSettings, DelaySoundsAsItsReference)
{
    Table table;
    TestClock clock;
    Delay delay;
    Parameters::Delay& p = table.params.delay;
    Script script({{&p.timeL, 8},
                   {&p.timeR, 8},
                   {&p.timeModDepth, 0},
                   {&p.timeModLfo.rate, 0},
                   {&p.crossFeedback, 0},
                   {&p.hiDamp, 0},
                   {&p.hpf, 0},
                   {&p.filter.wet, 0},
                   {&p.filter.freq, 0},
                   {&p.filter.reso, 0},
                   {&p.filter.modDepth, 0},
                   {&p.filter.lfo.rate, 0},
                   {&p.filter.drive, 0}},
                  {{&p.send, 0}, {&p.feedback, 0}});
    script.enter = [&](int phase) {
        set(p.send, phase == 2 ? 0.0f : phase == 0 ? 0.7f : 0.0f);
        set(p.feedback, phase == 2 ? 0.0f : 0.6f);
    };
    script.run = [&](const Block& b, float* l, float* r, std::vector<float>& readbacks) {
        if (b.idle)
            delay.idle(b.frames, clock, p, 2);
        else
            delay.process(l, r, l, r, b.frames, clock, p, 2);
        readbacks = {delay.timeModRateOutput().value(), delay.filterRateOutput().value(), delay.smoothedTime(0),
                     delay.smoothedTime(1), delay.resting() ? 1.0f : 0.0f};
    };
    expectAsReferences("delay", GetParam(), delay, clock, script);
}

TEST_P(EffectMovingSettings, ReverbSoundsAsItsReference)
{
    Table table;
    TestClock clock;
    Reverb reverb;
    Parameters::Reverb& p = table.params.reverb;
    Script script({{&p.predelay, 0}, {&p.time, 0}, {&p.hiDamp, 0}, {&p.hpf, 0}}, {{&p.send, 0}, {&p.type, 2}});
    script.enter = [&](int phase) {
        set(p.send, phase == 2 ? 0.0f : 0.7f);
        setChoice(p.type, 1);
        set(p.time, phase == 2 ? 0.0f : 0.5f);
    };
    script.run = [&](const Block& b, float* l, float* r, std::vector<float>& readbacks) {
        if (b.idle)
            reverb.idle(l, r, l, r, b.frames, p);
        else
            reverb.process(l, r, l, r, b.frames, p);
        readbacks = {static_cast<float>(reverb.lastType()), reverb.resting() ? 1.0f : 0.0f};
    };
    expectAsReferences("reverb", GetParam(), reverb, clock, script);
}

INSTANTIATE_TEST_SUITE_P(Scripts, EffectMovingSettings,
                         testing::Values(Pattern::Block32, Pattern::Block64, Pattern::Block256, Pattern::Mixed),
                         [](const testing::TestParamInfo<Pattern>& info) { return nameOf(info.param); });

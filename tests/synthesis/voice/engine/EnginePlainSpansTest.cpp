// A short block that continues a span whose opening found it plain (quiet sources, the route through
// the filter, the amplifier sustaining or on a known slope) skips the questions the opening answered.
// A walk that moves what those answers depend on between blocks of 1..300 frames sounds as its stored
// reference, rendered where every such block asked them all again: a block left plain after what
// made it so moved would miss the move.
#include <gtest/gtest.h>

#include <random>

#include "EngineFixture.h"
#include "SoundIds.h"
#include "synthesis/dsp/noise/NoiseOsc.h"

using namespace EngineTest;

namespace {

constexpr int kPortamento = 2210;
constexpr int kAmpDecay = 10603;
constexpr int kAmpSustain = 10604;

// What a plain span depends on: the sources' levels and shares, the route, the amplifier's times and
// level (which decide its course), the voice count (steals and fades), the glide and the engine version.
constexpr int kMoved[] = {NoiseLevel, ResonatorOsc, ResonatorRoute, AmpAttack,  AmpRelease,  AmpLevel,
                          kAmpDecay,  kAmpSustain,  OscLevel,       WaveMix,    FilterFreq,  FilterDrive,
                          VoiceCount, kPortamento,  EngineVersion};

// What a step does besides its notes and stores.
enum class Action { None, PitchBend, Kill, Reallocate };

struct Step {
    ScriptStep script;
    Action action = Action::None;
    int bend = 8192;
    float rate = EngineRig::kRate;
};

// A host's block length: it holds for a while, mostly a multiple of 8 below a span (the blocks that go
// plain), else any length up to 40 or now and then a span or more; a block of another length may cut in.
class BlockLengths {
public:
    unsigned next(std::mt19937& rng) {
        if (rng() % 40 == 0)
            length_ = pick(rng);
        return rng() % 20 == 0 ? pick(rng) : length_;
    }

private:
    static unsigned pick(std::mt19937& rng) {
        const unsigned kind = rng() % 10;
        if (kind < 6)
            return 8 * (1 + rng() % 15);
        if (kind < 9)
            return 1 + rng() % 40;
        return 128 + rng() % 173;
    }

    unsigned length_ = 32;
};

std::vector<Step> walk(unsigned seed, unsigned steps) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    std::vector<int> held;
    std::vector<Step> script;
    BlockLengths lengths;
    for (unsigned s = 0; s < steps; ++s) {
        Step step;
        step.script.frames = lengths.next(rng);
        walkNotes(rng, held, step.script, 0.03f, 0.02f);
        if (unit(rng) < 0.015f) {
            const int id = kMoved[rng() % std::size(kMoved)];
            // The engine version takes 0 or now and then 1 (the first, which samples modulation once per
            // block); the noise and the resonator's share are mostly off, as plain spans need them.
            const bool source = id == NoiseLevel || id == ResonatorOsc;
            float value = rng() % 3 == (source ? 0u : 1u) ? unit(rng) : 0.0f;
            if (id == EngineVersion)
                value = rng() % 4 == 0 ? 1.0f / 127.0f : 0.0f;
            if (id == ResonatorRoute) // mostly through the filter (1), else around it (0)
                value = rng() % 4 == 0 ? 0.0f : 1.0f / 127.0f;
            step.script.stores.emplace_back(id, value);
        }
        const float roll = unit(rng);
        if (roll < 0.01f) {
            step.action = Action::PitchBend;
            step.bend = static_cast<int>(rng() % 16384);
        } else if (roll < 0.0125f) {
            step.action = Action::Kill;
        } else if (roll < 0.015f) {
            step.action = Action::Reallocate;
            step.rate = rng() % 2 == 0 ? 48000.0f : EngineRig::kRate;
        }
        script.push_back(std::move(step));
    }
    return script;
}

// The white noise draws from a generator of its own, which the rig leaves where it stands.
void reseedNoise() {
    Lumora::DSP::OSC::NoiseOsc::generator.store(Lumora::DSP::XorAddGenerator());
}

Stereo render(const std::vector<Step>& script) {
    EngineRig rig(512);
    reseedNoise();
    Stereo all;
    for (const Step& step : script) {
        ScriptStep block = step.script;
        switch (step.action) {
        case Action::PitchBend:
            block.events.push_back({0, 0xE0, step.bend & 127, step.bend >> 7});
            break;
        case Action::Kill:
            rig.reallocate(rig.rate(), true);
            break;
        case Action::Reallocate:
            rig.reallocate(step.rate, false);
            break;
        case Action::None:
            break;
        }
        playStep(rig, block, all);
    }
    return all;
}

const SoundReference::Store kReferences(CORVANE_SOURCE_DIR "/tests/synthesis/voice/references");

} // namespace

TEST(EnginePlainSpans, PlainBlocksSoundAsAskingBlocks) {
    for (unsigned seed : {5u, 23u, 97u})
        expectStoredSound(kReferences, "plain_spans_walk_seed" + std::to_string(seed), render(walk(seed, 4000)));
}

// The amplifier's segments end inside spans of plain blocks: an attack of about 400 samples, a decay of
// about 1100 to a sustain, a release, for block lengths that do and do not divide a span.
TEST(EnginePlainSpans, SegmentsEndingWithinASpanSoundAsWhenAsked) {
    struct Times {
        float attack, decay, sustain;
    };
    const Times cases[] = {{0.03f, 0.05f, 0.5f}, {0.0f, 0.02f, 0.0f}, {0.1f, 0.3f, 0.8f}};
    const std::vector<Event> chord = {noteOn(0, 48), noteOn(0, 55), noteOn(700, 60), noteOff(9000, 48),
                                      noteOff(12000, 55), noteOff(15000, 60)};
    Stereo all;
    for (const Times& t : cases) {
        for (unsigned block : {8u, 24u, 32u, 40u, 64u, 96u, 120u}) {
            EngineRig rig(512);
            reseedNoise();
            rig.set(AmpAttack, t.attack);
            rig.set(kAmpDecay, t.decay);
            rig.set(kAmpSustain, t.sustain);
            append(all, rig.render(20000, block, chord));
        }
    }
    expectStoredSound(kReferences, "plain_spans_segments", all);
}

// A change of the filter's settings glides over several spans: a span that opens while they glide is
// not plain, and one that opens once they stand is. Chords held through moves of the cutoff, the
// resonance and the drive, in blocks that take the filter's one loop (multiples of 8) and blocks that
// do not, and across a change of rate.
TEST(EnginePlainSpans, FilterGlidesSoundAsWhenAsked) {
    constexpr int kFilterResonance = 10502;
    const int moved[] = {FilterFreq, kFilterResonance, FilterDrive};
    Stereo all;
    for (unsigned block : {32u, 40u, 24u, 20u}) {
        std::vector<Step> script;
        for (unsigned s = 0; s < 1600; ++s) {
            Step step;
            step.script.frames = block;
            if (s % 400 == 0)
                step.script.events = {noteOn(0, 48), noteOn(0, 55), noteOn(0, 62)};
            if (s % 400 == 399)
                step.script.events = {noteOff(0, 48), noteOff(0, 55), noteOff(0, 62)};
            if (s % 50 == 25)
                step.script.stores.emplace_back(moved[(s / 50) % 3], 0.2f + 0.1f * static_cast<float>((s / 50) % 7));
            if (s == 600) {
                step.action = Action::Reallocate;
                step.rate = 48000.0f;
            }
            script.push_back(std::move(step));
        }
        append(all, render(script));
    }
    expectStoredSound(kReferences, "plain_spans_filter_glides", all);
}

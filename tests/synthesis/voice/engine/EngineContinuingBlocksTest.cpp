// Blocks that continue a span go the ways the span's opening decided for it: the oscillator's steady
// read in registers without a look at its pitch or positions, the filter's stages in one loop. A seeded
// walk sounds as its stored reference, rendered where its continuing blocks asked at every level (the
// resonator's own sum, the filter's stages one by one).
#include <gtest/gtest.h>

#include <random>

#include "EngineFixture.h"
#include "SoundIds.h"
#include "synthesis/dsp/noise/NoiseOsc.h"

using namespace EngineTest;

namespace {

// Settings a continuing block's decisions depend on, each with values that keep the usual ways and
// values that leave them: the wave heard alone (0, 0.5, 1) or mixed, a detune that fades the outer
// voices in, the level, noise that sounds, and the filter's stages, drive and cutoff.
struct Move {
    int id;
    float values[4];
};
constexpr Move kMoves[] = {
    {WaveMix, {0.0f, 0.5f, 1.0f, 0.3f}},        {OscDetune, {0.0f, 0.0f, 0.2f, 0.0f}},
    {OscLevel, {1.0f, 0.7f, 0.0f, 0.9f}},       {NoiseLevel, {0.0f, 0.0f, 0.0f, 0.3f}},
    {FilterType, {1.0f / 127.0f, 0.0f, 1.0f / 127.0f, 1.0f / 127.0f}},
    {FilterDrive, {0.0f, 0.5f, 0.0f, 0.8f}},    {FilterFreq, {0.3f, 0.6f, 1.0f, 0.45f}},
    {FilterEnvDepth, {0.5f, 0.5f, 0.9f, 0.5f}},
};

// What happens between two blocks besides the notes.
enum class Host { Nothing, NewRate, Restart };

struct Step {
    ScriptStep block;
    Host host = Host::Nothing;
    float rate = EngineRig::kRate;
};

// Blocks of 1..300 frames, most of them whole vectors of eight under a span (the decided ways want
// those), notes on and off, pitch bends, stores, and now and then render resources allocated again at
// another rate, released first (every voice killed) or not.
std::vector<Step> walk(unsigned seed, unsigned steps) {
    constexpr float kRates[] = {44100.0f, 48000.0f, 96000.0f};
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    std::vector<int> held;
    std::vector<Step> script;
    for (unsigned s = 0; s < steps; ++s) {
        Step step;
        const unsigned kind = rng() % 10;
        step.block.frames = kind < 6 ? 8 * (1 + rng() % 15) : kind < 9 ? 1 + rng() % 127 : 128 + rng() % 173;
        walkNotes(rng, held, step.block, 0.03f, 0.02f);
        if (unit(rng) < 0.03f) {
            const int bend = static_cast<int>(rng() % 16384);
            step.block.events.push_back({0, 0xE0, bend & 0x7F, bend >> 7});
        }
        if (unit(rng) < 0.06f) {
            const Move& m = kMoves[rng() % std::size(kMoves)];
            step.block.stores.emplace_back(m.id, m.values[rng() % 4]);
        }
        if (unit(rng) < 0.004f) {
            step.host = rng() % 2 == 0 ? Host::NewRate : Host::Restart;
            step.rate = kRates[rng() % std::size(kRates)];
            if (step.host == Host::Restart)
                held.clear();
        }
        script.push_back(std::move(step));
    }
    return script;
}

Stereo render(const std::vector<Step>& script, bool gliding) {
    EngineRig rig(512);
    Lumora::DSP::OSC::NoiseOsc::generator.store(Lumora::DSP::XorAddGenerator());
    // A small polyphony, so that notes take sounding voices over.
    rig.engine().instrument().setMaxPolyphony(3);
    if (gliding) {
        rig.engine().instrument().setPortamentoMode(Lumora::iInstrument::PORTAMENTO_ALWAYS);
        rig.engine().instrument().setPortamento(0.4f);
    }
    Stereo all;
    for (const Step& step : script) {
        if (step.host != Host::Nothing)
            rig.reallocate(step.rate, step.host == Host::Restart);
        playStep(rig, step.block, all);
    }
    return all;
}

const SoundReference::Store kReferences(CORVANE_SOURCE_DIR "/tests/synthesis/voice/references");

} // namespace

TEST(EngineContinuingBlocks, DecidedWaysSoundAsCheckedWays) {
    for (unsigned seed : {5u, 77u, 301u})
        expectStoredSound(kReferences, "continuing_blocks_walk_seed" + std::to_string(seed),
                          render(walk(seed, 4000), seed % 2 == 1));
}

// Cost of the instrument frame around the voices: dispatch, rendering a few sine voices,
// summing, volume and clipping, for blocks of 64, 128 and 512 frames.

#include <benchmark/benchmark.h>

#include <vector>

#include "engine/instrument/iInstrument.h"
#include "tests/engine/support/TestVoice.h"

namespace {

using Lumora::MidiBlock;
using Lumora::MidiMessage;
using Lumora::Testing::TestInstrument;
using Lumora::Testing::TestSetup;
using Lumora::Testing::TestVoice;

// Each run strikes `voices` notes at once outside the timed loop, so the timed blocks measure only
// the rendering of held voices, with no note starts. The notes are 48 + 3v, so eight voices take
// 48, 51, … 69, all distinct.
void renderVoices(benchmark::State& state) {
    const auto frames = static_cast<unsigned>(state.range(0));
    const auto voices = static_cast<int>(state.range(1));

    TestInstrument instrument(TestSetup{.shape = TestVoice::Shape::Sine, .level = 0.1f});
    instrument.allocateRenderResources(TestInstrument::kSampleRate);
    // 24 is above the largest voice count registered below (8).
    instrument.setMaxPolyphony(24);

    std::vector<std::vector<float>> buffers(2, std::vector<float>(frames));
    const std::vector<float*> outputs{buffers[0].data(), buffers[1].data()};
    MidiBlock chord;
    for (int v = 0; v < voices; ++v) {
        chord.push_back(Lumora::Testing::noteOn(48 + 3 * v));
    }
    const MidiBlock none;
    // This call renders the first block with the chord, so every note start falls before timing
    // begins.
    instrument.audioProcess({}, outputs, frames, TestInstrument::kSampleRate, instrument.clock, chord);

    for (auto _ : state) {
        // The `none` block is empty, so every timed call renders with no MIDI events.
        instrument.audioProcess({}, outputs, frames, TestInstrument::kSampleRate, instrument.clock, none);
        benchmark::DoNotOptimize(buffers[0].data());
        benchmark::ClobberMemory();
    }
    // Items are frames, so the reported rate reads as frames rendered per second.
    state.SetItemsProcessed(state.iterations() * frames);
}

// Every block a new note that steals the oldest voice, which then fades.
void renderWithStealing(benchmark::State& state) {
    const auto frames = static_cast<unsigned>(state.range(0));
    TestInstrument instrument(TestSetup{.shape = TestVoice::Shape::Sine, .level = 0.1f});
    instrument.allocateRenderResources(TestInstrument::kSampleRate);

    std::vector<std::vector<float>> buffers(2, std::vector<float>(frames));
    const std::vector<float*> outputs{buffers[0].data(), buffers[1].data()};
    std::vector<MidiBlock> blocks;
    // This gives 60 single-note blocks (notes 36 to 95); the loop plays them in turn.
    for (int n = 36; n < 96; ++n) {
        blocks.push_back({Lumora::Testing::noteOn(n)});
    }
    size_t next = 0;
    for (auto _ : state) {
        instrument.audioProcess({}, outputs, frames, TestInstrument::kSampleRate, instrument.clock,
                                blocks[next]);
        // After block 59 the index wraps to 0, so note 36 comes round again.
        next = (next + 1) % blocks.size();
        benchmark::DoNotOptimize(buffers[0].data());
    }
    state.SetItemsProcessed(state.iterations() * frames);
}

} // namespace

// ArgsProduct makes nine runs, one for each pair of block length and voice count.
BENCHMARK(renderVoices)->ArgsProduct({{64, 128, 512}, {1, 4, 8}});
BENCHMARK(renderWithStealing)->Arg(64)->Arg(128)->Arg(512);

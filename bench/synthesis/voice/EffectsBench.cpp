// Each effect module over one block of a stereo voice mix, at the block sizes a host asks for;
// items are samples (frames), so the rate reads as samples per second.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/clock/Clock.h"
#include "engine/parameter/ParameterManager.h"
#include "synthesis/voice/effects/Chorus.h"
#include "synthesis/voice/effects/Delay.h"
#include "synthesis/voice/effects/Reverb.h"
#include "synthesis/voice/parameters/Parameters.h"

namespace {

using namespace Lumora;
using namespace Lumora::Corvane::Module;

constexpr float kRate = 48000.0f;

struct Table {
    ParameterManager manager{"EffectsBench", 2, nullptr};
    Corvane::Parameters params{&manager};
};

void set(Parameter& p, float normalized)
{
    p.setNormalizedValue(normalized, ParameterObserver::Token::Document, AutomationEventType::None);
}

std::vector<float> signal(std::size_t n, float hz)
{
    std::vector<float> x(n);
    for (std::size_t i = 0; i < n; ++i)
        x[i] = 0.5f * std::sin(6.2831853f * hz * static_cast<float>(i) / kRate);
    return x;
}

void processBlock(Delay& delay, float* outL, float* outR, const float* inL, const float* inR, unsigned n,
                  const Clock& clock, Corvane::Parameters::Delay& p)
{
    delay.process(outL, outR, inL, inR, n, clock, p, 2);
}

void processBlock(Reverb& reverb, float* outL, float* outR, const float* inL, const float* inR, unsigned n,
                  const Clock&, const Corvane::Parameters::Reverb& p)
{
    reverb.process(outL, outR, inL, inR, n, p);
}

// Runs a stereo effect over blocks of n frames of two sines, 220 Hz left and 330 Hz right.
template <class Effect, class EffectParameters>
void runStereo(benchmark::State& state, Effect& effect, EffectParameters& p, unsigned n)
{
    Clock clock;
    effect.prepare(kRate, n);
    const auto inL = signal(n, 220.0f);
    const auto inR = signal(n, 330.0f);
    std::vector<float> left(n), right(n);
    for (auto _ : state) {
        processBlock(effect, left.data(), right.data(), inL.data(), inR.data(), n, clock, p);
        benchmark::DoNotOptimize(left.data());
        benchmark::DoNotOptimize(right.data());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * n);
}

void BM_Chorus(benchmark::State& state)
{
    const auto n = static_cast<unsigned>(state.range(0));
    Table table;
    set(table.params.chorus.wet, 0.6f);
    set(table.params.chorus.depth, 0.7f);
    Clock clock;
    Chorus chorus;
    chorus.prepare(kRate, n);
    const auto in = signal(n, 220.0f);
    std::vector<float> left(n), right(n);
    for (auto _ : state) {
        chorus.process(left.data(), right.data(), in.data(), n, clock, table.params.chorus);
        benchmark::DoNotOptimize(left.data());
        benchmark::DoNotOptimize(right.data());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * n);
}

// filter: 0 echoes only, 1 with the filter section and drive on the echoes.
void BM_Delay(benchmark::State& state)
{
    const auto n = static_cast<unsigned>(state.range(0));
    Table table;
    auto& p = table.params.delay;
    set(p.send, 0.7f);
    set(p.timeModDepth, 0.3f);
    if (state.range(1) != 0) {
        set(p.filter.wet, 0.7f);
        set(p.filter.modDepth, 0.5f);
        set(p.filter.drive, 0.5f);
    }
    Delay delay;
    runStereo(state, delay, p, n);
}

// type: 0 compact mono network, 1 stereo reverb.
void BM_Reverb(benchmark::State& state)
{
    const auto n = static_cast<unsigned>(state.range(0));
    Table table;
    auto& p = table.params.reverb;
    set(p.send, 0.7f);
    set(p.type, static_cast<float>(state.range(1)) / 127.0f);
    Reverb reverb;
    runStereo(state, reverb, p, n);
}

// The engine's own sound: chorus at wet 0, delay and reverb (type 1) at send 0, run as in the
// instrument. rest: 1 each may rest while not heard; 0 the wet amount and the sends are held ajar
// (1e-7, far below hearing), which keeps every effect from resting: each computes its block in
// full.
void BM_SwitchedOffChain(benchmark::State& state)
{
    const auto n = static_cast<unsigned>(state.range(0));
    const bool rest = state.range(1) != 0;
    Table table;
    Clock clock;
    Chorus chorus;
    Delay delay;
    Reverb reverb;
    chorus.prepare(kRate, n);
    delay.prepare(kRate, n);
    reverb.prepare(kRate, n);
    const auto in = signal(n, 220.0f);
    std::vector<float> left(n), right(n);
    auto& p = table.params;
    if (!rest) {
        set(p.chorus.wet, 1e-7f);
        set(p.delay.send, 1e-7f);
        set(p.reverb.send, 1e-7f);
    }
    for (auto _ : state) {
        chorus.process(left.data(), right.data(), in.data(), n, clock, p.chorus);
        delay.process(left.data(), right.data(), left.data(), right.data(), n, clock, p.delay, 2);
        reverb.process(left.data(), right.data(), left.data(), right.data(), n, p.reverb);
        benchmark::DoNotOptimize(left.data());
        benchmark::DoNotOptimize(right.data());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * n);
}

} // namespace

BENCHMARK(BM_Chorus)->Arg(64)->Arg(128)->Arg(512);
BENCHMARK(BM_Delay)->ArgsProduct({{64, 128, 512}, {0, 1}})->ArgNames({"frames", "filter"});
BENCHMARK(BM_Reverb)->ArgsProduct({{64, 128, 512}, {0, 1}})->ArgNames({"frames", "type"});
BENCHMARK(BM_SwitchedOffChain)->ArgsProduct({{256}, {0, 1}})->ArgNames({"frames", "rest"});

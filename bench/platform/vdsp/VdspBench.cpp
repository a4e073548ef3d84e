/*
 * Times each Vdsp routine on blocks of 64, 128 and 512 floats of seeded pseudo-random noise, and
 * reports samples processed per second. Each benchmark builds its inputs once, outside the timed
 * loop, then makes one call per iteration. DoNotOptimize and ClobberMemory stop the compiler from
 * dropping calls whose output is otherwise never read.
 */
#include "platform/vdsp/Vdsp.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace Vdsp = Platform::Vdsp;

namespace {

// A linear congruential step, so the same seed always gives the same samples. Different seeds keep
// the two operands of a binary routine unequal.
std::vector<float> noise(size_t n, uint32_t seed)
{
    std::vector<float> v(n);
    for (auto& x : v) {
        seed = seed * 1664525u + 1013904223u;
        // The top 24 bits run from 0 to 2^24 − 1; dividing by 2^23 maps them onto [0, 2), and the
        // minus one shifts that to [-1, 1). For example, 2^23 gives 0.0.
        x = static_cast<float>(seed >> 8) / static_cast<float>(1u << 23) - 1.0f; // [-1, 1)
    }
    return v;
}

size_t blockSize(const benchmark::State& state)
{
    return static_cast<size_t>(state.range(0));
}

void reportSamples(benchmark::State& state)
{
    // Items are iterations times the block length, so the rate is samples per second, not calls.
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

void BM_Add(benchmark::State& state)
{
    const size_t n = blockSize(state);
    const auto a = noise(n, 1), b = noise(n, 2);
    std::vector<float> out(n);
    for (auto _ : state) {
        Vdsp::add(a.data(), b.data(), out.data(), n);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    reportSamples(state);
}

void BM_Multiply(benchmark::State& state)
{
    const size_t n = blockSize(state);
    const auto a = noise(n, 1), b = noise(n, 2);
    std::vector<float> out(n);
    for (auto _ : state) {
        Vdsp::multiply(a.data(), b.data(), out.data(), n);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    reportSamples(state);
}

void BM_ScaleInPlace(benchmark::State& state)
{
    const size_t n = blockSize(state);
    auto a = noise(n, 1);
    for (auto _ : state) {
        // Gain of exactly 1 keeps the buffer's values steady however long the run.
        Vdsp::scale(a.data(), 1.0f, a.data(), n);
        benchmark::DoNotOptimize(a.data());
        benchmark::ClobberMemory();
    }
    reportSamples(state);
}

void BM_RampMultiply(benchmark::State& state)
{
    const size_t n = blockSize(state);
    const auto a = noise(n, 1);
    std::vector<float> out(n);
    // For n = 64 this step is -0.015625.
    const float step = -1.0f / static_cast<float>(n);
    for (auto _ : state) {
        // The return value goes through DoNotOptimize, so the call cannot be removed even if its
        // result were otherwise unused.
        benchmark::DoNotOptimize(Vdsp::rampMultiply(a.data(), 1.0f, step, out.data(), n));
        benchmark::ClobberMemory();
    }
    reportSamples(state);
}

void BM_TableLookup(benchmark::State& state)
{
    const size_t n = blockSize(state);
    const size_t tableSize = 1024;
    const auto table = noise(tableSize, 3);
    const auto x = noise(n, 4);
    std::vector<float> out(n);
    // For the 1024-entry table this is 512.0f; it is passed as both float arguments of
    // tableLookup.
    const float half = static_cast<float>(tableSize) / 2.0f;
    for (auto _ : state) {
        Vdsp::tableLookup(x.data(), half, half, table.data(), tableSize, out.data(), n);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    reportSamples(state);
}

void BM_Biquad(benchmark::State& state)
{
    const size_t n = blockSize(state);
    const auto x = noise(n, 5);
    std::vector<float> y(n);
    const Vdsp::BiquadCoefficients lowPass{0.2066f, 0.4131f, 0.2066f, -0.3695f, 0.1958f};
    // The history is declared outside the loop, so whatever state biquad keeps in it carries over
    // from each block into the next.
    Vdsp::BiquadHistory h;
    for (auto _ : state) {
        Vdsp::biquad(lowPass, h, x.data(), y.data(), n);
        benchmark::DoNotOptimize(y.data());
        benchmark::ClobberMemory();
    }
    reportSamples(state);
}

} // namespace

// Each routine is registered at the same three block lengths as the instrument benchmarks, so the
// results can be compared with them.
BENCHMARK(BM_Add)->Arg(64)->Arg(128)->Arg(512);
BENCHMARK(BM_Multiply)->Arg(64)->Arg(128)->Arg(512);
BENCHMARK(BM_ScaleInPlace)->Arg(64)->Arg(128)->Arg(512);
BENCHMARK(BM_RampMultiply)->Arg(64)->Arg(128)->Arg(512);
BENCHMARK(BM_TableLookup)->Arg(64)->Arg(128)->Arg(512);
BENCHMARK(BM_Biquad)->Arg(64)->Arg(128)->Arg(512);

#include "engine/voice/VoiceSum.h"

#include <algorithm>
#include <cstring>

#include "platform/vdsp/Vdsp.h"

namespace Lumora {

namespace {

// The channels are added into running sums of eight samples, which a processor with AVX2 holds in
// one register each: a sample sees the same single-precision additions in the same order as a
// pass per channel would make, so the same bits, with one store per sample. Four such sums at a
// time take a channel's pointer once for 32 samples.
using Lanes = float __attribute__((vector_size(32)));
constexpr unsigned kLanes = sizeof(Lanes) / sizeof(float);
constexpr unsigned kRun = 4;

[[gnu::always_inline]] inline void add(Lanes& lanes, const float* p) {
    Lanes v;
    std::memcpy(&v, p, sizeof v);
    lanes += v;
}

// Samples [i, i + runs * kLanes) of the sum.
template <unsigned runs>
[[gnu::always_inline]] inline void sumLanes(const float* const* channels, std::size_t count, float* sum, unsigned i) {
    Lanes lanes[runs];
    std::memcpy(lanes, channels[0] + i, sizeof lanes);
    for (std::size_t k = 1; k < count; ++k) {
        const float* channel = channels[k] + i;
        for (unsigned r = 0; r < runs; ++r)
            add(lanes[r], channel + r * kLanes);
    }
    std::memcpy(sum + i, lanes, sizeof lanes);
}

[[gnu::always_inline]] inline void sumBody(const float* const* channels, std::size_t count, float* sum,
                                           unsigned frames) {
    unsigned i = 0;
    for (; i + kRun * kLanes <= frames; i += kRun * kLanes)
        sumLanes<kRun>(channels, count, sum, i);
    for (; i + kLanes <= frames; i += kLanes)
        sumLanes<1>(channels, count, sum, i);
    for (; i < frames; ++i) {
        float s = channels[0][i];
        for (std::size_t k = 1; k < count; ++k)
            s += channels[k][i];
        sum[i] = s;
    }
}

// Out of line, as the wide form is: inlined, its vectors on the stack had the render call's frame
// aligned to 32 bytes at every block.
[[gnu::noinline]] void sumNarrow(const float* const* channels, std::size_t count, float* sum, unsigned frames) {
    sumBody(channels, count, sum, frames);
}

#if defined(__x86_64__) && defined(__GNUC__)
#define LUMORA_WIDE_VOICE_SUM 1
[[gnu::target("avx2")]] void sumWide(const float* const* channels, std::size_t count, float* sum, unsigned frames) {
    sumBody(channels, count, sum, frames);
}

const bool wideSums = Platform::Vdsp::processorHasAvx2();
#endif

} // namespace

void sumInOrder(const float* const* channels, std::size_t count, float* sum, unsigned frames) {
    if (count == 0) {
        std::fill_n(sum, frames, 0.0f);
        return;
    }
#if defined(LUMORA_WIDE_VOICE_SUM)
    if (wideSums) {
        sumWide(channels, count, sum, frames);
        return;
    }
#endif
    sumNarrow(channels, count, sum, frames);
}

} // namespace Lumora

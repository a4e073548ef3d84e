#pragma once

// Steps on eight float lanes through AVX2 that the vector layer's wide loops share with loops
// elsewhere (only where the processor has AVX2, processorHasAvx2), and the one-sample steps their
// tails take.

#include <cmath>
#include <cstddef>

namespace Platform::Vdsp {

// maxMagnitude's step: a NaN never becomes the largest.
inline float largerMagnitude(float x, float largest)
{
    const float m = std::fabs(x);
    return m > largest ? m : largest;
}

} // namespace Platform::Vdsp

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>

namespace Platform::Vdsp {

// The largest of eight lanes none of which is NaN (a running maximum of magnitudes kept per lane),
// and 0 if that is larger: maxMagnitude's answer over the samples the lanes saw.
[[gnu::target("avx2"), gnu::always_inline]] inline float largestLane(__m256 lanes)
{
    alignas(32) float each[8];
    _mm256_store_ps(each, lanes);
    float result = 0.0f;
    for (float lane : each)
        result = lane > result ? lane : result;
    return result;
}

// A whole vector of eight samples, read and written as it stands.
struct WholeLanes {
    [[gnu::target("avx2"), gnu::always_inline]] __m256 load(const float* p) const { return _mm256_loadu_ps(p); }
    [[gnu::target("avx2"), gnu::always_inline]] void store(float* p, __m256 v) const { _mm256_storeu_ps(p, v); }
};

// The first `count` (1 to 7) lanes of a vector: the rest are read as 0 and never written, and
// memory beyond the block is not touched.
struct FirstLanes {
    __m256i mask;
    [[gnu::target("avx2"), gnu::always_inline]] explicit FirstLanes(size_t count)
        : mask(_mm256_cmpgt_epi32(_mm256_set1_epi32(static_cast<int>(count)),
                                  _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7)))
    {
    }
    [[gnu::target("avx2"), gnu::always_inline]] __m256 load(const float* p) const
    {
        return _mm256_maskload_ps(p, mask);
    }
    [[gnu::target("avx2"), gnu::always_inline]] void store(float* p, __m256 v) const
    {
        _mm256_maskstore_ps(p, mask, v);
    }
};

// Calls step(i, lanes) for i = 0, 8, 16, ... below n: whole vectors two at a time, then the last
// part-vector under a mask. Each sample gets the same operations as one at a time, so the same bits.
// A short block (32 or 64 samples) so pays no one-by-one tail and no loop counts worked out after
// the loop: the whole pairs' end is n rounded down to 16, a lone whole vector is bit 3 of n.
template <typename Step>
[[gnu::target("avx2"), gnu::always_inline]] inline void forEachVector(size_t n, Step step)
{
    const size_t pairsEnd = n & ~size_t{15};
    size_t i = 0;
    for (; i != pairsEnd; i += 16) {
        step(i, WholeLanes{});
        step(i + 8, WholeLanes{});
    }
    if ((n & 8) != 0) {
        step(i, WholeLanes{});
        i += 8;
    }
    if (i != n)
        step(i, FirstLanes(n - i));
}

} // namespace Platform::Vdsp
#endif

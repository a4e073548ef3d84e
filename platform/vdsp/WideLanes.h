#pragma once

// Steps on eight float lanes through AVX2 that the vector layer's wide loops share with loops
// elsewhere (only where the processor has AVX2, processorHasAvx2), and the one-sample steps their
// tails take.

#include <cmath>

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

} // namespace Platform::Vdsp
#endif

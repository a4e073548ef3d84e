#pragma once

// BiquadFilter's chained AVX2 steps: the loop of processThen() and processThenBeside(), and the same
// loop with passes that follow the filters riding along (processThenBesideWith).

#include "synthesis/dsp/filter/BiquadFilter.h"

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>

#include <cstddef>

namespace Lumora::DSP::Filter {

// Each filter's four-sample step is processStateVariableWide()'s, the second's reading the four
// outputs the first has just stored, and beside's (kBeside) reading the same input as the first.
// Two or three chains of dependent products side by side, and one call's set-up instead of two or
// three. The states stand in every lane (s: the first filter, r: next, q: beside).
template <bool kBeside>
struct BiquadFilter::WideThenLoop {
    [[gnu::target("avx2"), gnu::always_inline]] WideThenLoop(BiquadFilter& first, BiquadFilter& next,
                                                             BiquadFilter* beside, float gain)
        : a(first.wide_), b(next.wide_), c(kBeside ? &beside->wide_ : nullptr), s1(_mm256_set1_ps(first.s1_)),
          s2(_mm256_set1_ps(first.s2_)), r1(_mm256_set1_ps(next.s1_)), r2(_mm256_set1_ps(next.s2_)),
          q1(kBeside ? _mm256_set1_ps(beside->s1_) : _mm256_setzero_ps()),
          q2(kBeside ? _mm256_set1_ps(beside->s2_) : _mm256_setzero_ps()),
          gains(kBeside ? _mm_set1_ps(gain) : _mm_setzero_ps())
    {
    }

    // processStateVariableWide()'s four-sample step from the state in every lane of t1 and t2.
    [[gnu::target("avx2"), gnu::always_inline]] static __m256 wideStep(const WideStep& w, __m256 t1, __m256 t2,
                                                                      const float* x)
    {
        const __m256 byState = _mm256_add_ps(_mm256_mul_ps(_mm256_loadu_ps(w.byState1), t1),
                                             _mm256_mul_ps(_mm256_loadu_ps(w.byState2), t2));
        const __m256 byInput = _mm256_add_ps(
            _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(_mm256_loadu_ps(w.byInput[0]), _mm256_broadcast_ss(x)),
                                        _mm256_mul_ps(_mm256_loadu_ps(w.byInput[1]), _mm256_broadcast_ss(x + 1))),
                          _mm256_mul_ps(_mm256_loadu_ps(w.byInput[2]), _mm256_broadcast_ss(x + 2))),
            _mm256_mul_ps(_mm256_loadu_ps(w.byInput[3]), _mm256_broadcast_ss(x + 3)));
        return _mm256_add_ps(byState, byInput);
    }

    // Samples i to i + 3 through the filters.
    [[gnu::target("avx2"), gnu::always_inline]] void step(float* out, const float* in, float* besideOut,
                                                         std::size_t i)
    {
        const __m256i lane4 = _mm256_set1_epi32(4);
        const __m256i lane5 = _mm256_set1_epi32(5);
        // Both steps on the input are taken before out, which may be in, is written.
        const __m256 first = wideStep(a, s1, s2, in + i);
        if constexpr (kBeside) {
            const __m256 side = wideStep(*c, q1, q2, in + i);
            _mm_storeu_ps(besideOut + i, _mm_mul_ps(_mm256_castps256_ps128(side), gains));
            q1 = _mm256_permutevar8x32_ps(side, lane4);
            q2 = _mm256_permutevar8x32_ps(side, lane5);
        }
        _mm_storeu_ps(out + i, _mm256_castps256_ps128(first));
        s1 = _mm256_permutevar8x32_ps(first, lane4);
        s2 = _mm256_permutevar8x32_ps(first, lane5);
        const __m256 second = wideStep(b, r1, r2, out + i);
        _mm_storeu_ps(out + i, _mm256_castps256_ps128(second));
        r1 = _mm256_permutevar8x32_ps(second, lane4);
        r2 = _mm256_permutevar8x32_ps(second, lane5);
    }

    // Whether every state the steps reached is finite (as keepFinite() asks of each filter).
    [[gnu::target("avx2"), gnu::always_inline]] bool finite() const
    {
        const __m128i all = _mm_and_si128(_mm_and_si128(finitePair(s1, s2), finitePair(r1, r2)), finitePair(q1, q2));
        return (_mm_movemask_ps(_mm_castsi128_ps(all)) & 0x3) == 0x3;
    }
    // Lanes 0 and 1 set where lane 0 of x, and of y, is finite: its magnitude's bits lie below
    // infinity's.
    [[gnu::target("avx2"), gnu::always_inline]] static __m128i finitePair(__m256 x, __m256 y)
    {
        const __m128 pair = _mm_unpacklo_ps(_mm256_castps256_ps128(x), _mm256_castps256_ps128(y));
        const __m128 magnitude = _mm_and_ps(pair, _mm_castsi128_ps(_mm_set1_epi32(0x7fffffff)));
        return _mm_cmplt_epi32(_mm_castps_si128(magnitude), _mm_set1_epi32(0x7f800000));
    }

    const WideStep& a;
    const WideStep& b;
    const WideStep* c;
    __m256 s1, s2, r1, r2, q1, q2;
    __m128 gains;
};

template <class Then>
[[gnu::target("avx2")]] bool BiquadFilter::processThenBesideWith(BiquadFilter& next, float* out, const float* in,
                                                                 unsigned n, BiquadFilter& beside, float* besideOut,
                                                                 float gain, Then& then)
{
    WideThenLoop<true> loop(*this, next, &beside, gain);
    for (std::size_t i = 0; i < n; i += 8) {
        loop.step(out, in, besideOut, i);
        loop.step(out, in, besideOut, i + 4);
        then(out + i, besideOut + i);
    }
    if (!loop.finite() || !then.keep()) [[unlikely]]
        return false;
    s1_ = _mm256_cvtss_f32(loop.s1);
    s2_ = _mm256_cvtss_f32(loop.s2);
    next.s1_ = _mm256_cvtss_f32(loop.r1);
    next.s2_ = _mm256_cvtss_f32(loop.r2);
    beside.s1_ = _mm256_cvtss_f32(loop.q1);
    beside.s2_ = _mm256_cvtss_f32(loop.q2);
    return true;
}

} // namespace Lumora::DSP::Filter
#endif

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
// three. Each filter's state (s1, s2) stands in lanes 4 and 5 of one vector (s: the first filter, r:
// next, q: beside), where its step puts it out, and is spread to every lane as the next step takes
// it: one register a filter, which leaves room for the work of a loop that rides along.
template <bool kBeside>
struct BiquadFilter::WideThenLoop {
    [[gnu::target("avx2"), gnu::always_inline]] WideThenLoop(BiquadFilter& first, BiquadFilter& next,
                                                             BiquadFilter* beside, float gain)
        : a(first.wide_), b(next.wide_), c(kBeside ? &beside->wide_ : nullptr), s(stateOf(first)), r(stateOf(next)),
          q(kBeside ? stateOf(*beside) : _mm256_setzero_ps()), gains(kBeside ? _mm_set1_ps(gain) : _mm_setzero_ps())
    {
    }

    // (s1, s2) in every pair of lanes, 4 and 5 among them.
    [[gnu::target("avx2"), gnu::always_inline]] static __m256 stateOf(const BiquadFilter& f)
    {
        double pair;
        __builtin_memcpy(&pair, f.state_, sizeof pair);
        return _mm256_castpd_ps(_mm256_set1_pd(pair));
    }

    // processStateVariableWide()'s four-sample step from the state in lanes 4 and 5 of t.
    [[gnu::target("avx2"), gnu::always_inline]] static __m256 wideStep(const WideStep& w, __m256 t, const float* x)
    {
        const __m256 t1 = _mm256_permutevar8x32_ps(t, _mm256_set1_epi32(4));
        const __m256 t2 = _mm256_permutevar8x32_ps(t, _mm256_set1_epi32(5));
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
        // Both steps on the input are taken before out, which may be in, is written.
        const __m256 first = wideStep(a, s, in + i);
        if constexpr (kBeside) {
            q = wideStep(*c, q, in + i);
            _mm_storeu_ps(besideOut + i, _mm_mul_ps(_mm256_castps256_ps128(q), gains));
        }
        _mm_storeu_ps(out + i, _mm256_castps256_ps128(first));
        s = first;
        r = wideStep(b, r, out + i);
        _mm_storeu_ps(out + i, _mm256_castps256_ps128(r));
    }

    // Whether every state the steps reached is finite (as keepFinite() asks of each filter), and
    // other too, or at least their sum: times 0 it is 0 only then. A sum that overflows answers no as
    // well, and the caller takes the long way, which asks each filter.
    [[gnu::target("avx2"), gnu::always_inline]] bool finite(float other) const
    {
        const __m128 sum = _mm_add_ps(_mm_add_ps(_mm256_extractf128_ps(s, 1), _mm256_extractf128_ps(r, 1)),
                                      _mm256_extractf128_ps(q, 1));
        const float all = _mm_cvtss_f32(_mm_add_ss(sum, _mm_movehdup_ps(sum))) + other;
        return all * 0.0f == 0.0f;
    }
    // Keeps the state of lanes 4 and 5 of t in f.
    [[gnu::target("avx2"), gnu::always_inline]] static void keep(BiquadFilter& f, __m256 t)
    {
        const __m128 high = _mm256_extractf128_ps(t, 1);
        __builtin_memcpy(f.state_, &high, sizeof f.state_);
    }
    // s1 and s2 of lanes 4 and 5 of t.
    [[gnu::target("avx2"), gnu::always_inline]] static float state1(__m256 t)
    {
        return _mm_cvtss_f32(_mm256_extractf128_ps(t, 1));
    }
    [[gnu::target("avx2"), gnu::always_inline]] static float state2(__m256 t)
    {
        return _mm_cvtss_f32(_mm_movehdup_ps(_mm256_extractf128_ps(t, 1)));
    }

    const WideStep& a;
    const WideStep& b;
    const WideStep* c;
    __m256 s, r, q;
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
    if (!loop.finite(then.last())) [[unlikely]]
        return false;
    then.keep();
    loop.keep(*this, loop.s);
    loop.keep(next, loop.r);
    loop.keep(beside, loop.q);
    return true;
}

} // namespace Lumora::DSP::Filter
#endif

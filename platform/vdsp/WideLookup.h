#pragma once

// tableLookup's interpolation for eight samples at once through AVX2: the step of its wide loop,
// for that loop and for loops elsewhere that look a table up among other work on the same
// samples (a filter whose shaped low end is added to its output, say). Only where the processor
// has AVX2 (wideTableLookup).

#include <bit>
#include <cstddef>
#include <cstdint>

namespace Platform::Vdsp {

// The lookup's factors for eight lanes, laid out in memory once for a table that keeps its
// length: a loop that reads them as operands where they stand keeps no register for them (beside
// other work they spill, and laying them out again costs a short block more than its reads).
struct WideLookupFactors {
    float scales[8];
    float offsets[8];
    std::int32_t lastBits[8];
    std::int32_t lastIndex[8];
    // last - 1: where a pair of neighbours is read from at the last entry.
    std::int32_t pairLast[8];
    // The bit patterns the clamps compare and mask with, read where they stand as well: as
    // constants the compiler keeps them in registers, and beside other work spills them.
    std::uint32_t infinity[8];
    std::uint32_t minusZero[8];
    std::uint32_t magnitude[8];

    WideLookupFactors() = default;
    WideLookupFactors(std::size_t last, float scale, float offset)
    {
        const auto lastInt = static_cast<std::int32_t>(last);
        for (int j = 0; j < 8; ++j) {
            scales[j] = scale;
            offsets[j] = offset;
            lastBits[j] = std::bit_cast<std::int32_t>(static_cast<float>(lastInt));
            lastIndex[j] = lastInt;
            pairLast[j] = lastInt - 1;
            infinity[j] = 0x7f800000u;
            minusZero[j] = 0x80000000u;
            magnitude[j] = 0x7fffffffu;
        }
    }
};

} // namespace Platform::Vdsp

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>

#include "platform/vdsp/FloatPairs.h"

namespace Platform::Vdsp {

// Whether tableLookup's wide reads are in use: where the processor has AVX2, decided once per process.
bool wideTableLookup();

// The table's samples at positions x * scale + offset, clamped as tableLookup clamps them, for a
// table of last + 1 entries, last < 2^24: the clamps on the bit patterns (unsigned a <= b as
// max(a, b) == b), the truncation, the entries and the three operations of the interpolation are
// those of the narrow loops, so every sample is the one they give. kPairs: the table has two
// entries or more (last >= 1), and neighbours are read as one 64-bit load each (from pairLast, last
// - 1, at most): on some processors (AMD's among them) a gather costs more than the plain loads it
// stands for.
template <bool kPairs>
[[gnu::target("avx2"), gnu::always_inline]] inline __m256 wideLookupAt(__m256 x, const float* table, __m256 scales,
                                                                       __m256 offsets, __m256i lastBits,
                                                                       __m256i lastIndex, __m256i pairLast,
                                                                       __m256i infinity, __m256i minusZero,
                                                                       __m256i magnitude)
{
    const __m256 position = _mm256_add_ps(_mm256_mul_ps(x, scales), offsets);
    const __m256i b = _mm256_castps_si256(position);
    const __m256i notAbove = _mm256_cmpeq_epi32(_mm256_max_epu32(b, infinity), infinity);
    const __m256i low = _mm256_or_si256(notAbove, _mm256_cmpeq_epi32(b, minusZero));
    const __m256i clamped = _mm256_and_si256(b, low);
    const __m256i m = _mm256_and_si256(clamped, magnitude);
    const __m256i high = _mm256_cmpeq_epi32(_mm256_max_epu32(m, lastBits), lastBits);
    const __m256 p =
        _mm256_castsi256_ps(_mm256_or_si256(_mm256_and_si256(clamped, high), _mm256_andnot_si256(high, lastBits)));
    const __m256i whole = _mm256_cvttps_epi32(p);
    const __m256 fraction = _mm256_sub_ps(p, _mm256_cvtepi32_ps(whole));
    const __m256i k = _mm256_min_epi32(whole, lastIndex);
    __m256 lower, upper;
    if constexpr (kPairs) {
        // The pair (t[j], t[j + 1]) at j = min(k, last - 1): at k = last both reads are its t[last].
        alignas(32) std::int32_t j[8];
        _mm256_store_si256(reinterpret_cast<__m256i*>(j), _mm256_min_epi32(k, pairLast));
        auto pair = [&](int a, int c) { return loadFloatPairs(table + j[a], table + j[c]); };
        const __m256 q0 = _mm256_castpd_ps(_mm256_set_m128d(pair(4, 5), pair(0, 1)));
        const __m256 q1 = _mm256_castpd_ps(_mm256_set_m128d(pair(6, 7), pair(2, 3)));
        upper = _mm256_shuffle_ps(q0, q1, 0xdd);
        const __m256 atLast = _mm256_castsi256_ps(_mm256_cmpeq_epi32(k, lastIndex));
        lower = _mm256_blendv_ps(_mm256_shuffle_ps(q0, q1, 0x88), upper, atLast);
    } else {
        const __m256i next = _mm256_min_epi32(_mm256_add_epi32(k, _mm256_set1_epi32(1)), lastIndex);
        lower = _mm256_i32gather_ps(table, k, 4);
        upper = _mm256_i32gather_ps(table, next, 4);
    }
    return _mm256_add_ps(lower, _mm256_mul_ps(fraction, _mm256_sub_ps(upper, lower)));
}

// wideLookupAt() with its factors in registers, for a loop of its own.
template <bool kPairs>
struct WideLookup {
    [[gnu::target("avx2"), gnu::always_inline]] WideLookup(const float* table, std::size_t last, float scale,
                                                           float offset)
        : table(table), lastInt(static_cast<std::int32_t>(last)), scales(_mm256_set1_ps(scale)),
          offsets(_mm256_set1_ps(offset)),
          // last < 2^24: its float is exact through the 32-bit integer, which converts without the
          // sign test an unsigned 64-bit one needs.
          lastBits(_mm256_set1_epi32(std::bit_cast<std::int32_t>(static_cast<float>(lastInt)))),
          lastIndex(_mm256_set1_epi32(lastInt))
    {
    }

    [[gnu::target("avx2"), gnu::always_inline]] __m256 operator()(__m256 x) const
    {
        return wideLookupAt<kPairs>(x, table, scales, offsets, lastBits, lastIndex, _mm256_set1_epi32(lastInt - 1),
                                    _mm256_set1_epi32(0x7f800000), _mm256_set1_epi32(static_cast<int>(0x80000000u)),
                                    _mm256_set1_epi32(0x7fffffff));
    }

    const float* table;
    std::int32_t lastInt;
    __m256 scales;
    __m256 offsets;
    __m256i lastBits;
    __m256i lastIndex;
};

// wideLookupAt() with its factors read where they stand (WideLookupFactors), for a loop that does
// other work beside the lookup.
template <bool kPairs>
struct StoredWideLookup {
    [[gnu::target("avx2"), gnu::always_inline]] __m256 operator()(__m256 x) const
    {
        return wideLookupAt<kPairs>(x, table, _mm256_loadu_ps(factors.scales), _mm256_loadu_ps(factors.offsets),
                                    ints(factors.lastBits), ints(factors.lastIndex), ints(factors.pairLast),
                                    ints(factors.infinity), ints(factors.minusZero), ints(factors.magnitude));
    }
    template <class Int>
    [[gnu::target("avx2"), gnu::always_inline]] static __m256i ints(const Int* v)
    {
        return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(v));
    }

    const float* table;
    const WideLookupFactors& factors;
};

} // namespace Platform::Vdsp
#endif

#include "synthesis/dsp/osc/WaveTableOsc.h"

#include "platform/vdsp/Vdsp.h"
#include "platform/vdsp/FloatPairs.h"
#include "synthesis/dsp/osc/StagedReads.h"
#include "synthesis/dsp/osc/WaveTableCache.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

namespace Lumora::DSP::OSC {

namespace {

// A phase in [0, 1): floor-based, so negative phases wrap the right way; NaN and infinity become 0.
// The floor goes through an integer conversion, which (unlike std::floor on baseline x86-64) needs no
// library call in the per-sample loop. A float of magnitude 1e9 or more is a whole number, whose
// fmod by 1 (and so its phase) is a zero of its sign: that needs no call either, so that the block
// that wraps its phase here keeps no frame for one.
inline float wrapPhase(float p)
{
    if (!(p > -1.0e9f && p < 1.0e9f))
        return std::isfinite(p) ? std::copysign(0.0f, p) : 0.0f;
    int k = static_cast<int>(p);
    k -= (static_cast<float>(k) > p) ? 1 : 0;
    p -= static_cast<float>(k);
    return (p >= 0.0f && p < 1.0f) ? p : 0.0f;
}

// Positions are read in chunks: a first loop computes every position's table index and fraction with
// no branch and no table access, so that it runs four lanes wide; a second loop does the table reads.
constexpr unsigned kChunk = 64;

struct ChunkPositions {
    int index[kChunk];
    float fraction[kChunk];
};

// wrapPhase(q) * 1024 split into integer and fraction, for |q| < 1e9, where wrapPhase's floor is exact
// as the integer conversion cannot overflow; `outside` gets all bits set for any other q (large or
// non-finite), whose result is then a placeholder. The floating-point comparisons of wrapPhase are
// made on the bit patterns instead: integer compares let the compiler turn the selects into masks,
// which it does not for float compares that may raise exceptions. The arithmetic is wrapPhase's, so
// the results are identical to the bit.
[[gnu::always_inline]] inline void wrapPosition(float q, std::uint32_t& outside, int& index, float& fraction)
{
    constexpr std::uint32_t kAbs = 0x7fffffffu, kMinusZero = 0x80000000u, kOne = 0x3f800000u;
    constexpr std::uint32_t kBillion = std::bit_cast<std::uint32_t>(1.0e9f);
    const std::uint32_t qb = std::bit_cast<std::uint32_t>(q);
    const std::uint32_t inside = 0u - std::uint32_t((qb & kAbs) < kBillion); // also false for NaN
    outside |= ~inside;
    const float safe = std::bit_cast<float>(qb & inside);
    // The truncated fraction is exact; it is below 0 (not -0) where the floor lies one under the
    // truncation, and then safe - (k - 1) rounds the same exact value as d + 1.
    const float k = float(int(safe));
    const float d = safe - k;
    const std::uint32_t db = std::bit_cast<std::uint32_t>(d);
    const std::uint32_t below = 0u - std::uint32_t(db > kMinusZero);
    const std::uint32_t wb = (std::bit_cast<std::uint32_t>(d + 1.0f) & below) | (db & ~below);
    // w in [0, 1), -0 included; d + 1 may round up to 1.
    const std::uint32_t valid = 0u - std::uint32_t((wb < kOne) | (wb == kMinusZero));
    const float x = std::bit_cast<float>(wb & valid) * float(WaveTableOsc::kTableLength);
    const int j = int(x); // x in [0, 1024)
    index = j;
    fraction = x - float(j);
}

// The positions of samples first .. first + count - 1 of a segment (count <= kChunk).
template <bool kModulated>
[[gnu::always_inline]] inline void wrapPositions(ChunkPositions& __restrict c, const float* __restrict pm, unsigned count, unsigned first,
                   float start, float increment)
{
    auto position = [&](unsigned i) {
        float q = start + increment * float(int(first + i));
        if constexpr (kModulated)
            q += pm[i];
        return q;
    };
    std::uint32_t outside = 0;
    // A whole number of vectors, which the compiler then needs no scalar epilogue for.
    const unsigned wide = count & ~3u;
    for (unsigned i = 0; i < wide; ++i)
        wrapPosition(position(i), outside, c.index[i], c.fraction[i]);
    for (unsigned i = wide; i < count; ++i)
        wrapPosition(position(i), outside, c.index[i], c.fraction[i]);
    if (outside == 0)
        return;
    for (unsigned i = 0; i < count; ++i) {
        const float q = position(i);
        if (!(q > -1.0e9f && q < 1.0e9f)) {
            const float x = wrapPhase(q) * float(WaveTableOsc::kTableLength);
            const int j = int(x);
            c.index[i] = j;
            c.fraction[i] = x - float(j);
        }
    }
}

// An owner's scale pass taken into a read (kGains 2 or 3; 0 for none): each sample times gains[0],
// then gains[1], then gains[2], rounding after each product as the separate pass would.
template <int kGains>
[[gnu::always_inline]] inline float applyGains(float y, const float* gains)
{
    if constexpr (kGains > 0) {
        y = y * gains[0];
        y = y * gains[1];
        if constexpr (kGains > 2)
            y = y * gains[2];
    }
    return y;
}

template <int kGains>
[[gnu::always_inline]] inline void applyGains(float* o, unsigned n, const float* gains)
{
    if constexpr (kGains > 0)
        for (unsigned i = 0; i < n; ++i)
            o[i] = applyGains<kGains>(o[i], gains);
}

#if defined(__x86_64__) && defined(__GNUC__)
// (1 - f) t[j] + f t[j + 1] for eight positions at a time, through gathers; the tail one by one.
[[gnu::target("avx2")]] void interpolateWide(float* o, const float* table,
                                             const ChunkPositions& c, unsigned n)
{
    constexpr int kMask = int(WaveTableOsc::kTableLength) - 1;
    const __m256i mask = _mm256_set1_epi32(kMask);
    const __m256i one = _mm256_set1_epi32(1);
    const __m256 unit = _mm256_set1_ps(1.0f);
    unsigned i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m256i j = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(c.index + i));
        const __m256 f = _mm256_loadu_ps(c.fraction + i);
        const __m256 a = _mm256_i32gather_ps(table, _mm256_and_si256(j, mask), 4);
        const __m256 b = _mm256_i32gather_ps(table, _mm256_and_si256(_mm256_add_epi32(j, one), mask), 4);
        const __m256 y = _mm256_add_ps(_mm256_mul_ps(_mm256_sub_ps(unit, f), a), _mm256_mul_ps(f, b));
        _mm256_storeu_ps(o + i, y);
    }
    for (; i < n; ++i) {
        const int j = c.index[i];
        const float f = c.fraction[i];
        o[i] = (1.0f - f) * table[j & kMask] + f * table[(j + 1) & kMask];
    }
}

// The same for a guarded table, whose pairs t[j], t[j + 1] are read as one 64-bit load each: on some
// processors (AMD's among them) a gather costs more than the eight plain loads it stands for, and
// this needs eight instead of sixteen. Indices lie in [0, kTableLength), so j + 1 is the guard at
// most, where the masked read would find t[0], the same value.
template <int kGains>
[[gnu::target("avx2")]] void interpolatePairsWide(float* o, const float* table, const ChunkPositions& c, unsigned n,
                                                  const float* gains)
{
    const __m256 unit = _mm256_set1_ps(1.0f);
    auto pairs = [&](unsigned i, unsigned k) {
        // (t[j_k], t[j_k + 1]) in the low half and (t[j_k+1], t[j_k+1 + 1]) in the high half.
        return Platform::Vdsp::loadFloatPairs(table + c.index[i + k], table + c.index[i + k + 1]);
    };
    unsigned i = 0;
    for (; i + 8 <= n; i += 8) {
        // Lanes of q01: pairs of samples 0, 1 | 4, 5; of q23: 2, 3 | 6, 7. The even floats of the
        // two, taken alternately, are the t[j] in sample order, the odd ones the t[j + 1].
        const __m256 q01 = _mm256_castpd_ps(_mm256_set_m128d(pairs(i, 4), pairs(i, 0)));
        const __m256 q23 = _mm256_castpd_ps(_mm256_set_m128d(pairs(i, 6), pairs(i, 2)));
        const __m256 a = _mm256_shuffle_ps(q01, q23, 0x88);
        const __m256 b = _mm256_shuffle_ps(q01, q23, 0xdd);
        const __m256 f = _mm256_loadu_ps(c.fraction + i);
        __m256 y = _mm256_add_ps(_mm256_mul_ps(_mm256_sub_ps(unit, f), a), _mm256_mul_ps(f, b));
        if constexpr (kGains > 0) {
            y = _mm256_mul_ps(y, _mm256_set1_ps(gains[0]));
            y = _mm256_mul_ps(y, _mm256_set1_ps(gains[1]));
            if constexpr (kGains > 2)
                y = _mm256_mul_ps(y, _mm256_set1_ps(gains[2]));
        }
        _mm256_storeu_ps(o + i, y);
    }
    for (; i < n; ++i) {
        const int j = c.index[i];
        const float f = c.fraction[i];
        o[i] = applyGains<kGains>((1.0f - f) * table[j] + f * table[j + 1], gains);
    }
}
#endif

#if defined(__x86_64__) && defined(__GNUC__)
// The usual read of a guarded table over whole vectors of eight, its positions and reads in one pass
// and in registers: short blocks so skip the position arrays and the scalar tails that
// readTableBody sets up. wrapPosition's operations lane by lane, so the samples are identical.
// Where a position lies outside +-1e9 (or is not finite), readTableAvx2 reads the block instead,
// with wrapPhase's care; that is known before anything is written, as the modulation may be out
// itself (each vector's is read before the vector is written). A function of its own, apart from
// readTableAvx2, whose position arrays want the stack realigned: this one needs none.
template <bool kModulated, bool kInterpolate, int kGains>
[[gnu::target("avx2"), gnu::flatten]] void readTableAvx2(float* out, const float* table, bool guarded,
                                                         const float* pm, unsigned count, float start,
                                                         float increment, const float* gains);

// Whether every position of the block lies inside +-1e9. Unmodulated, the positions grow (or fall)
// with i, as rounding keeps the order of what it rounds, so the first and the last tell (a NaN at
// either end fails too); modulated, each is looked at.
template <bool kModulated>
[[gnu::target("avx2"), gnu::always_inline]] inline bool positionsInside(const float* pm, unsigned count, float start,
                                                                          float increment)
{
    const auto inside = [](float q) { return std::fabs(q) < 1.0e9f; };
    if constexpr (!kModulated) {
        return inside(start + increment * 0.0f) && inside(start + increment * float(count - 1));
    } else {
        const __m256 magnitude = _mm256_castsi256_ps(_mm256_set1_epi32(0x7fffffff));
        const __m256 limit = _mm256_set1_ps(1.0e9f);
        const __m256 first = _mm256_set1_ps(start);
        const __m256 step = _mm256_set1_ps(increment);
        __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
        __m256 all = _mm256_castsi256_ps(_mm256_set1_epi32(-1));
        for (unsigned i = 0; i < count; i += 8) {
            const __m256 q = _mm256_add_ps(_mm256_add_ps(first, _mm256_mul_ps(step, _mm256_cvtepi32_ps(lane))),
                                           _mm256_loadu_ps(pm + i));
            lane = _mm256_add_epi32(lane, _mm256_set1_epi32(8));
            all = _mm256_and_ps(all, _mm256_cmp_ps(_mm256_and_ps(q, magnitude), limit, _CMP_LT_OQ));
        }
        return _mm256_movemask_ps(all) == 0xff;
    }
}

// K reads of readPairsBody, read k: count samples of table[k] at positions start[k] + increment[k] * i
// (+ pm[k][i]), scaled by gains[k] (see applyGains), into out[k]. The starts and increments lie in
// vectors of four, so that their checks go lane by lane (lanes from K on are placeholders, never
// looked at).
template <unsigned K>
struct PairReads {
    static_assert(K <= 4);
    float* out[K];
    const float* table[K];
    const float* pm[K];
    const float* gains[K];
    alignas(16) float start[4];
    alignas(16) float increment[4];
};

// positionsInside<false> for every read at once, the same comparisons lane by lane.
template <unsigned K>
[[gnu::target("avx2"), gnu::always_inline]] inline bool plainPositionsInside(const PairReads<K>& r, unsigned count)
{
    const __m128 magnitude = _mm_castsi128_ps(_mm_set1_epi32(0x7fffffff));
    const __m128 limit = _mm_set1_ps(1.0e9f);
    const __m128 start = _mm_load_ps(r.start);
    const __m128 increment = _mm_load_ps(r.increment);
    const auto inside = [&](float i) {
        const __m128 q = _mm_add_ps(start, _mm_mul_ps(increment, _mm_set1_ps(i)));
        return _mm_cmplt_ps(_mm_and_ps(q, magnitude), limit);
    };
    constexpr int kAll = (1 << K) - 1;
    return (_mm_movemask_ps(_mm_and_ps(inside(0.0f), inside(float(count - 1)))) & kAll) == kAll;
}

// K reads of the same length in one pass, each with its own arithmetic as it would run alone; a
// read's output is no other read's table or modulation. One outside +-1e9 sends all of them to
// readTableAvx2, whose samples are the same. kAdding: each sample is added to what out holds, out[i] +
// y (the caller has found every position inside, as readTableAvx2 does not add). kInside: the caller
// knows every position lies inside without looking (see knownInside). kPlusZero: each sample is
// y + 0, what adding silence to it gives (-0 becomes +0).
template <bool kModulated, int kGains, unsigned K, bool kAdding = false, bool kInside = kAdding,
          bool kPlusZero = false>
[[gnu::target("avx2"), gnu::always_inline]] inline void readPairsBody(const PairReads<K>& r, unsigned count)
{
    // Taken out of the reads before the first store, which could otherwise be taken to change them.
    float* out[K];
    const float* table[K];
    const float* pm[K];
    __m256 first[K];
    __m256 step[K];
    __m256 gains[K][3];
    bool inside = true;
    if constexpr (!kInside && !kModulated && K == 1)
        inside = positionsInside<false>(nullptr, count, r.start[0], r.increment[0]);
    else if constexpr (!kInside && !kModulated)
        inside = plainPositionsInside(r, count);
    for (unsigned k = 0; k < K; ++k) {
        out[k] = r.out[k];
        table[k] = r.table[k];
        pm[k] = r.pm[k];
        first[k] = _mm256_set1_ps(r.start[k]);
        step[k] = _mm256_set1_ps(r.increment[k]);
        gains[k][0] = _mm256_set1_ps(kGains > 0 ? r.gains[k][0] : 1.0f);
        gains[k][1] = _mm256_set1_ps(kGains > 0 ? r.gains[k][1] : 1.0f);
        gains[k][2] = _mm256_set1_ps(kGains > 2 ? r.gains[k][2] : 1.0f);
        if constexpr (!kInside && kModulated)
            inside = inside && positionsInside<true>(r.pm[k], count, r.start[k], r.increment[k]);
    }
    if (!kInside && !inside) {
        for (unsigned k = 0; k < K; ++k)
            readTableAvx2<kModulated, true, kGains>(r.out[k], r.table[k], true, r.pm[k], count, r.start[k],
                                                    r.increment[k], r.gains[k]);
        return;
    }
    const __m256 zero = _mm256_setzero_ps();
    const __m256 unit = _mm256_set1_ps(1.0f);
    const __m256 length = _mm256_set1_ps(float(WaveTableOsc::kTableLength));
    __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    for (unsigned i = 0; i < count; i += 8) {
        const __m256 offset = _mm256_cvtepi32_ps(lane);
        lane = _mm256_add_epi32(lane, _mm256_set1_epi32(8));
        for (unsigned k = 0; k < K; ++k) {
            __m256 q = _mm256_add_ps(first[k], _mm256_mul_ps(step[k], offset));
            if constexpr (kModulated)
                q = _mm256_add_ps(q, _mm256_loadu_ps(pm[k] + i));
            // wrapPosition's masks from float comparisons, which here raise nothing as every value
            // is finite: the floor lies one under the truncation where d is below 0 (not -0); w must
            // lie in [0, 1), -0 included (it equals 0), as d + 1 may round up to 1.
            const __m256 d = _mm256_sub_ps(q, _mm256_cvtepi32_ps(_mm256_cvttps_epi32(q)));
            const __m256 w = _mm256_blendv_ps(d, _mm256_add_ps(d, unit), _mm256_cmp_ps(d, zero, _CMP_LT_OQ));
            const __m256 valid =
                _mm256_and_ps(_mm256_cmp_ps(w, zero, _CMP_GE_OQ), _mm256_cmp_ps(w, unit, _CMP_LT_OQ));
            const __m256 x = _mm256_mul_ps(_mm256_and_ps(w, valid), length);
            const __m256i j = _mm256_cvttps_epi32(x);
            const __m256 f = _mm256_sub_ps(x, _mm256_cvtepi32_ps(j));
            std::int32_t at[8];
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(at), j);
            const auto pairs = [&](int m) {
                return Platform::Vdsp::loadFloatPairs(table[k] + at[m], table[k] + at[m + 1]);
            };
            const __m256 q01 = _mm256_castpd_ps(_mm256_set_m128d(pairs(4), pairs(0)));
            const __m256 q23 = _mm256_castpd_ps(_mm256_set_m128d(pairs(6), pairs(2)));
            const __m256 a = _mm256_shuffle_ps(q01, q23, 0x88);
            const __m256 b = _mm256_shuffle_ps(q01, q23, 0xdd);
            __m256 y = _mm256_add_ps(_mm256_mul_ps(_mm256_sub_ps(unit, f), a), _mm256_mul_ps(f, b));
            if constexpr (kGains > 0) {
                y = _mm256_mul_ps(y, gains[k][0]);
                y = _mm256_mul_ps(y, gains[k][1]);
                if constexpr (kGains > 2)
                    y = _mm256_mul_ps(y, gains[k][2]);
            }
            if constexpr (kAdding)
                y = _mm256_add_ps(_mm256_loadu_ps(out[k] + i), y);
            if constexpr (kPlusZero)
                y = _mm256_add_ps(y, zero);
            _mm256_storeu_ps(out[k] + i, y);
        }
    }
}

// The reads of one table alone: its lanes of the starts and increments beyond the first are never
// looked at (see readPairsBody), and so left unset.
[[gnu::target("avx2"), gnu::always_inline]] inline PairReads<1> oneRead(float* out, const float* table,
                                                                        const float* pm, float start,
                                                                        float increment, const float* gains)
{
    PairReads<1> read;
    read.out[0] = out;
    read.table[0] = table;
    read.pm[0] = pm;
    read.gains[0] = gains;
    read.start[0] = start;
    read.increment[0] = increment;
    return read;
}

// One read alone, its arguments in registers.
template <bool kModulated, int kGains>
[[gnu::target("avx2")]] void readPairsInRegisters(float* out, const float* table, const float* pm, unsigned count,
                                                  float start, float increment, const float* gains)
{
    readPairsBody<kModulated, kGains, 1>(oneRead(out, table, pm, start, increment, gains), count);
}

// One unmodulated read whose positions the caller knows to lie inside +-1e9 (knownInside); kPlusZero:
// each sample plus 0 (see readPairsBody).
template <int kGains, bool kPlusZero = false>
[[gnu::target("avx2")]] void readInsideInRegisters(float* out, const float* table, unsigned count, float start,
                                                   float increment, const float* gains)
{
    readPairsBody<false, kGains, 1, false, true, kPlusZero>(oneRead(out, table, nullptr, start, increment, gains),
                                                            count);
}

// The same, three gains and each sample plus 0 (see readPairsBody); answers out, so that a caller that
// answers it too ends on this call.
[[gnu::target("avx2")]] float* readInsidePlusZeroInRegisters(float* out, const float* table, unsigned count,
                                                             float start, float increment, const float* gains)
{
    readPairsBody<false, 3, 1, false, true, true>(oneRead(out, table, nullptr, start, increment, gains), count);
    return out;
}

// One unmodulated read added to out (see readPairsBody); with a position outside +-1e9 the read goes
// to scratch through readTableAvx2 and is added after.
template <int kGains>
[[gnu::target("avx2")]] void addPairsInRegisters(float* out, float* scratch, const float* table, unsigned count,
                                                 float start, float increment, const float* gains)
{
    if (!positionsInside<false>(nullptr, count, start, increment)) {
        readTableAvx2<false, true, kGains>(scratch, table, true, nullptr, count, start, increment, gains);
        Platform::Vdsp::add(out, scratch, out, count);
        return;
    }
    readPairsBody<false, kGains, 1, true>(oneRead(out, table, nullptr, start, increment, gains), count);
}
#endif

// Reads count samples of one table at positions start + increment * i (+ pm[i]) in cycles, scaled
// by kGains gains (see applyGains).
template <bool kModulated, bool kInterpolate, bool kWide, int kGains>
[[gnu::always_inline]] inline void readTableBody(float* out, const float* table, bool guarded, const float* pm,
                                                 unsigned count, float start, float increment, const float* gains)
{
    constexpr int kMask = int(WaveTableOsc::kTableLength) - 1;
    ChunkPositions c;
    for (unsigned first = 0; first < count; first += kChunk) {
        const unsigned n = count - first < kChunk ? count - first : kChunk;
        wrapPositions<kModulated>(c, kModulated ? pm + first : nullptr, n, first, start, increment);
        float* o = out + first;
        if constexpr (kInterpolate) {
#if defined(__x86_64__) && defined(__GNUC__)
            if constexpr (kWide) {
                if (guarded) {
                    interpolatePairsWide<kGains>(o, table, c, n, gains);
                } else {
                    interpolateWide(o, table, c, n);
                    applyGains<kGains>(o, n, gains);
                }
                continue;
            }
#endif
            for (unsigned i = 0; i < n; ++i) {
                const int j = c.index[i];
                const float f = c.fraction[i];
                o[i] = (1.0f - f) * table[j & kMask] + f * table[(j + 1) & kMask];
            }
        } else {
            for (unsigned i = 0; i < n; ++i)
                o[i] = table[c.index[i] & kMask];
        }
        applyGains<kGains>(o, n, gains);
    }
}

// The same reads compiled twice: for any x86-64 and for processors with AVX2, whose eight lanes
// and gathers take the positions and table reads twice as wide. Both do the same single-precision
// operations in the same order (no contraction into fused multiply-adds), so their outputs are
// identical to the bit; which runs is decided once per process.
template <bool kModulated, bool kInterpolate, int kGains>
void readTableBaseline(float* out, const float* table, bool guarded, const float* pm, unsigned count, float start,
                       float increment, const float* gains)
{
    readTableBody<kModulated, kInterpolate, false, kGains>(out, table, guarded, pm, count, start, increment, gains);
}

#if defined(__x86_64__) && defined(__GNUC__)
// Flattened: the interpolation goes inline too, which spares short blocks a call for every chunk.
template <bool kModulated, bool kInterpolate, int kGains>
[[gnu::target("avx2"), gnu::flatten]] void readTableAvx2(float* out, const float* table, bool guarded,
                                                         const float* pm, unsigned count, float start,
                                                         float increment, const float* gains)
{
    readTableBody<kModulated, kInterpolate, true, kGains>(out, table, guarded, pm, count, start, increment, gains);
}

#endif

// Whether the reads take the processor's wide vectors (AVX2): decided once per process.
const bool wideReads = Platform::Vdsp::processorHasAvx2();

// Whether a block of n is read by whole vectors of wide reads, which the reads in registers need.
inline bool byWholeWideVectors(unsigned n)
{
    return wideReads && n != 0 && n % 8 == 0;
}

template <bool kModulated, bool kInterpolate, int kGains = 0>
void readTable(float* out, const float* table, bool guarded, const float* pm, unsigned count, float start,
               float increment, const float* gains = nullptr)
{
#if defined(__x86_64__) && defined(__GNUC__)
    if (wideReads) {
        if constexpr (kInterpolate)
            if (guarded && count % 8 == 0)
                return readPairsInRegisters<kModulated, kGains>(out, table, pm, count, start, increment, gains);
        return readTableAvx2<kModulated, kInterpolate, kGains>(out, table, guarded, pm, count, start, increment, gains);
    }
#endif
    readTableBaseline<kModulated, kInterpolate, kGains>(out, table, guarded, pm, count, start, increment, gains);
}

// Whether the positions start + increment * i of a block lie inside +-1e9 without looking at them: a
// start within two cycles of 0 and a step of under a fifth of a cycle, which even 2^32 samples take
// no further than 9e8 cycles. Asked of the block, not kept with the pitch: a pitch that moves every
// block is learnt every block, mostly for reads that never ask.
inline bool knownInside(float increment, float start)
{
    return std::fabs(increment) < 0.2f && std::fabs(start) < 2.0f;
}

inline float finiteOrZero(float v)
{
    return std::isfinite(v) ? v : 0.0f;
}

// wrapPhase of the phase a block ends on, mostly less than two cycles on from one in [0, 1): there
// wrapPhase's floor is 0 or 1, and its subtraction exact, so this is the same value.
inline float wrapAdvancedPhase(float p)
{
    if (p >= 0.0f && p < 2.0f)
        return p < 1.0f ? p : p - 1.0f;
    return wrapPhase(p);
}

} // namespace

WaveTableOsc::WaveTableOsc(bool interpolate, bool guarded)
    : interpolate_(interpolate), guarded_(guarded), interpolatedGuarded_(interpolate && guarded) {}

void iAliasFreeOsc::guardTables(float* tables, unsigned count)
{
    // From the last table down, so that no table is overwritten before it has moved.
    for (unsigned k = count; k-- > 0;) {
        float* to = tables + std::size_t(k) * kGuardedTableLength;
        std::memmove(to, tables + std::size_t(k) * kTableLength, kTableLength * sizeof(float));
        to[kTableLength] = to[0];
    }
}

void WaveTableOsc::restart(float phase)
{
    phase_ = wrapPhase(phase);
}

unsigned WaveTableOsc::harmonicsBelowNyquist(float sampleRate, float frequency, unsigned limit)
{
    if (!(frequency > 0.0f))
        return limit;
    const float m = sampleRate * 0.5f / frequency;
    if (!(m < float(limit))) // also infinity and NaN
        return limit;
    return m > 0.0f ? static_cast<unsigned>(m) : 0u;
}

std::string WaveTableOsc::wavetablePath(const char* name, unsigned length, unsigned count)
{
    char buffer[1024];
    std::snprintf(buffer, sizeof buffer, "%s/%s_%04d_%04d.wavtbl", WaveTableCache::temporaryDirectory().c_str(), name,
                  int(length), int(count));
    return buffer;
}

void WaveTableOsc::process(float* out, unsigned n, float sampleRate)
{
    process(out, nullptr, n, sampleRate);
}

// Moves the phases over a block of n at plain_'s pitch, the sync phase running alongside, and
// answers the phase the block's reads start from.
[[gnu::always_inline]] inline float WaveTableOsc::advancePlain(unsigned n)
{
    if (!std::isfinite(syncPhase_))
        syncPhase_ = 0.0f;
    const float start = phase_ + readShift_;
    phase_ = wrapAdvancedPhase(phase_ + plain_.increment * float(n));
    syncPhase_ += float(n) * plain_.increment;
    if (!std::isfinite(syncPhase_))
        syncPhase_ = 0.0f;
    return start;
}

#if defined(__x86_64__) && defined(__GNUC__)
// advancePlain's arithmetic lane by lane: the same single-precision operations on the same values,
// so the same phases to the bit. A phase that ends outside [0, 2) before its wrap (rare: a huge
// increment or a phase shift set far out) is wrapped by wrapPhase, as advancePlain would.
template <unsigned K>
[[gnu::always_inline]] inline void WaveTableOsc::advancePlainTogether(WaveTableOsc* const (&oscs)[K], unsigned n,
                                                                      float (&starts)[4], float (&increments)[4])
{
    static_assert(K <= 4);
    // A lane from K on repeats oscillator 0, whose results are not kept.
    const auto lanes = [&](auto field) {
        const auto at = [&](unsigned k) { return field(*oscs[k < K ? k : 0]); };
        return _mm_setr_ps(at(0), at(1), at(2), at(3));
    };
    const __m128 p = lanes([](const WaveTableOsc& o) { return o.phase_; });
    const __m128 increment = lanes([](const WaveTableOsc& o) { return o.plain_.increment; });
    const __m128 magnitude = _mm_castsi128_ps(_mm_set1_epi32(0x7fffffff));
    const __m128 infinity = _mm_set1_ps(INFINITY);
    // x where finite, else 0 (NaN fails the ordered compare too).
    const auto finite = [&](__m128 x) { return _mm_and_ps(x, _mm_cmplt_ps(_mm_and_ps(x, magnitude), infinity)); };
    const __m128 step = _mm_mul_ps(increment, _mm_set1_ps(float(n)));
    const __m128 q = _mm_add_ps(p, step);
    const __m128 below = _mm_cmplt_ps(q, _mm_set1_ps(1.0f));
    const __m128 wrapped = _mm_or_ps(_mm_and_ps(below, q), _mm_andnot_ps(below, _mm_sub_ps(q, _mm_set1_ps(1.0f))));
    const int plain = _mm_movemask_ps(_mm_and_ps(_mm_cmpge_ps(q, _mm_setzero_ps()), _mm_cmplt_ps(q, _mm_set1_ps(2.0f))));
    const __m128 sync = lanes([](const WaveTableOsc& o) { return o.syncPhase_; });
    alignas(16) float next[4], unwrapped[4], synced[4];
    _mm_store_ps(starts, _mm_add_ps(p, lanes([](const WaveTableOsc& o) { return o.readShift_; })));
    _mm_store_ps(increments, increment);
    _mm_store_ps(next, wrapped);
    _mm_store_ps(unwrapped, q);
    _mm_store_ps(synced, finite(_mm_add_ps(finite(sync), step)));
    for (unsigned k = 0; k < K; ++k) {
        oscs[k]->phase_ = (plain >> k) & 1 ? next[k] : wrapPhase(unwrapped[k]);
        oscs[k]->syncPhase_ = synced[k];
    }
}
#endif

// A block at plain_'s pitch: one segment; kGains > 0 scales it (unmodulated and interpolated only,
// see processScaled). Inline in process(), whose usual block it is. The phases move before the
// reads, which depend on none of it: the reads are then the call the block ends with, which takes
// no frame of the caller's (and no registers kept across it).
template <int kGains>
[[gnu::always_inline]] inline void WaveTableOsc::renderPlain(float* out, const float* pm, unsigned n,
                                                             const float* gains)
{
    const float start = advancePlain(n);
    const float increment = plain_.increment;
    const float* table = plain_.table;
#if defined(__x86_64__) && defined(__GNUC__)
    // The usual steady block, its reads in registers without the look at its positions.
    if constexpr (kGains > 0)
        if (wideReads && guarded_ && n % 8 == 0 && knownInside(increment, start))
            return readInsideInRegisters<kGains>(out, table, n, start, increment, gains);
#endif
    if constexpr (kGains > 0)
        return readTable<false, true, kGains>(out, table, guarded_, nullptr, n, start, increment, gains);
    if (pm)
        return interpolate_ ? readTable<true, true>(out, table, guarded_, pm, n, start, increment)
                            : readTable<true, false>(out, table, guarded_, pm, n, start, increment);
    return interpolate_ ? readTable<false, true>(out, table, guarded_, pm, n, start, increment)
                        : readTable<false, false>(out, table, guarded_, pm, n, start, increment);
}

#if defined(__x86_64__) && defined(__GNUC__)
template <bool kModulated, int kGains, unsigned K>
inline void WaveTableOsc::advanceAndRead(WaveTableOsc* const (&oscs)[K], float* const (&outs)[K],
                                         const float* const (&pms)[K], const float (&gains)[K][3], unsigned n)
{
    PairReads<K> reads;
    for (unsigned k = 0; k < K; ++k) {
        reads.out[k] = outs[k];
        reads.table[k] = oscs[k]->plain_.table;
        reads.pm[k] = pms[k];
        reads.gains[k] = gains[k];
    }
    advancePlainTogether(oscs, n, reads.start, reads.increment);
    readPairsBody<kModulated, kGains, K>(reads, n);
}

template <bool kModulated, int kGains, unsigned K>
void WaveTableOsc::advanceAndReadTogether(WaveTableOsc* const (&oscs)[K], float* const (&outs)[K],
                                          const float* const (&pms)[K], const float (&gains)[K][3], unsigned n)
{
    advanceAndRead<kModulated, kGains, K>(oscs, outs, pms, gains, n);
}

// The plain waves, the modulators at their depths, then the carriers modulated by them: the reads
// StagedReads::readApart asks for, in its order.
template <unsigned K>
void WaveTableOsc::readStagedTogether(const StagedReads<K>& plan, unsigned n)
{
    const unsigned total = n * plan.factor;
    const float* const none[K] = {};
    const float noGains[K][3] = {};
    float depths[K][3];
    const float* modulations[K];
    for (unsigned k = 0; k < K; ++k) {
        depths[k][0] = plan.depths[k];
        depths[k][1] = 1.0f;
        depths[k][2] = 1.0f;
        modulations[k] = plan.modulations[k];
    }
    advanceAndRead<false, 0, K>(plan.plains, plan.plainOuts, none, noGains, n);
    advanceAndRead<false, 2, K>(plan.modulators, plan.modulations, none, depths, total);
    advanceAndRead<true, 0, K>(plan.carriers, plan.oversampled, modulations, noGains, total);
}

#endif

// Where every oscillator reads its guarded table interpolated at a plain pitch (kept, or learnt now),
// by whole vectors of wide reads (the usual block of each, see readTable), the K reads go in one pass: the same samples,
// with one read's set-up for all. Answers whether they did; else no phase has moved. known: see
// processTogether.
template <bool kModulated, int kGains, unsigned K>
bool WaveTableOsc::readTogether(WaveTableOsc* const (&oscs)[K], float* const (&outs)[K],
                                const float* const (&pms)[K], unsigned n, float sampleRate,
                                const float (&gains)[K][3], bool known)
{
#if defined(__x86_64__) && defined(__GNUC__)
    if (!byWholeWideVectors(n))
        return false;
    if (!known)
        for (WaveTableOsc* osc : oscs)
            if (!osc->readsPlainInRegisters(sampleRate))
                return false;
    advanceAndReadTogether<kModulated, kGains, K>(oscs, outs, pms, gains, n);
    return true;
#else
    return false;
#endif
}

template <unsigned K>
bool WaveTableOsc::readStaged(const StagedReads<K>& plan, unsigned n)
{
#if defined(__x86_64__) && defined(__GNUC__)
    if (!byWholeWideVectors(n))
        return false;
    readStagedTogether(plan, n);
    return true;
#else
    return false;
#endif
}

template <unsigned K>
bool WaveTableOsc::processTogether(WaveTableOsc* const (&oscs)[K], float* const (&outs)[K],
                                   const float* const (&pms)[K], unsigned n, float sampleRate, bool known)
{
    const float none[K][3] = {};
    if (readTogether<true, 0, K>(oscs, outs, pms, n, sampleRate, none, known))
        return true;
    for (unsigned k = 0; k < K; ++k)
        oscs[k]->process(outs[k], pms[k], n, sampleRate);
    return false;
}

template <unsigned K>
bool WaveTableOsc::processTogether(WaveTableOsc* const (&oscs)[K], float* const (&outs)[K], unsigned n,
                                   float sampleRate, bool known)
{
    const float* const pms[K] = {};
    const float none[K][3] = {};
    if (readTogether<false, 0, K>(oscs, outs, pms, n, sampleRate, none, known))
        return true;
    for (unsigned k = 0; k < K; ++k)
        oscs[k]->process(outs[k], n, sampleRate);
    return false;
}

template <unsigned K>
bool WaveTableOsc::processScaledTogether(WaveTableOsc* const (&oscs)[K], float* const (&outs)[K], unsigned n,
                                         float sampleRate, const float (&first)[K], float second, bool known)
{
    const float* const pms[K] = {};
    float gains[K][3];
    for (unsigned k = 0; k < K; ++k) {
        gains[k][0] = first[k];
        gains[k][1] = second;
        gains[k][2] = 1.0f;
    }
    if (readTogether<false, 2, K>(oscs, outs, pms, n, sampleRate, gains, known))
        return true;
    for (unsigned k = 0; k < K; ++k)
        oscs[k]->processScaled(outs[k], n, sampleRate, first[k], second);
    return false;
}

void WaveTableOsc::process(float* out, const float* pm, unsigned n, float sampleRate)
{
    if (n == 0)
        return;
    if (!isPlainPitch(sampleRate)) [[unlikely]]
        return processAtNewPitch(out, pm, n, sampleRate);
    renderPlain<0>(out, pm, n, nullptr);
}

void WaveTableOsc::processAtNewPitch(float* out, const float* pm, unsigned n, float sampleRate)
{
    if (!learnPlainPitch(sampleRate))
        return processSynced(out, pm, n, sampleRate);
    renderPlain<0>(out, pm, n, nullptr);
}

void WaveTableOsc::processScaled(float* out, unsigned n, float sampleRate, float first, float second)
{
    const float gains[3] = {first, second, 1.0f};
    processScaledBy<2>(out, n, sampleRate, gains);
}

void WaveTableOsc::processScaled(float* out, unsigned n, float sampleRate, float first, float second, float third)
{
    const float gains[3] = {first, second, third};
    processScaledBy<3>(out, n, sampleRate, gains);
}

bool WaveTableOsc::readsPlainInside(float sampleRate) const
{
#if defined(__x86_64__) && defined(__GNUC__)
    return wideReads && interpolatedGuarded_ && isPlainPitch(sampleRate) && std::fabs(plain_.increment) < 0.2f &&
           std::fabs(readShift_) < 1.0f && std::isfinite(syncPhase_);
#else
    (void)sampleRate;
    return false;
#endif
}

// advancePlain() without its looks at the sync phase: a finite one stays finite, since a block's step,
// under a fifth of a cycle a sample, is far below what would round even the largest float up to
// infinity (2^103).
float* WaveTableOsc::processScaledPlusZeroInside(float* out, unsigned n, const float* gains)
{
    const float increment = plain_.increment;
    const float start = phase_ + readShift_;
    phase_ = wrapAdvancedPhase(phase_ + increment * float(n));
    syncPhase_ += float(n) * increment;
#if defined(__x86_64__) && defined(__GNUC__)
    return readInsidePlusZeroInRegisters(out, plain_.table, n, start, increment, gains);
#else
    readTable<false, true, 3>(out, plain_.table, guarded_, nullptr, n, start, increment, gains);
    for (unsigned i = 0; i < n; ++i)
        out[i] = out[i] + 0.0f;
    return out;
#endif
}

void WaveTableOsc::processScaledAdding(float* out, float* scratch, unsigned n, float sampleRate, float first,
                                       float second)
{
#if defined(__x86_64__) && defined(__GNUC__)
    if (byWholeWideVectors(n) && readsPlainInRegisters(sampleRate)) {
        const float gains[3] = {first, second, 1.0f};
        const float start = advancePlain(n);
        return addPairsInRegisters<2>(out, scratch, plain_.table, n, start, plain_.increment, gains);
    }
#endif
    processScaled(scratch, n, sampleRate, first, second);
    Platform::Vdsp::add(out, scratch, out, n);
}

// The scale goes into the reads of a plain, interpolated block; any other block is scaled after.
template <int kGains>
void WaveTableOsc::processScaledBy(float* out, unsigned n, float sampleRate, const float* gains)
{
    if (n == 0)
        return;
    if (interpolate_ && isPlainPitch(sampleRate)) [[likely]]
        return renderPlain<kGains>(out, nullptr, n, gains);
    processScaledAtNewPitch<kGains>(out, n, sampleRate, gains);
}

template <int kGains>
void WaveTableOsc::processScaledAtNewPitch(float* out, unsigned n, float sampleRate, const float* gains)
{
    if (interpolate_ && learnPlainPitch(sampleRate))
        return renderPlain<kGains>(out, nullptr, n, gains);
    process(out, nullptr, n, sampleRate);
    if constexpr (kGains > 2)
        Platform::Vdsp::scaleThriceWide(out, gains[0], gains[1], gains[2], out, n);
    else
        Platform::Vdsp::scaleTwiceWide(out, gains[0], gains[1], out, n);
}

// Everything a block without hard sync works out before its reads depends on the sample rate,
// frequency and sync frequency alone, and is kept for them.
bool WaveTableOsc::learnPlainPitch(float sampleRate)
{
    if (!(sampleRate > 0.0f) || !std::isfinite(sampleRate))
        return false;
    const float frequency = finiteOrZero(frequency_);
    const float sync = finiteOrZero(syncFrequency_);
    if (sync > 0.0f && sync != frequency)
        return false;
    plain_.sampleRate = std::bit_cast<std::uint32_t>(sampleRate);
    plain_.frequency = std::bit_cast<std::uint32_t>(frequency_);
    plain_.sync = std::bit_cast<std::uint32_t>(syncFrequency_);
    plain_.increment = frequency / sampleRate;
    plain_.table = tableFor(sampleRate, frequency);
    plainKnown_ = true;
    return true;
}

// A block with hard sync, or at a sample rate that renders silence.
void WaveTableOsc::processSynced(float* out, const float* pm, unsigned n, float sampleRate)
{
    if (!(sampleRate > 0.0f) || !std::isfinite(sampleRate)) {
        Platform::Vdsp::clear(out, n);
        return;
    }
    const float sync = finiteOrZero(syncFrequency_);
    if (!std::isfinite(syncPhase_))
        syncPhase_ = 0.0f;

    // Hard sync: the wave restarts at phase 0 every sampleRate / sync samples.
    const float period = sampleRate / sync;
    const float syncIncrement = sync / sampleRate;
    unsigned done = 0;
    while (done < n) {
        const unsigned left = n - done;
        const float length = (1.0f - syncPhase_) * period + 0.4f;
        const unsigned segment =
            !(length >= 1.0f) ? 1u : (length >= float(left) + 1.0f ? left + 1 : unsigned(length));
        const float* segmentPm = pm ? pm + done : nullptr;
        if (left < segment) {
            renderSegment(out + done, segmentPm, left, sampleRate);
            syncPhase_ += float(left) * syncIncrement;
            done = n;
        } else {
            renderSegment(out + done, segmentPm, segment, sampleRate);
            phase_ = 0.0f;
            syncPhase_ = 0.0f;
            done += segment;
        }
    }
}

const float* WaveTableOsc::tableFor(float sampleRate, float frequency)
{
    if (!(sampleRate == tableSampleRate_ && frequency == tableFrequency_)) {
        table_ = waveTable(sampleRate, frequency);
        tableSampleRate_ = sampleRate;
        tableFrequency_ = frequency;
    }
    return table_;
}

void WaveTableOsc::renderSegment(float* out, const float* pm, unsigned count, float sampleRate)
{
    const float frequency = finiteOrZero(frequency_);
    const float* table = tableFor(sampleRate, frequency);
    const float increment = frequency / sampleRate;
    const float start = phase_ + readShift_;

    if (pm)
        interpolate_ ? readTable<true, true>(out, table, guarded_, pm, count, start, increment)
                     : readTable<true, false>(out, table, guarded_, pm, count, start, increment);
    else
        interpolate_ ? readTable<false, true>(out, table, guarded_, pm, count, start, increment)
                     : readTable<false, false>(out, table, guarded_, pm, count, start, increment);
    phase_ = wrapPhase(phase_ + increment * float(count));
}

// The detuned copies of one oscillator render three at a time.
template bool WaveTableOsc::processTogether<3>(WaveTableOsc* const (&)[3], float* const (&)[3],
                                              const float* const (&)[3], unsigned, float, bool);
template bool WaveTableOsc::processTogether<3>(WaveTableOsc* const (&)[3], float* const (&)[3], unsigned, float,
                                              bool);
template bool WaveTableOsc::readStaged<3>(const StagedReads<3>&, unsigned);
template bool WaveTableOsc::processScaledTogether<3>(WaveTableOsc* const (&)[3], float* const (&)[3], unsigned,
                                                    float, const float (&)[3], float, bool);

} // namespace Lumora::DSP::OSC

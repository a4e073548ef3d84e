#include "platform/vdsp/Vdsp.h"
#include "platform/vdsp/FloatPairs.h"
#include "platform/vdsp/WideLookup.h"
#include "platform/vdsp/WideLanes.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define PLATFORM_VDSP_WIDE_LOOKUP 1
#endif

// Every loop reads its inputs for sample i before it writes sample i, so an output that is
// also an input stays correct. The pointers are not declared __restrict for that reason; the
// compiler vectorises behind a run-time overlap check instead. scaleAddScaledTwice and
// scaleAddScaledThenSum are the exceptions: their outputs lie apart from their inputs (see Vdsp.h).
namespace Platform::Vdsp {

void fill(float value, float* dst, size_t n)
{
    for (size_t i = 0; i < n; ++i)
        dst[i] = value;
}

// +0.0f is the float whose bits are all zero, so memset writes it, in wider stores than the
// vectorised loop of fill. memset's pointer must be valid even for no bytes.
void clear(float* dst, size_t n)
{
    if (n == 0)
        return;
    std::memset(dst, 0, n * sizeof(float));
}

void copy(const float* src, float* dst, size_t n)
{
    // memmove's pointers must be valid even for no bytes, so an empty call never reaches it.
    if (n == 0 || src == dst)
        return;
    std::memmove(dst, src, n * sizeof(float));
}

void copyStrided(const float* src, ptrdiff_t srcStride, float* dst, ptrdiff_t dstStride, size_t n)
{
    for (size_t i = 0; i < n; ++i) {
        const auto k = static_cast<ptrdiff_t>(i);
        dst[k * dstStride] = src[k * srcStride];
    }
}

namespace {
void addNarrow(const float* a, const float* b, float* dst, size_t n)
{
    for (size_t i = 0; i < n; ++i)
        dst[i] = a[i] + b[i];
}

// The pair operations one sample at a time, where their wide loops are not taken.
inline void addPairsNarrow(const float* a1, const float* b1, float* dst1, const float* a2, const float* b2,
                           float* dst2, size_t n)
{
    for (size_t i = 0; i < n; ++i) {
        const float first = a1[i] + b1[i];
        const float second = a2[i] + b2[i];
        dst1[i] = first;
        dst2[i] = second;
    }
}

inline void scalePairsNarrow(const float* a1, float scale1, float* dst1, const float* a2, float scale2,
                             float* dst2, size_t n)
{
    for (size_t i = 0; i < n; ++i) {
        const float first = a1[i] * scale1;
        const float second = a2[i] * scale2;
        dst1[i] = first;
        dst2[i] = second;
    }
}

inline void scaleAddScaledPairsNarrow(const float* a1, float scaleA1, const float* b1, float scaleB1,
                                      float* dst1, const float* a2, float scaleA2, const float* b2, float scaleB2,
                                      float* dst2, size_t n)
{
    for (size_t i = 0; i < n; ++i) {
        const float first = a1[i] * scaleA1 + b1[i] * scaleB1;
        const float second = a2[i] * scaleA2 + b2[i] * scaleB2;
        dst1[i] = first;
        dst2[i] = second;
    }
}

inline void scaleAddScaledSumPairsNarrow(const float* a1, float scaleA1, const float* b, const float* c1,
                                         float scaleB1, float* dst1, const float* a2, float scaleA2, const float* c2,
                                         float scaleB2, float* dst2, size_t n)
{
    for (size_t i = 0; i < n; ++i) {
        const float sum1 = b[i] + c1[i];
        const float sum2 = b[i] + c2[i];
        const float first = a1[i] * scaleA1 + sum1 * scaleB1;
        const float second = a2[i] * scaleA2 + sum2 * scaleB2;
        dst1[i] = first;
        dst2[i] = second;
    }
}

// scaleAddScaledTwice's samples one at a time, and the largest magnitude of its first sums.
inline float scaleAddScaledTwiceNarrow(const float* a, const float* b, float firstA, float firstB, float* first,
                                       float secondA, float secondB, float* second, size_t n)
{
    float largest = 0.0f;
    for (size_t i = 0; i < n; ++i) {
        first[i] = a[i] * firstA + b[i] * firstB;
        second[i] = a[i] * secondA + b[i] * secondB;
        largest = largerMagnitude(first[i], largest);
    }
    return largest;
}

#if defined(PLATFORM_VDSP_WIDE_LOOKUP)
const bool wideArithmetic = processorHasAvx2();

// The choice of every operation that has a wide form: where the processor has AVX2 and `apart`
// holds (no output trails an input by less than a vector, where that would change what the
// one-by-one loop reads), the calling operation answers with `wide` and returns.
#define PLATFORM_VDSP_WIDE_WHERE(apart, wide) \
    if (wideArithmetic && (apart))            \
        return wide
#else
#define PLATFORM_VDSP_WIDE_WHERE(apart, wide)
#endif

#if defined(PLATFORM_VDSP_WIDE_LOOKUP)

// Whether dst starts less than eight samples after src: eight samples read at once would then miss
// what the one-by-one loop writes before it reads them.
bool trailsWithinEight(const float* src, const float* dst)
{
    const std::uintptr_t gap = reinterpret_cast<std::uintptr_t>(dst) - reinterpret_cast<std::uintptr_t>(src);
    return gap - 1 < 8 * sizeof(float) - 1;
}

// The wide loops below run through forEachVector (WideLanes.h): whole vectors, then the block's
// last part-vector under a mask, so a short block pays neither a one-by-one tail nor its set-up.
// Each lane makes the operations of the one-by-one loops in their order, so the same bits.
#define PLATFORM_VDSP_LANES __attribute__((target("avx2"), always_inline))

// Eight sums at a time: each sample the same single addition, so the same bits. Short blocks spend
// less in the loop than four at a time and its run-time overlap checks cost them.
[[gnu::target("avx2")]] void addWide(const float* a, const float* b, float* dst, size_t n)
{
    forEachVector(n, [&](size_t i, auto lanes) PLATFORM_VDSP_LANES {
        lanes.store(dst + i, _mm256_add_ps(lanes.load(a + i), lanes.load(b + i)));
    });
}

// Both pairs' sums eight samples at a time: a short block pays one loop and one call for the two.
[[gnu::target("avx2")]] void addPairsWide(const float* a1, const float* b1, float* dst1, const float* a2,
                                          const float* b2, float* dst2, size_t n)
{
    forEachVector(n, [&](size_t i, auto lanes) PLATFORM_VDSP_LANES {
        const __m256 first = _mm256_add_ps(lanes.load(a1 + i), lanes.load(b1 + i));
        const __m256 second = _mm256_add_ps(lanes.load(a2 + i), lanes.load(b2 + i));
        lanes.store(dst1 + i, first);
        lanes.store(dst2 + i, second);
    });
}

// Eight products at a time, as addWide its sums: each sample the same single multiplication.
[[gnu::target("avx2")]] void multiplyWide(const float* a, const float* b, float* dst, size_t n)
{
    forEachVector(n, [&](size_t i, auto lanes) PLATFORM_VDSP_LANES {
        lanes.store(dst + i, _mm256_mul_ps(lanes.load(a + i), lanes.load(b + i)));
    });
}

[[gnu::target("avx2")]] void multiplyScaledTwiceWide(const float* a, const float* b, float first, float second,
                                                     float* dst, size_t n)
{
    const __m256 x = _mm256_set1_ps(first);
    const __m256 y = _mm256_set1_ps(second);
    forEachVector(n, [&](size_t i, auto lanes) PLATFORM_VDSP_LANES {
        const __m256 p = _mm256_mul_ps(lanes.load(a + i), lanes.load(b + i));
        lanes.store(dst + i, _mm256_mul_ps(_mm256_mul_ps(p, x), y));
    });
}

// a * scaleA + b; with both scales, (a * scaleA) + (b * scaleB).
template <bool kBothScaled>
[[gnu::target("avx2")]] void scaleAddWide(const float* a, float scaleA, const float* b, float scaleB, float* dst,
                                          size_t n)
{
    const __m256 sa = _mm256_set1_ps(scaleA);
    const __m256 sb = _mm256_set1_ps(scaleB);
    forEachVector(n, [&](size_t i, auto lanes) PLATFORM_VDSP_LANES {
        __m256 y = lanes.load(b + i);
        if constexpr (kBothScaled)
            y = _mm256_mul_ps(y, sb);
        lanes.store(dst + i, _mm256_add_ps(_mm256_mul_ps(lanes.load(a + i), sa), y));
    });
}

// Both pairs' sums eight samples at a time, as scaleAddWide makes each.
[[gnu::target("avx2")]] void scaleAddScaledPairsWide(const float* a1, float scaleA1, const float* b1, float scaleB1,
                                                     float* dst1, const float* a2, float scaleA2, const float* b2,
                                                     float scaleB2, float* dst2, size_t n)
{
    const __m256 sa1 = _mm256_set1_ps(scaleA1);
    const __m256 sb1 = _mm256_set1_ps(scaleB1);
    const __m256 sa2 = _mm256_set1_ps(scaleA2);
    const __m256 sb2 = _mm256_set1_ps(scaleB2);
    forEachVector(n, [&](size_t i, auto lanes) PLATFORM_VDSP_LANES {
        const __m256 first =
            _mm256_add_ps(_mm256_mul_ps(lanes.load(a1 + i), sa1), _mm256_mul_ps(lanes.load(b1 + i), sb1));
        const __m256 second =
            _mm256_add_ps(_mm256_mul_ps(lanes.load(a2 + i), sa2), _mm256_mul_ps(lanes.load(b2 + i), sb2));
        lanes.store(dst1 + i, first);
        lanes.store(dst2 + i, second);
    });
}

[[gnu::target("avx2")]] void scaleAddScaledSumPairsWide(const float* a1, float scaleA1, const float* b,
                                                        const float* c1, float scaleB1, float* dst1, const float* a2,
                                                        float scaleA2, const float* c2, float scaleB2, float* dst2,
                                                        size_t n)
{
    const __m256 sa1 = _mm256_set1_ps(scaleA1);
    const __m256 sb1 = _mm256_set1_ps(scaleB1);
    const __m256 sa2 = _mm256_set1_ps(scaleA2);
    const __m256 sb2 = _mm256_set1_ps(scaleB2);
    forEachVector(n, [&](size_t i, auto lanes) PLATFORM_VDSP_LANES {
        const __m256 shared = lanes.load(b + i);
        const __m256 sum1 = _mm256_add_ps(shared, lanes.load(c1 + i));
        const __m256 sum2 = _mm256_add_ps(shared, lanes.load(c2 + i));
        const __m256 first = _mm256_add_ps(_mm256_mul_ps(lanes.load(a1 + i), sa1), _mm256_mul_ps(sum1, sb1));
        const __m256 second = _mm256_add_ps(_mm256_mul_ps(lanes.load(a2 + i), sa2), _mm256_mul_ps(sum2, sb2));
        lanes.store(dst1 + i, first);
        lanes.store(dst2 + i, second);
    });
}

[[gnu::target("avx2")]] void scaleWide(const float* a, float scalar, float* dst, size_t n)
{
    const __m256 s = _mm256_set1_ps(scalar);
    forEachVector(n, [&](size_t i, auto lanes) PLATFORM_VDSP_LANES {
        lanes.store(dst + i, _mm256_mul_ps(lanes.load(a + i), s));
    });
}

// Both pairs' products eight samples at a time.
[[gnu::target("avx2")]] void scalePairsWide(const float* a1, float scale1, float* dst1, const float* a2, float scale2,
                                            float* dst2, size_t n)
{
    const __m256 s1 = _mm256_set1_ps(scale1);
    const __m256 s2 = _mm256_set1_ps(scale2);
    forEachVector(n, [&](size_t i, auto lanes) PLATFORM_VDSP_LANES {
        const __m256 first = _mm256_mul_ps(lanes.load(a1 + i), s1);
        const __m256 second = _mm256_mul_ps(lanes.load(a2 + i), s2);
        lanes.store(dst1 + i, first);
        lanes.store(dst2 + i, second);
    });
}

// Both products of each sample from one read of it.
[[gnu::target("avx2")]] void scaleApartWide(const float* a, float first, float second, float* dst1, float* dst2,
                                            size_t n)
{
    const __m256 x = _mm256_set1_ps(first);
    const __m256 y = _mm256_set1_ps(second);
    forEachVector(n, [&](size_t i, auto lanes) PLATFORM_VDSP_LANES {
        const __m256 v = lanes.load(a + i);
        lanes.store(dst1 + i, _mm256_mul_ps(v, x));
        lanes.store(dst2 + i, _mm256_mul_ps(v, y));
    });
}

// maxps(low, v) is low > v ? low : v and minps(high, v) is high < v ? high : v: for a NaN or
// equal operands both hand back v, as the comparisons of the one-by-one loop do.
[[gnu::target("avx2")]] void clipWide(const float* a, float low, float high, float* dst, size_t n)
{
    const __m256 lows = _mm256_set1_ps(low);
    const __m256 highs = _mm256_set1_ps(high);
    forEachVector(n, [&](size_t i, auto lanes) PLATFORM_VDSP_LANES {
        lanes.store(dst + i, _mm256_min_ps(highs, _mm256_max_ps(lows, lanes.load(a + i))));
    });
}
#endif
} // namespace

void add(const float* a, const float* b, float* dst, size_t n)
{
    PLATFORM_VDSP_WIDE_WHERE(!trailsWithinEight(a, dst) && !trailsWithinEight(b, dst), addWide(a, b, dst, n));
    addNarrow(a, b, dst, n);
}

void addPairs(const float* a1, const float* b1, float* dst1, const float* a2, const float* b2, float* dst2, size_t n)
{
    PLATFORM_VDSP_WIDE_WHERE(true, addPairsWide(a1, b1, dst1, a2, b2, dst2, n));
    addPairsNarrow(a1, b1, dst1, a2, b2, dst2, n);
}

void subtract(const float* a, const float* b, float* dst, size_t n)
{
    for (size_t i = 0; i < n; ++i)
        dst[i] = a[i] - b[i];
}

void multiply(const float* a, const float* b, float* dst, size_t n)
{
    PLATFORM_VDSP_WIDE_WHERE(!trailsWithinEight(a, dst) && !trailsWithinEight(b, dst), multiplyWide(a, b, dst, n));
    for (size_t i = 0; i < n; ++i)
        dst[i] = a[i] * b[i];
}

void multiplyScaledTwice(const float* a, const float* b, float first, float second, float* dst, size_t n)
{
    PLATFORM_VDSP_WIDE_WHERE(!trailsWithinEight(a, dst) && !trailsWithinEight(b, dst),
                             multiplyScaledTwiceWide(a, b, first, second, dst, n));
    for (size_t i = 0; i < n; ++i)
        dst[i] = a[i] * b[i] * first * second;
}

void divide(const float* a, const float* b, float* dst, size_t n)
{
    for (size_t i = 0; i < n; ++i)
        dst[i] = a[i] / b[i];
}

void scale(const float* a, float scalar, float* dst, size_t n)
{
    PLATFORM_VDSP_WIDE_WHERE(!trailsWithinEight(a, dst), scaleWide(a, scalar, dst, n));
    for (size_t i = 0; i < n; ++i)
        dst[i] = a[i] * scalar;
}

void scalePairs(const float* a1, float scale1, float* dst1, const float* a2, float scale2, float* dst2, size_t n)
{
    PLATFORM_VDSP_WIDE_WHERE(true, scalePairsWide(a1, scale1, dst1, a2, scale2, dst2, n));
    scalePairsNarrow(a1, scale1, dst1, a2, scale2, dst2, n);
}

void scaleApart(const float* a, float first, float second, float* dst1, float* dst2, size_t n)
{
    PLATFORM_VDSP_WIDE_WHERE(true, scaleApartWide(a, first, second, dst1, dst2, n));
    for (size_t i = 0; i < n; ++i) {
        const float v = a[i];
        dst1[i] = v * first;
        dst2[i] = v * second;
    }
}

void scaleTwice(const float* a, float first, float second, float* dst, size_t n)
{
    for (size_t i = 0; i < n; ++i)
        dst[i] = a[i] * first * second;
}

void scaleThrice(const float* a, float first, float second, float third, float* dst, size_t n)
{
    for (size_t i = 0; i < n; ++i)
        dst[i] = a[i] * first * second * third;
}

void addScalar(const float* a, float scalar, float* dst, size_t n)
{
    for (size_t i = 0; i < n; ++i)
        dst[i] = a[i] + scalar;
}

void scaleAdd(const float* a, float scalar, const float* b, float* dst, size_t n)
{
    PLATFORM_VDSP_WIDE_WHERE(!trailsWithinEight(a, dst) && !trailsWithinEight(b, dst),
                             scaleAddWide<false>(a, scalar, b, 1.0f, dst, n));
    for (size_t i = 0; i < n; ++i)
        dst[i] = a[i] * scalar + b[i];
}

void scaleAddScaled(const float* a, float scaleA, const float* b, float scaleB, float* dst, size_t n)
{
    PLATFORM_VDSP_WIDE_WHERE(!trailsWithinEight(a, dst) && !trailsWithinEight(b, dst),
                             scaleAddWide<true>(a, scaleA, b, scaleB, dst, n));
    for (size_t i = 0; i < n; ++i)
        dst[i] = a[i] * scaleA + b[i] * scaleB;
}

void scaleAddScaledPairs(const float* a1, float scaleA1, const float* b1, float scaleB1, float* dst1, const float* a2,
                         float scaleA2, const float* b2, float scaleB2, float* dst2, size_t n)
{
    PLATFORM_VDSP_WIDE_WHERE(true,
                             scaleAddScaledPairsWide(a1, scaleA1, b1, scaleB1, dst1, a2, scaleA2, b2, scaleB2, dst2,
                                                     n));
    scaleAddScaledPairsNarrow(a1, scaleA1, b1, scaleB1, dst1, a2, scaleA2, b2, scaleB2, dst2, n);
}

void scaleAddScaledSumPairs(const float* a1, float scaleA1, const float* b, const float* c1, float scaleB1,
                            float* dst1, const float* a2, float scaleA2, const float* c2, float scaleB2, float* dst2,
                            size_t n)
{
    PLATFORM_VDSP_WIDE_WHERE(true,
                             scaleAddScaledSumPairsWide(a1, scaleA1, b, c1, scaleB1, dst1, a2, scaleA2, c2, scaleB2,
                                                        dst2, n));
    scaleAddScaledSumPairsNarrow(a1, scaleA1, b, c1, scaleB1, dst1, a2, scaleA2, c2, scaleB2, dst2, n);
}

#if defined(PLATFORM_VDSP_WIDE_LOOKUP)
namespace {
// Eight samples of each sum at a time; the largest magnitude per lane (max_ps takes its second
// operand where the first is NaN, as largerMagnitude does), then across the lanes. The lanes past
// a block's end read 0, and their sums (0, or NaN for an infinite scale) never become the largest.
[[gnu::target("avx2")]] float scaleAddScaledTwiceWide(const float* a, const float* b, float firstA, float firstB,
                                                      float* first, float secondA, float secondB, float* second,
                                                      size_t n)
{
    const __m256 fa = _mm256_set1_ps(firstA);
    const __m256 fb = _mm256_set1_ps(firstB);
    const __m256 sa = _mm256_set1_ps(secondA);
    const __m256 sb = _mm256_set1_ps(secondB);
    const __m256 magnitude = _mm256_castsi256_ps(_mm256_set1_epi32(0x7fffffff));
    __m256 largest = _mm256_setzero_ps();
    forEachVector(n, [&](size_t i, auto lanes) PLATFORM_VDSP_LANES {
        const __m256 x = lanes.load(a + i);
        const __m256 y = lanes.load(b + i);
        const __m256 sum = _mm256_add_ps(_mm256_mul_ps(x, fa), _mm256_mul_ps(y, fb));
        lanes.store(first + i, sum);
        lanes.store(second + i, _mm256_add_ps(_mm256_mul_ps(x, sa), _mm256_mul_ps(y, sb)));
        largest = _mm256_max_ps(_mm256_and_ps(sum, magnitude), largest);
    });
    return largestLane(largest);
}
} // namespace
#endif

float scaleAddScaledTwice(const float* a, const float* b, float firstA, float firstB, float* first, float secondA,
                          float secondB, float* second, size_t n)
{
    PLATFORM_VDSP_WIDE_WHERE(true, scaleAddScaledTwiceWide(a, b, firstA, firstB, first, secondA, secondB, second, n));
    return scaleAddScaledTwiceNarrow(a, b, firstA, firstB, first, secondA, secondB, second, n);
}

void multiplyAdd(const float* a, const float* b, const float* c, float* dst, size_t n)
{
    for (size_t i = 0; i < n; ++i)
        dst[i] = a[i] * b[i] + c[i];
}

#if defined(PLATFORM_VDSP_WIDE_LOOKUP)
namespace {
[[gnu::target("avx2")]] void addThreeScaledWide(const float* a, const float* b, const float* c, float scalar,
                                                float* dst, size_t n)
{
    const __m256 k = _mm256_set1_ps(scalar);
    forEachVector(n, [&](size_t i, auto lanes) PLATFORM_VDSP_LANES {
        const __m256 sum = _mm256_add_ps(_mm256_add_ps(lanes.load(a + i), lanes.load(b + i)), lanes.load(c + i));
        lanes.store(dst + i, _mm256_mul_ps(sum, k));
    });
}
} // namespace
#endif

void addThreeScaled(const float* a, const float* b, const float* c, float scalar, float* dst, size_t n)
{
    PLATFORM_VDSP_WIDE_WHERE(!trailsWithinEight(a, dst) && !trailsWithinEight(b, dst) && !trailsWithinEight(c, dst),
                             addThreeScaledWide(a, b, c, scalar, dst, n));
    for (size_t i = 0; i < n; ++i)
        dst[i] = ((a[i] + b[i]) + c[i]) * scalar;
}

namespace {
// scaleAddScaledThenSum's samples one at a time.
inline void scaleAddScaledThenSumNarrow(const float* const a[3], const float scaleA[3], const float* const b[3],
                                        const float scaleB[3], float scalar, float* const parts[3], float* dst,
                                        size_t n)
{
    for (size_t i = 0; i < n; ++i) {
        for (int k = 0; k < 3; ++k)
            parts[k][i] = a[k][i] * scaleA[k] + b[k][i] * scaleB[k];
        dst[i] = ((parts[0][i] + parts[1][i]) + parts[2][i]) * scalar;
    }
}
} // namespace

#if defined(PLATFORM_VDSP_WIDE_LOOKUP)
namespace {
// Eight samples of x * sx + y * sy, stored and handed back.
template <typename Lanes>
[[gnu::target("avx2"), gnu::always_inline]] inline __m256 part(Lanes lanes, const float* x, __m256 sx, const float* y,
                                                               __m256 sy, float* to)
{
    const __m256 v = _mm256_add_ps(_mm256_mul_ps(lanes.load(x), sx), _mm256_mul_ps(lanes.load(y), sy));
    lanes.store(to, v);
    return v;
}

[[gnu::target("avx2")]] void scaleAddScaledThenSumWide(const float* const a[3], const float scaleA[3],
                                                       const float* const b[3], const float scaleB[3], float scalar,
                                                       float* const parts[3], float* dst, size_t n)
{
    const float* const a0 = a[0];
    const float* const a1 = a[1];
    const float* const a2 = a[2];
    const float* const b0 = b[0];
    const float* const b1 = b[1];
    const float* const b2 = b[2];
    float* const p0 = parts[0];
    float* const p1 = parts[1];
    float* const p2 = parts[2];
    const __m256 sa0 = _mm256_set1_ps(scaleA[0]);
    const __m256 sa1 = _mm256_set1_ps(scaleA[1]);
    const __m256 sa2 = _mm256_set1_ps(scaleA[2]);
    const __m256 sb0 = _mm256_set1_ps(scaleB[0]);
    const __m256 sb1 = _mm256_set1_ps(scaleB[1]);
    const __m256 sb2 = _mm256_set1_ps(scaleB[2]);
    const __m256 k = _mm256_set1_ps(scalar);
    forEachVector(n, [&](size_t i, auto lanes) PLATFORM_VDSP_LANES {
        const __m256 c0 = part(lanes, a0 + i, sa0, b0 + i, sb0, p0 + i);
        const __m256 c1 = part(lanes, a1 + i, sa1, b1 + i, sb1, p1 + i);
        const __m256 c2 = part(lanes, a2 + i, sa2, b2 + i, sb2, p2 + i);
        lanes.store(dst + i, _mm256_mul_ps(_mm256_add_ps(_mm256_add_ps(c0, c1), c2), k));
    });
}
} // namespace
#endif

void scaleAddScaledThenSum(const float* const a[3], const float scaleA[3], const float* const b[3],
                           const float scaleB[3], float scalar, float* const parts[3], float* dst, size_t n)
{
    PLATFORM_VDSP_WIDE_WHERE(true, scaleAddScaledThenSumWide(a, scaleA, b, scaleB, scalar, parts, dst, n));
    scaleAddScaledThenSumNarrow(a, scaleA, b, scaleB, scalar, parts, dst, n);
}

void square(const float* a, float* dst, size_t n)
{
    PLATFORM_VDSP_WIDE_WHERE(!trailsWithinEight(a, dst), multiplyWide(a, a, dst, n));
    for (size_t i = 0; i < n; ++i)
        dst[i] = a[i] * a[i];
}

namespace {

// Calls body(i, float(i)) for i in [0, n). The float of a 32-bit index converts in vector
// registers, that of a 64-bit one only sample by sample, so the first 2^31 indices (every real
// block) take the 32-bit path; both conversions round the same integer to the same float.
template <typename Body>
inline void forEachIndex(size_t n, Body body)
{
    const auto fast = static_cast<int32_t>(n < size_t{INT32_MAX} ? n : size_t{INT32_MAX});
    for (int32_t i = 0; i < fast; ++i)
        body(static_cast<size_t>(i), static_cast<float>(i));
    for (size_t i = static_cast<size_t>(fast); i < n; ++i)
        body(i, static_cast<float>(i));
}

} // namespace

// Each sample is computed from its index rather than by adding step repeatedly, so rounding
// does not build up along a long block: every sample is within one rounding of the exact line.
void ramp(float start, float step, float* dst, size_t n)
{
    forEachIndex(n, [&](size_t i, float fi) { dst[i] = start + fi * step; });
}

void rampInclusive(float start, float end, float* dst, size_t n)
{
    if (n == 0)
        return;
    if (n == 1) {
        dst[0] = start;
        return;
    }
    ramp(start, inclusiveRampStep(start, end, n), dst, n);
}

void rampExclusive(float start, float end, float* dst, size_t n)
{
    if (n == 0)
        return;
    ramp(start, (end - start) / static_cast<float>(n), dst, n);
}

namespace {

template <bool kAdd>
[[gnu::always_inline]] inline void rampMultiplyBody(const float* src, float start, float step, float* dst, size_t n)
{
    if constexpr (kAdd)
        forEachIndex(n, [&](size_t i, float fi) { dst[i] += src[i] * (start + fi * step); });
    else
        forEachIndex(n, [&](size_t i, float fi) { dst[i] = src[i] * (start + fi * step); });
}

[[gnu::always_inline]] inline void rampSquaredBody(float start, float step, float* dst, size_t n)
{
    forEachIndex(n, [&](size_t i, float fi) {
        const float r = start + fi * step;
        dst[i] = r * r;
    });
}

[[gnu::always_inline]] inline void rampSquaredMultiplyScaledTwiceBody(const float* src, float start, float step,
                                                                    float first, float second, float* dst, size_t n)
{
    forEachIndex(n, [&](size_t i, float fi) {
        const float r = start + fi * step;
        dst[i] = src[i] * (r * r) * first * second;
    });
}

#if defined(PLATFORM_VDSP_WIDE_LOOKUP)
// The ramps' lanes eight at a time: the bodies' operations lane by lane, the indices counted in
// floats, which up to 2^24 is exact, as the bodies' conversion of each index is. A short block (an
// amplifier's 32 samples) so skips the loop head and tail the compiled bodies set up. Longer
// blocks, and an output that trails src by less than a vector (as for add), take the bodies.
constexpr size_t kExactCounts = size_t{1} << 24;

// start + i * step for forEachVector's steps, one vector after another.
struct WideRamp {
    __m256 origin, slope, index;
    [[gnu::target("avx2"), gnu::always_inline]] WideRamp(float start, float step)
        : origin(_mm256_set1_ps(start)), slope(_mm256_set1_ps(step)),
          index(_mm256_setr_ps(0.0f, 1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f, 7.0f))
    {
    }
    [[gnu::target("avx2"), gnu::always_inline]] __m256 next()
    {
        const __m256 r = _mm256_add_ps(origin, _mm256_mul_ps(index, slope));
        index = _mm256_add_ps(index, _mm256_set1_ps(8.0f));
        return r;
    }
};

template <bool kAdd>
[[gnu::target("avx2")]] void rampMultiplyWide(const float* src, float start, float step, float* dst, size_t n)
{
    if (n > kExactCounts || trailsWithinEight(src, dst)) {
        rampMultiplyBody<kAdd>(src, start, step, dst, n);
        return;
    }
    WideRamp ramp(start, step);
    forEachVector(n, [&](size_t i, auto lanes) PLATFORM_VDSP_LANES {
        const __m256 v = _mm256_mul_ps(lanes.load(src + i), ramp.next());
        if constexpr (kAdd)
            lanes.store(dst + i, _mm256_add_ps(lanes.load(dst + i), v));
        else
            lanes.store(dst + i, v);
    });
}

[[gnu::target("avx2")]] void rampSquaredWide(float start, float step, float* dst, size_t n)
{
    if (n > kExactCounts) {
        rampSquaredBody(start, step, dst, n);
        return;
    }
    WideRamp ramp(start, step);
    forEachVector(n, [&](size_t i, auto lanes) PLATFORM_VDSP_LANES {
        const __m256 r = ramp.next();
        lanes.store(dst + i, _mm256_mul_ps(r, r));
    });
}

[[gnu::target("avx2")]] void rampSquaredMultiplyScaledTwiceWide(const float* src, float start, float step,
                                                                float first, float second, float* dst, size_t n)
{
    if (n > kExactCounts || trailsWithinEight(src, dst)) {
        rampSquaredMultiplyScaledTwiceBody(src, start, step, first, second, dst, n);
        return;
    }
    const __m256 x = _mm256_set1_ps(first);
    const __m256 y = _mm256_set1_ps(second);
    WideRamp ramp(start, step);
    forEachVector(n, [&](size_t i, auto lanes) PLATFORM_VDSP_LANES {
        const __m256 r = ramp.next();
        const __m256 v = _mm256_mul_ps(lanes.load(src + i), _mm256_mul_ps(r, r));
        lanes.store(dst + i, _mm256_mul_ps(_mm256_mul_ps(v, x), y));
    });
}

// scaleTwice (kThree false, third unused) and scaleThrice eight samples at a time on AVX2: each
// lane makes the same products in the same order, so the outputs are identical to the bit.
// An output that trails a by less than a vector goes one by one, as for scale.
template <bool kThree>
[[gnu::target("avx2")]] void scaleAvx2(const float* a, float first, float second, float third, float* dst, size_t n)
{
    if (trailsWithinEight(a, dst)) {
        if constexpr (kThree)
            scaleThrice(a, first, second, third, dst, n);
        else
            scaleTwice(a, first, second, dst, n);
        return;
    }
    const __m256 x = _mm256_set1_ps(first);
    const __m256 y = _mm256_set1_ps(second);
    const __m256 z = _mm256_set1_ps(third);
    forEachVector(n, [&](size_t i, auto lanes) PLATFORM_VDSP_LANES {
        __m256 v = _mm256_mul_ps(_mm256_mul_ps(lanes.load(a + i), x), y);
        if constexpr (kThree)
            v = _mm256_mul_ps(v, z);
        lanes.store(dst + i, v);
    });
}
#endif

template <bool kAdd>
void rampMultiplyAny(const float* src, float start, float step, float* dst, size_t n)
{
    PLATFORM_VDSP_WIDE_WHERE(true, rampMultiplyWide<kAdd>(src, start, step, dst, n));
    rampMultiplyBody<kAdd>(src, start, step, dst, n);
}

} // namespace

void rampInclusiveSquared(float start, float end, float* dst, size_t n)
{
    if (n == 0)
        return;
    if (n == 1) {
        dst[0] = start * start;
        return;
    }
    const float step = inclusiveRampStep(start, end, n);
    PLATFORM_VDSP_WIDE_WHERE(true, rampSquaredWide(start, step, dst, n));
    rampSquaredBody(start, step, dst, n);
}

void rampSquaredMultiplyScaledTwice(const float* src, float start, float step, float first, float second,
                                    float* dst, size_t n)
{
    PLATFORM_VDSP_WIDE_WHERE(true, rampSquaredMultiplyScaledTwiceWide(src, start, step, first, second, dst, n));
    rampSquaredMultiplyScaledTwiceBody(src, start, step, first, second, dst, n);
}

void scaleTwiceWide(const float* a, float first, float second, float* dst, size_t n)
{
    PLATFORM_VDSP_WIDE_WHERE(true, scaleAvx2<false>(a, first, second, 0.0f, dst, n));
    scaleTwice(a, first, second, dst, n);
}

void scaleThriceWide(const float* a, float first, float second, float third, float* dst, size_t n)
{
    PLATFORM_VDSP_WIDE_WHERE(true, scaleAvx2<true>(a, first, second, third, dst, n));
    scaleThrice(a, first, second, third, dst, n);
}

float rampMultiply(const float* src, float start, float step, float* dst, size_t n)
{
    rampMultiplyAny<false>(src, start, step, dst, n);
    return start + static_cast<float>(n) * step;
}

float rampMultiplyAdd(const float* src, float start, float step, float* dst, size_t n)
{
    rampMultiplyAny<true>(src, start, step, dst, n);
    return start + static_cast<float>(n) * step;
}

namespace {

// Linear interpolation at p in [0, last]; there truncation is the floor. Index is int32_t for
// tables of up to 2^24 entries (where a float still tells neighbouring entries apart, and the
// 32-bit conversions are cheaper) and size_t beyond. Comparing the integer index with `last`
// keeps every read inside the table even when the float of `last` rounds above it.
template <typename Index>
inline void lookupClamped(const float* positions, float scale, float offset, const float* table, size_t last,
                          float* dst, size_t n)
{
    const auto lastIndex = static_cast<Index>(last);
    const auto lastPosition = static_cast<float>(last);
    for (size_t i = 0; i < n; ++i) {
        float p = positions[i] * scale + offset;
        // Written so that NaN fails the first test and lands on entry 0.
        p = p >= 0.0f ? p : 0.0f;
        p = p <= lastPosition ? p : lastPosition;
        const auto k = static_cast<Index>(p);
        if (k >= lastIndex) {
            dst[i] = table[last];
        } else {
            const float f = p - static_cast<float>(k);
            dst[i] = table[k] + f * (table[k + 1] - table[k]);
        }
    }
}

// The same for tables of up to 2^24 entries, in chunks: a first loop, free of branches and table
// reads so that it runs four lanes wide, clamps every position and splits it into index and
// fraction; a second loop reads. The clamps compare bit patterns (which order like the values for
// floats of one sign) because integer selects vectorise where float ones do not. At the last entry
// the fraction is 0 and both reads are that entry, which gives table[last] as above.
void lookupClampedChunks(const float* positions, float scale, float offset, const float* table, size_t last,
                         float* dst, size_t n)
{
    constexpr size_t kChunk = 64;
    constexpr std::uint32_t kInfinity = 0x7f800000u, kMinusZero = 0x80000000u, kMagnitude = 0x7fffffffu;
    const std::uint32_t lastBits = std::bit_cast<std::uint32_t>(static_cast<float>(last));
    const auto lastIndex = static_cast<std::int32_t>(last);
    std::int32_t index[kChunk];
    float fraction[kChunk];
    for (size_t first = 0; first < n; first += kChunk) {
        const size_t count = n - first < kChunk ? n - first : kChunk;
        for (size_t i = 0; i < count; ++i) {
            const std::uint32_t b = std::bit_cast<std::uint32_t>(positions[first + i] * scale + offset);
            // p >= 0: positive up to infinity, or -0; NaN and negatives read entry 0.
            const std::uint32_t low = 0u - std::uint32_t((b <= kInfinity) | (b == kMinusZero));
            const std::uint32_t clamped = b & low;
            const std::uint32_t high = 0u - std::uint32_t((clamped & kMagnitude) <= lastBits);
            const float p = std::bit_cast<float>((clamped & high) | (lastBits & ~high));
            const auto k = static_cast<std::int32_t>(p);
            index[i] = k;
            fraction[i] = p - static_cast<float>(k);
        }
        float* out = dst + first;
        for (size_t i = 0; i < count; ++i) {
            const std::int32_t k = index[i] < lastIndex ? index[i] : lastIndex;
            const std::int32_t next = k < lastIndex ? k + 1 : k;
            out[i] = table[k] + fraction[i] * (table[next] - table[k]);
        }
    }
}

#if defined(PLATFORM_VDSP_WIDE_LOOKUP)
// lookupClampedChunks eight lanes wide (WideLookup), the tail through it, so every sample is the one
// the narrow loops give. kAdd: each sample is added to addTo's before it is stored, as add() would
// add it. A loop of its own for each way of reading keeps the other's constants out of its
// registers.
template <bool kAdd, bool kPairs>
[[gnu::target("avx2")]] void lookupClampedWide(const float* positions, float scale, float offset, const float* table,
                                               size_t last, const float* addTo, float* dst, size_t n)
{
    const WideLookup<kPairs> lookup(table, last, scale, offset);
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m256 value = lookup(_mm256_loadu_ps(positions + i));
        if constexpr (kAdd)
            _mm256_storeu_ps(dst + i, _mm256_add_ps(_mm256_loadu_ps(addTo + i), value));
        else
            _mm256_storeu_ps(dst + i, value);
    }
    if (i == n)
        return;
    if constexpr (kAdd) {
        float looked[8];
        lookupClampedChunks(positions + i, scale, offset, table, last, looked, n - i);
        for (size_t k = 0; i + k < n; ++k)
            dst[i + k] = addTo[i + k] + looked[k];
    } else {
        lookupClampedChunks(positions + i, scale, offset, table, last, dst + i, n - i);
    }
}

#endif

const bool wideLookup = processorHasAvx2();

} // namespace

bool processorHasAvx2()
{
#if defined(__x86_64__) && defined(__GNUC__)
    static const bool has = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
    }();
    return has;
#else
    return false;
#endif
}

#if defined(PLATFORM_VDSP_WIDE_LOOKUP)
bool wideTableLookup()
{
    return wideLookup;
}
#endif

void tableLookup(const float* positions, float scale, float offset, const float* table, size_t tableSize,
                 float* dst, size_t n)
{
    if (tableSize == 0) {
        clear(dst, n);
        return;
    }
    const size_t last = tableSize - 1;
    if (last >= (size_t{1} << 24)) {
        lookupClamped<size_t>(positions, scale, offset, table, last, dst, n);
        return;
    }
#if defined(PLATFORM_VDSP_WIDE_LOOKUP)
    if (wideLookup) {
        if (last >= 1)
            lookupClampedWide<false, true>(positions, scale, offset, table, last, nullptr, dst, n);
        else
            lookupClampedWide<false, false>(positions, scale, offset, table, last, nullptr, dst, n);
        return;
    }
#endif
    lookupClampedChunks(positions, scale, offset, table, last, dst, n);
}

namespace {
// tableLookupAdd through a buffer of lookups. Apart, so that the wide path's call does not set up
// this one's frame.
[[gnu::noinline]] void lookupAddInChunks(const float* positions, float scale, float offset, const float* table,
                                         size_t tableSize, const float* addTo, float* dst, size_t n)
{
    constexpr size_t kChunk = 64;
    float looked[kChunk];
    for (size_t first = 0; first < n; first += kChunk) {
        const size_t count = n - first < kChunk ? n - first : kChunk;
        tableLookup(positions + first, scale, offset, table, tableSize, looked, count);
        add(addTo + first, looked, dst + first, count);
    }
}
} // namespace

void tableLookupAdd(const float* positions, float scale, float offset, const float* table, size_t tableSize,
                    const float* addTo, float* dst, size_t n)
{
#if defined(PLATFORM_VDSP_WIDE_LOOKUP)
    if (wideLookup && tableSize != 0 && tableSize - 1 < (size_t{1} << 24)) {
        if (tableSize > 1)
            lookupClampedWide<true, true>(positions, scale, offset, table, tableSize - 1, addTo, dst, n);
        else
            lookupClampedWide<true, false>(positions, scale, offset, table, 0, addTo, dst, n);
        return;
    }
#endif
    lookupAddInChunks(positions, scale, offset, table, tableSize, addTo, dst, n);
}

void clip(const float* a, float low, float high, float* dst, size_t n)
{
    PLATFORM_VDSP_WIDE_WHERE(!trailsWithinEight(a, dst), clipWide(a, low, high, dst, n));
    for (size_t i = 0; i < n; ++i) {
        float v = a[i];
        v = v < low ? low : v;
        v = v > high ? high : v;
        dst[i] = v;
    }
}

float sum(const float* a, size_t n)
{
    float total = 0.0f;
    for (size_t i = 0; i < n; ++i)
        total += a[i];
    return total;
}

#if defined(PLATFORM_VDSP_WIDE_LOOKUP)
namespace {
// The OR of every sample's bits, eight lanes at a time, then tested without the sign bits.
[[gnu::target("avx2")]] bool allZeroWide(const float* a, size_t n)
{
    __m256i bits = _mm256_setzero_si256();
    forEachVector(n, [&](size_t i, auto lanes) PLATFORM_VDSP_LANES {
        bits = _mm256_or_si256(bits, _mm256_castps_si256(lanes.load(a + i)));
    });
    return _mm256_testz_si256(bits, _mm256_set1_epi32(0x7fffffff)) != 0;
}
} // namespace
#endif

// The OR of the bit patterns with the sign bits shifted out is 0; no early exit, since silence,
// checked at every block, is the usual answer.
bool allZero(const float* a, size_t n)
{
    PLATFORM_VDSP_WIDE_WHERE(true, allZeroWide(a, n));
    std::uint32_t bits = 0;
    for (size_t i = 0; i < n; ++i)
        bits |= std::bit_cast<std::uint32_t>(a[i]);
    return (bits << 1) == 0;
}

float maxMagnitude(const float* a, size_t n)
{
    float largest = 0.0f;
    for (size_t i = 0; i < n; ++i)
        largest = largerMagnitude(a[i], largest);
    return largest;
}

void biquad(const BiquadCoefficients& c, BiquadHistory& h, const float* x, float* y, size_t n)
{
    float x1 = h.x1, x2 = h.x2, y1 = h.y1, y2 = h.y2;
    for (size_t i = 0; i < n; ++i) {
        // Read the input before the output is written: x and y may be one buffer.
        const float in = x[i];
        const float out = c.b0 * in + c.b1 * x1 + c.b2 * x2 - c.a1 * y1 - c.a2 * y2;
        x2 = x1;
        x1 = in;
        y2 = y1;
        y1 = out;
        y[i] = out;
    }
    h.x1 = x1;
    h.x2 = x2;
    h.y1 = y1;
    h.y2 = y2;
}

} // namespace Platform::Vdsp

#pragma once

#include <cstddef>

// Vector arithmetic on blocks of single-precision samples. Plain loops that the compiler
// vectorises; every operation allows the output to be one of its inputs (in place).
// Element counts are in samples; strides are in elements and may be negative.
namespace Platform::Vdsp {

// dst[i] = value
void fill(float value, float* dst, size_t n);
// dst[i] = 0
void clear(float* dst, size_t n);
// dst[i] = src[i] (src and dst may overlap)
void copy(const float* src, float* dst, size_t n);
// dst[i * dstStride] = src[i * srcStride]
void copyStrided(const float* src, ptrdiff_t srcStride, float* dst, ptrdiff_t dstStride, size_t n);

// dst[i] = a[i] + b[i]
void add(const float* a, const float* b, float* dst, size_t n);
// add(a1, b1, dst1, n) and add(a2, b2, dst2, n), the same sums, in one pass. Each output may be one
// of its own inputs; otherwise no output overlaps an input or the other output.
void addPairs(const float* a1, const float* b1, float* dst1, const float* a2, const float* b2, float* dst2, size_t n);
// dst[i] = a[i] - b[i]
void subtract(const float* a, const float* b, float* dst, size_t n);
// dst[i] = a[i] * b[i]
void multiply(const float* a, const float* b, float* dst, size_t n);
// dst[i] = ((a[i] * b[i]) * first) * second: a multiply and two scale passes in one, rounding
// after each product
void multiplyScaledTwice(const float* a, const float* b, float first, float second, float* dst, size_t n);
// dst[i] = a[i] / b[i]
void divide(const float* a, const float* b, float* dst, size_t n);
// dst[i] = a[i] * scalar
void scale(const float* a, float scalar, float* dst, size_t n);
// scale(a1, scale1, dst1, n) and scale(a2, scale2, dst2, n), the same products, in one pass. Each
// output may be its own input; otherwise no output overlaps an input or the other output.
void scalePairs(const float* a1, float scale1, float* dst1, const float* a2, float scale2, float* dst2, size_t n);
// dst1[i] = a[i] * first and dst2[i] = a[i] * second: two scale passes of one input in one. dst1 or
// dst2 may be a; otherwise the three do not overlap.
void scaleApart(const float* a, float first, float second, float* dst1, float* dst2, size_t n);
// dst[i] = (a[i] * first) * second: two scale passes in one, rounding after each product
void scaleTwice(const float* a, float first, float second, float* dst, size_t n);
// dst[i] = ((a[i] * first) * second) * third
void scaleThrice(const float* a, float first, float second, float third, float* dst, size_t n);
// scaleTwice and scaleThrice eight samples at a time where the processor has AVX2: the same bits,
// in fewer instructions for blocks of a few dozen samples and more.
void scaleTwiceWide(const float* a, float first, float second, float* dst, size_t n);
void scaleThriceWide(const float* a, float first, float second, float third, float* dst, size_t n);
// dst[i] = a[i] + scalar
void addScalar(const float* a, float scalar, float* dst, size_t n);
// dst[i] = a[i] * scalar + b[i]
void scaleAdd(const float* a, float scalar, const float* b, float* dst, size_t n);
// dst[i] = a[i] * scaleA + b[i] * scaleB: a scale pass and a scaleAdd pass in one, the same
// products and sum
void scaleAddScaled(const float* a, float scaleA, const float* b, float scaleB, float* dst, size_t n);
// scaleAddScaled(a1, scaleA1, b1, scaleB1, dst1, n) and scaleAddScaled(a2, scaleA2, b2, scaleB2, dst2, n),
// the same products and sums, in one pass. Each output may be one of its own inputs; otherwise no
// output overlaps an input or the other output.
void scaleAddScaledPairs(const float* a1, float scaleA1, const float* b1, float scaleB1, float* dst1, const float* a2,
                         float scaleA2, const float* b2, float scaleB2, float* dst2, size_t n);
// scaleAddScaledPairs(a1, scaleA1, s1, scaleB1, dst1, a2, scaleA2, s2, scaleB2, dst2, n) over the sums
// s1[i] = b[i] + c1[i] and s2[i] = b[i] + c2[i], as addPairs makes them: two passes in one. Each output
// may be its own a input; otherwise no output overlaps an input or the other output.
void scaleAddScaledSumPairs(const float* a1, float scaleA1, const float* b, const float* c1, float scaleB1,
                            float* dst1, const float* a2, float scaleA2, const float* c2, float scaleB2, float* dst2,
                            size_t n);
// scaleAddScaled(a, firstA, b, firstB, first, n) and scaleAddScaled(a, secondA, b, secondB, second, n),
// the same products and sums, in one pass that also answers maxMagnitude(first, n). first and second
// lie apart from a, b and each other.
float scaleAddScaledTwice(const float* a, const float* b, float firstA, float firstB, float* first, float secondA,
                          float secondB, float* second, size_t n);
// dst[i] = a[i] * b[i] + c[i]
void multiplyAdd(const float* a, const float* b, const float* c, float* dst, size_t n);
// dst[i] = ((a[i] + b[i]) + c[i]) * scalar: two add passes and a scale pass in one, the same sums and
// product
void addThreeScaled(const float* a, const float* b, const float* c, float scalar, float* dst, size_t n);
// parts[k][i] = a[k][i] * scaleA[k] + b[k][i] * scaleB[k] for k < 3, as scaleAddScaled makes them,
// and dst[i] = ((parts[0][i] + parts[1][i]) + parts[2][i]) * scalar, as addThreeScaled sums them:
// four passes in one. No output is an input.
void scaleAddScaledThenSum(const float* const a[3], const float scaleA[3], const float* const b[3],
                           const float scaleB[3], float scalar, float* const parts[3], float* dst, size_t n);
// dst[i] = a[i] * a[i]
void square(const float* a, float* dst, size_t n);

// dst[i] = start + i * step
void ramp(float start, float step, float* dst, size_t n);
// The step of a ramp from start to end over n >= 2 samples, both ends included: (end - start) / (n - 1).
inline float inclusiveRampStep(float start, float end, size_t n)
{
    return (end - start) / static_cast<float>(n - 1);
}
// From start to end, both included: dst[i] = start + i * inclusiveRampStep(start, end, n); one sample
// is start.
void rampInclusive(float start, float end, float* dst, size_t n);
// The squares of rampInclusive's samples, r[i] * r[i]: the ramp and its square in one pass, each
// sample rounded as the two passes round it.
void rampInclusiveSquared(float start, float end, float* dst, size_t n);
// From start towards end, end excluded: dst[i] = start + i * (end - start) / n.
void rampExclusive(float start, float end, float* dst, size_t n);
// dst[i] = src[i] * (start + i * step); returns the gain the next sample would get, start + n * step.
float rampMultiply(const float* src, float start, float step, float* dst, size_t n);
// dst[i] += src[i] * (start + i * step); returns start + n * step.
float rampMultiplyAdd(const float* src, float start, float step, float* dst, size_t n);
// dst[i] = src[i] * (r * r) * first * second with r = start + i * step: a squared ramp applied as
// multiplyScaledTwice applies a buffer of it, in one pass and to the same bits. dst may be src.
void rampSquaredMultiplyScaledTwice(const float* src, float start, float step, float first, float second,
                                    float* dst, size_t n);

// Linear interpolation in a table: position p = positions[i] * scale + offset is clamped to
// [0, tableSize - 1] (NaN reads entry 0), then dst[i] = table[k] + f * (table[k + 1] - table[k])
// with k = floor(p) and f = p - k. Eight samples at a time through AVX2 where the processor has it
// (the same operations in the same order, so the same bits).
void tableLookup(const float* positions, float scale, float offset, const float* table, size_t tableSize,
                 float* dst, size_t n);
// dst[i] = addTo[i] + the tableLookup sample of positions[i]: the same sums as tableLookup into a
// buffer followed by add(addTo, buffer, dst), in one pass. dst may be addTo or positions.
void tableLookupAdd(const float* positions, float scale, float offset, const float* table, size_t tableSize,
                    const float* addTo, float* dst, size_t n);
// Whether this processor runs AVX2, asked once per process: the wide paths choose by it.
bool processorHasAvx2();

// dst[i] = min(max(a[i], low), high)
void clip(const float* a, float low, float high, float* dst, size_t n);

// Sum of a block.
float sum(const float* a, size_t n);
// Largest absolute value of a block (0 for an empty one).
float maxMagnitude(const float* a, size_t n);
// Whether every sample is +0 or -0 (true for an empty block): silence, told by bit patterns, so a
// denormal or a NaN is not silent.
bool allZero(const float* a, size_t n);

// Second-order recursive filter in direct form I:
// y[i] = b0 x[i] + b1 x[i-1] + b2 x[i-2] - a1 y[i-1] - a2 y[i-2].
// The two input and two output history samples carry over from one block to the next.
struct BiquadCoefficients {
    float b0 = 1.0f, b1 = 0.0f, b2 = 0.0f, a1 = 0.0f, a2 = 0.0f;
};
struct BiquadHistory {
    float x1 = 0.0f, x2 = 0.0f, y1 = 0.0f, y2 = 0.0f;
    void reset() { *this = BiquadHistory{}; }
};
void biquad(const BiquadCoefficients& c, BiquadHistory& h, const float* x, float* y, size_t n);

} // namespace Platform::Vdsp

#pragma once

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "synthesis/dsp/common/SameBits.h"

// Small helpers that every delay line shares: limits that also catch NaN, the loop-gain ceiling,
// denormal tests and the two-point read between neighbouring samples.
namespace Lumora::DSP::DelayMath {

// A feedback of exactly +-1 never loses energy, so a steady input would grow without bound; every
// recirculating path stays just below unity.
constexpr float kMaxLoopGain = 0.999f;

// x limited to [low, high]; NaN gives low.
inline float limit(float x, float low, float high)
{
    return x > low ? (x < high ? x : high) : low;
}

inline float loopGain(float feedback)
{
    return limit(feedback, -kMaxLoopGain, kMaxLoopGain);
}

inline bool isNonZeroDenormal(float x)
{
    return x != 0.0f && std::fabs(x) < FLT_MIN;
}

inline float flushDenormal(float x)
{
    return std::fabs(x) < FLT_MIN ? 0.0f : x;
}

// Whether a sample is finite, as a word of all ones (finite) or zeros: its magnitude's bit pattern
// lies below infinity's (NaN and infinity have the largest). The magnitude clears the sign, so a
// signed compare sees it right; lanes of such words combine by AND with SSE2's compare, where the
// unsigned largest of them would take a compare emulated in five instructions and a long reduction.
inline std::int32_t finiteMask(float x)
{
    std::int32_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    return -static_cast<std::int32_t>((bits & 0x7FFFFFFF) < 0x7F800000);
}

// Whether a block holds only finite numbers.
inline bool allFinite(const float* x, std::size_t n)
{
    std::int32_t finite = -1;
    for (std::size_t i = 0; i < n; ++i)
        finite &= finiteMask(x[i]);
    return finite != 0;
}

// Bit-pattern equality, for the callers that name it here.
using DSP::sameBits;

// A linear glide (a struct with target, current and step) ends exactly on its target only where
// the distance left has become a denormal: settleGlide ends it at once (a denormal target taken as
// 0), startGlide sets its step over frames samples (ending it where that step would be a denormal),
// stepGlide moves it one sample. A glide standing on its target takes its step, a zero, without
// the division, which would give the same zero.
template <class Glide>
inline void settleGlide(Glide& g)
{
    if (isNonZeroDenormal(g.target))
        g.target = 0.0f;
    g.current = g.target;
    g.step = 0.0f;
}

template <class Glide>
inline void startGlide(Glide& g, unsigned frames)
{
    const float distance = g.target - g.current;
    if (distance == 0.0f) {
        g.step = distance;
        return;
    }
    g.step = distance / static_cast<float>(frames);
    if (isNonZeroDenormal(g.step))
        settleGlide(g);
}

// Inlined: the lines run it for several glides every sample.
template <class Glide>
[[gnu::always_inline]] inline void stepGlide(Glide& g)
{
    g.current += g.step;
    if (isNonZeroDenormal(g.target - g.current)) {
        g.current = g.target;
        g.step = 0.0f;
    }
}

// Moves a linear glide (a struct with current and step) over frames samples by calling
// advance(glide) once a sample, as a line that runs would, but stops early: advance depends on
// the glide alone, so once a sample leaves it exactly as it found it (on its target, or with a
// step too small to move it) every later sample would too.
template <class Glide, class Advance>
inline void advanceGlide(Glide& glide, unsigned frames, Advance&& advance)
{
    for (unsigned n = 0; n < frames; ++n) {
        const float current = glide.current;
        const float step = glide.step;
        advance(glide);
        if (sameBits(current, glide.current) && sameBits(step, glide.step))
            return;
    }
}

// addRepeatedly's usual case (below), where every addition stays inside a's binade and none is a tie
// from an odd mantissa, in one step: its k, rounded to nearest with ties to even (adding and taking
// away 1.5 2^23 rounds a float below 2^22 to a whole number), and a + n k u, which is exact where it
// lies inside the binade (a multiple of u there) and is then checked to lie at least u from its
// bottom, as addRepeatedly checks. Answers false, and leaves sum alone, where that does not hold.
inline bool addWithinBinade(float a, float step, unsigned n, float& sum)
{
    constexpr float kRounder = 12582912.0f; // 1.5 2^23
    std::uint32_t bits;
    std::memcpy(&bits, &a, sizeof bits);
    const std::uint32_t exponent = (bits >> 23) & 0xFFu;
    if (exponent < 48 || exponent == 0xFFu)
        return false;
    const std::uint32_t scaleBits = (277u - exponent) << 23; // 2^(150 - exponent): step / u
    float scale;
    std::memcpy(&scale, &scaleBits, sizeof scale);
    const float q = step * scale;
    if (!(std::fabs(q) < 4194304.0f))
        return false;
    const float k = (q + kRounder) - kRounder;
    if (std::fabs(q - k) == 0.5f && (bits & 1u) != 0)
        return false;
    const auto total = static_cast<std::int64_t>(k) * n;
    if (total >= (std::int64_t{1} << 23) || total <= -(std::int64_t{1} << 23))
        return false;
    const std::uint32_t spacingBits = (exponent - 23u) << 23; // u
    float spacing;
    std::memcpy(&spacing, &spacingBits, sizeof spacing);
    const float reached = a + static_cast<float>(total) * spacing;
    std::uint32_t reachedBits;
    std::memcpy(&reachedBits, &reached, sizeof reachedBits);
    if ((reachedBits >> 23) != (bits >> 23) || (reachedBits & 0x7FFFFFu) == 0)
        return false;
    sum = reached;
    return true;
}

// a after n additions a += step, bit for bit as that loop leaves it, in a few operations for each
// binade a passes through. The floats of one exponent lie u apart, and a sum that stays at least u
// inside their binade rounds to the multiple of u nearest to it: each addition adds the same k u,
// k = step / u rounded. Where step / u lies half-way between two integers the sum rounds to the
// even mantissa: from an even one, every addition adds the even one of the two, k again. A run of
// such additions is one integer addition to the mantissa. An addition that would come near the
// binade's edge, a tie from an odd mantissa, and any addition from a zero, a denormal, a number
// not finite or one so small that a denormal step could round to a whole u, is done as the loop
// does it.
inline float addRepeatedly(float a, float step, unsigned n)
{
    if (float sum; n > 0 && addWithinBinade(a, step, n, sum))
        return sum;
    constexpr std::int64_t kInnerLow = (std::int64_t{1} << 23) + 1; // mantissas at least u from the edges
    constexpr std::int64_t kInnerHigh = (std::int64_t{1} << 24) - 1;
    constexpr std::uint32_t kSmallestExponent = 48; // u >= 2^-102: a denormal step is below u / 2^24
    while (n > 0) {
        std::uint32_t bits;
        std::memcpy(&bits, &a, sizeof bits);
        const std::uint32_t exponent = (bits >> 23) & 0xFFu;
        // step / u, exact: a scaling by the power of two 2^(150 - exponent).
        const std::uint32_t scaleBits = (277u - exponent) << 23;
        float scale;
        std::memcpy(&scale, &scaleBits, sizeof scale);
        const float q = step * scale;
        std::int64_t runs = 0;
        std::int64_t k = 0;
        std::int64_t mantissa = static_cast<std::int64_t>((bits & 0x7FFFFFu) | 0x800000u);
        // In double, which holds q and q +- 0.5 exactly; the casts truncate.
        const double d = q;
        const bool usable = exponent >= kSmallestExponent && exponent < 0xFFu && std::fabs(d) < 16777216.0;
        const bool tie = usable && std::fabs(d - static_cast<double>(static_cast<std::int64_t>(d))) == 0.5;
        if (usable && (!tie || (mantissa & 1) == 0)) {
            // Counted on the magnitude: rounding to nearest is the same on both sides of zero.
            const double magnitudeStep = (bits >> 31) != 0 ? -d : d;
            if (tie) {
                const auto below = static_cast<std::int64_t>(std::floor(magnitudeStep));
                k = (below & 1) == 0 ? below : below + 1;
            } else {
                k = static_cast<std::int64_t>(magnitudeStep + (magnitudeStep < 0.0 ? -0.5 : 0.5));
            }
            if (k > 0)
                runs = (kInnerHigh - mantissa) / k;
            else if (k < 0)
                runs = mantissa >= kInnerLow ? (mantissa - kInnerLow) / -k : 0;
            else
                runs = mantissa >= kInnerLow && mantissa <= kInnerHigh ? n : 0;
        }
        if (runs == 0) {
            a += step;
            --n;
            continue;
        }
        runs = std::min<std::int64_t>(runs, n);
        mantissa += runs * k;
        bits = (bits & 0xFF800000u) | (static_cast<std::uint32_t>(mantissa) & 0x7FFFFFu);
        std::memcpy(&a, &bits, sizeof a);
        n -= static_cast<unsigned>(runs);
    }
    return a;
}

// The reads of a delay that stands still over a block, worked out once where readInterpolated works
// them out for each sample: sample n of a block that starts at write index w reads the cell
// w + n + offset (weighted by earlier) and the one after it (by later).
struct SteadyRead {
    std::uint32_t offset;
    float earlier;
    float later;
};

inline SteadyRead steadyRead(std::uint32_t mask, float delaySamples, float maxWeight = 1.0f)
{
    const float size = static_cast<float>(mask) + 1.0f;
    const float position = limit(size - delaySamples, 0.0f, size - 1.0f);
    const auto whole = static_cast<std::uint32_t>(position);
    float f = position - static_cast<float>(whole);
    if (f > maxWeight)
        f = maxWeight;
    return {whole, 1.0f - f, f};
}

// steadyRead's read for a line of wholeMask + 1 cells that keeps only its first ringMask + 1 (a
// divisor of the whole, see LineBuffer::useFirst): the position rounded at the whole line's scale,
// so the weights are the whole line's to the bit, and the offset taken modulo the part in use,
// where a delay that fits the part names the same cells.
inline SteadyRead steadyReadWithin(std::uint32_t wholeMask, std::uint32_t ringMask, float delaySamples,
                                   float maxWeight = 1.0f)
{
    SteadyRead read = steadyRead(wholeMask, delaySamples, maxWeight);
    read.offset &= ringMask;
    return read;
}

// The part of a line of size cells (a power of two) that delays of at most longest samples use:
// the shortest power of two that holds such a delay, the later neighbour it reads and a cell to
// spare, never shorter than a page of samples (a shorter part would touch that page all the same).
inline std::uint32_t partInUse(std::uint32_t longest, std::uint32_t size)
{
    constexpr std::uint32_t kPage = 4096;
    const std::uint32_t reach = longest < size ? longest + 2 : size;
    std::uint32_t part = size;
    while (part / 2 >= reach && part / 2 >= kPage)
        part /= 2;
    return part;
}

// The sample delaySamples before the write position (delaySamples in [1, size]), linearly
// interpolated; the later neighbour's weight is limited to maxWeight. The position is computed
// relative to the write index, so it never loses precision and never leaves the buffer.
inline float readInterpolated(const float* buffer, std::uint32_t mask, std::uint32_t write, const SteadyRead& read)
{
    const std::uint32_t i = write + read.offset;
    return read.earlier * buffer[i & mask] + read.later * buffer[(i + 1) & mask];
}

inline float readInterpolated(const float* buffer, std::uint32_t mask, std::uint32_t write, float delaySamples,
                              float maxWeight = 1.0f)
{
    return readInterpolated(buffer, mask, write, steadyRead(mask, delaySamples, maxWeight));
}

// A stretch of samples from write index w (masked) that reads and writes with a steady read can
// do as a vector loop: its reads, taken first, touch no cell the stretch writes before them in
// sample order (the nearer of the two cells lies at least the stretch's length behind the write
// index, or is the cell the sample itself overwrites after reading it), and neither the cells
// read nor the cells written wrap around the buffer's end. At most limit samples; 0 where the
// two cells read straddle the end (that sample goes alone).
// The part of steadyRun's length that holds wherever the write index stands: at most limit, and
// at most the nearer cell's distance behind the write index (one sample where that is the cell the
// sample itself overwrites).
inline unsigned steadyStretch(const SteadyRead& read, std::uint32_t mask, unsigned limit)
{
    const std::uint32_t nearer = mask - read.offset; // how far behind the write index
    const std::uint32_t most = nearer == 0 ? 1u : nearer;
    return most < limit ? most : limit;
}

// The part that depends on where the write index w stands: a stretch (steadyStretch's) cut where
// the writes or the two cells read, from first on, would pass the buffer's end.
inline unsigned steadyRunAt(unsigned stretch, std::uint32_t w, std::uint32_t first, std::uint32_t mask)
{
    const std::uint32_t size = mask + 1;
    std::uint32_t n = stretch;
    n = size - w < n ? size - w : n;
    n = size - 1 - first < n ? size - 1 - first : n;
    return n;
}

// How many blocks of frames a stretch kept from the last block may run on as one stretch each, its
// next write starting at w (unwrapped) and its first read at first, before steadyRunAt would cut one:
// the writes stay below the buffer's end (frames <= size - w) and so do the reads (frames < size - first).
inline unsigned blocksWithinLine(std::uint32_t size, std::uint32_t w, std::uint32_t first, unsigned frames)
{
    const unsigned byWrites = (size - w) / frames;
    const unsigned byReads = (size - 1 - first) / frames;
    return byWrites < byReads ? byWrites : byReads;
}

inline unsigned steadyRun(const SteadyRead& read, std::uint32_t w, std::uint32_t mask, unsigned limit)
{
    return steadyRunAt(steadyStretch(read, mask, limit), w, (w + read.offset) & mask, mask);
}

// The same for a whole-sample read delay samples behind the write index (1 .. size).
inline unsigned wholeRun(std::uint32_t delay, std::uint32_t w, std::uint32_t mask, unsigned limit)
{
    const std::uint32_t size = mask + 1;
    const std::uint32_t first = (w - delay) & mask;
    std::uint32_t n = limit;
    n = delay < n ? delay : n;
    n = size - w < n ? size - w : n;
    n = size - first < n ? size - first : n;
    return n;
}

// Whether a linear glide (current, step, target) stands still: one step leaves it exactly as it
// is, and so every step after it does (see advanceGlide). Glides that close in on their target in
// steps that no longer move them, or stand on it, are steady.
template <class Glide>
inline bool steady(const Glide& glide)
{
    const float next = glide.current + glide.step;
    return sameBits(next, glide.current) && !isNonZeroDenormal(glide.target - next);
}

} // namespace Lumora::DSP::DelayMath

/*
 * Chooses between an AVX2 build and a plain loop for the delay lines' two interpolated reads. One
 * read is a standing read over consecutive cells with a single pair of weights. The other is a
 * placed read with its own cell index and weights for each sample. The choice is made once, when
 * `wide` is initialised from the processor check, and only where LUMORA_WIDE_DELAY_LOOPS is
 * defined; elsewhere the plain loops run. readStandingWide calls the inline kernel so that it is
 * compiled for AVX2, while readPlacedWide gathers its cells by hand, eight lanes at a time.
 */
#include "synthesis/dsp/delay/WideLoops.h"

#include "platform/vdsp/Vdsp.h"

#if defined(LUMORA_WIDE_DELAY_LOOPS)
#include <immintrin.h>
#endif

namespace Lumora::DSP {

namespace {

const bool wide = Platform::Vdsp::processorHasAvx2();

[[gnu::always_inline]] inline void readStandingLoop(const float* cells, float earlier, float later, float* y,
                                                    unsigned n)
{
    // Reads n + 1 cells with no masking, so the caller's stretch must not cross the buffer's end.
    for (unsigned k = 0; k < n; ++k)
        y[k] = earlier * cells[k] + later * cells[k + 1];
}

[[gnu::always_inline]] inline void readPlacedLoop(const float* buffer, std::uint32_t mask, const std::uint32_t* first,
                                                  const float* earlier, const float* later, float* y, unsigned n)
{
    // first[k] is used as given, and only its neighbour is masked. For example, with mask 1023 a
    // read at cell 1023 pairs with cell (1024 & 1023) = 0.
    for (unsigned k = 0; k < n; ++k)
        y[k] = earlier[k] * buffer[first[k]] + later[k] * buffer[(first[k] + 1) & mask];
}

#if defined(LUMORA_WIDE_DELAY_LOOPS)
LUMORA_WIDE_TARGET void readStandingWide(const float* cells, float earlier, float later, float* y, unsigned n)
{
    readStandingLoop(cells, earlier, later, y, n);
}

// Eight samples at a time, each pair of cells gathered.
LUMORA_WIDE_TARGET void readPlacedWide(const float* buffer, std::uint32_t mask, unsigned reads, std::size_t stride,
                                       const std::uint32_t* first, const float* earlier, const float* later,
                                       float* const* y, unsigned n)
{
    // The gather takes signed 32-bit indices scaled by 4 bytes per float; the neighbour index is
    // masked exactly as in the scalar loop, so the results match bit for bit.
    const __m256i masks = _mm256_set1_epi32(static_cast<int>(mask));
    const __m256i one = _mm256_set1_epi32(1);
    for (unsigned r = 0; r < reads; ++r, first += stride, earlier += stride, later += stride) {
        float* out = y[r];
        // A null output skips its read, but the loop header still advances the pointers by stride,
        // so the next read's placements stay in line.
        if (out == nullptr)
            continue;
        unsigned k = 0;
        for (; k + 8 <= n; k += 8) {
            const __m256i at = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(first + k));
            const __m256i next = _mm256_and_si256(_mm256_add_epi32(at, one), masks);
            const __m256 a = _mm256_i32gather_ps(buffer, at, 4);
            const __m256 b = _mm256_i32gather_ps(buffer, next, 4);
            const __m256 sum = _mm256_add_ps(_mm256_mul_ps(_mm256_loadu_ps(earlier + k), a),
                                             _mm256_mul_ps(_mm256_loadu_ps(later + k), b));
            _mm256_storeu_ps(out + k, sum);
        }
        // The loop stops short of any partial group of eight. For example, n = 20 takes two vector
        // passes for k = 0 to 15, and this plain loop finishes k = 16 to 19.
        readPlacedLoop(buffer, mask, first + k, earlier + k, later + k, out + k, n - k);
    }
}
#endif

} // namespace

void readStanding(const float* cells, float earlier, float later, float* y, unsigned n)
{
#if defined(LUMORA_WIDE_DELAY_LOOPS)
    if (wide) {
        readStandingWide(cells, earlier, later, y, n);
        return;
    }
#endif
    readStandingLoop(cells, earlier, later, y, n);
}

void readPlaced(const float* buffer, std::uint32_t mask, unsigned reads, std::size_t stride, const std::uint32_t* first,
                const float* earlier, const float* later, float* const* y, unsigned n)
{
#if defined(LUMORA_WIDE_DELAY_LOOPS)
    if (wide) {
        readPlacedWide(buffer, mask, reads, stride, first, earlier, later, y, n);
        return;
    }
#endif
    // As in the wide version, a null output is skipped while the pointers still move by stride.
    for (unsigned r = 0; r < reads; ++r, first += stride, earlier += stride, later += stride)
        if (y[r] != nullptr)
            readPlacedLoop(buffer, mask, first, earlier, later, y[r], n);
}

bool wideDelayLoops()
{
    return wide;
}

} // namespace Lumora::DSP

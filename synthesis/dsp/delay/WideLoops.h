#pragma once

#include <cstddef>
#include <cstdint>

// The delay lines' vector loops run eight lanes wide on processors with AVX2 (chosen once per
// process): the same operations on every sample, so the same bits. A loop written once as an
// inline kernel is compiled for both by calling it from a function of each kind.
namespace Lumora::DSP {

#if defined(__x86_64__) && defined(__GNUC__)
#define LUMORA_WIDE_DELAY_LOOPS 1
#define LUMORA_WIDE_TARGET [[gnu::target("avx2")]]
#else
#define LUMORA_WIDE_TARGET
#endif

// y[k] = earlier cells[k] + later cells[k + 1] for k < n: a standing read's stretch (see
// DelayMath::steadyRead).
void readStanding(const float* cells, float earlier, float later, float* y, unsigned n);
// Reads placed sample by sample along glides, several in one call: for each read r < reads whose
// y[r] is not null, y[r][k] = earlier[k] buffer[first[k]] + later[k] buffer[(first[k] + 1) & mask]
// for k < n, where read r's placements start at first + r stride (earlier and later alike).
void readPlaced(const float* buffer, std::uint32_t mask, unsigned reads, std::size_t stride, const std::uint32_t* first,
                const float* earlier, const float* later, float* const* y, unsigned n);

// Whether the wide versions run: where the processor has AVX2, decided once per process.
bool wideDelayLoops();

} // namespace Lumora::DSP

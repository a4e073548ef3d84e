/*
 * A WaveShaper whose table holds 2u/(1 + u²) for u across [-1, 1), the negative half scaled by k,
 * so the two polarities saturate differently.
 */
#include "synthesis/dsp/shaper/AsymSaturator.h"

namespace Lumora::DSP {

namespace {

void fillAsymmetric(float* table, unsigned size, float k)
{
    for (unsigned i = 0; i < size; ++i) {
        const float u = float(i) * (2.0f / float(size)) - 1.0f;
        table[i] = 2.0f * u / (1.0f + u * u) * (i < size / 2 ? k : 1.0f);
    }
}

} // namespace

AsymSaturator::AsymSaturator(float k, unsigned N) : WaveShaper(fillAsymmetric, k, N) {}

} // namespace Lumora::DSP

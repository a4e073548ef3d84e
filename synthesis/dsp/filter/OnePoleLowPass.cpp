/*
 * A one-pole low pass, y = (1 - a) x + a y, run a block at a time; the state is cleared, along
 * with the block just written, when it stops being finite.
 */
#include "synthesis/dsp/filter/OnePoleLowPass.h"

#include <cmath>

namespace Lumora::DSP::Filter {

void OnePoleLowPass::reset()
{
    y_ = 0.0f;
}

void OnePoleLowPass::setParam(float frequency, float)
{
    setFrequency(frequency);
}

void OnePoleLowPass::design(float f)
{
    designed_ = true;
    designFrequency_ = f;
    // For example, f = 0 gives a = 1 and b = 0, so the output holds the last state.
    a_ = std::exp(-3.14159265358979f * f);
}

void OnePoleLowPass::process(float* out, const float* in, unsigned n)
{
    const float a = a_;
    const float b = 1.0f - a;
    float y = y_;
    for (unsigned i = 0; i < n; ++i) {
        y = b * in[i] + a * y;
        out[i] = y;
    }
    // A NaN or infinite input would otherwise stay in the state for good.
    if (!std::isfinite(y)) {
        // The block's outputs are zeroed too, not only the state.
        y = 0.0f;
        for (unsigned i = 0; i < n; ++i)
            out[i] = 0.0f;
    }
    y_ = y;
}

} // namespace Lumora::DSP::Filter

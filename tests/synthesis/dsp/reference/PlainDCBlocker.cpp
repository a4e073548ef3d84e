/*
 * Computes the reference DC blocker block by block, carrying the last input and output across
 * calls so that consecutive blocks continue one recursion.
 */
#include "synthesis/dsp/reference/PlainDCBlocker.h"

#include "synthesis/dsp/filter/DCBlockingFilter.h"

#include <cmath>

namespace Lumora::DSP::Reference {

void PlainDCBlocker::process(float* out, const float* in, unsigned n, float sampleRate, float cutoff)
{
    const double r = DCBlockingFilter::coefficient(sampleRate, cutoff);
    const float power[5] = {1.0f, float(r), float(r * r), float(r * r * r), float(r * r * r * r)};
    // Samples from grouped on use the plain recursion; for example, n = 10 gives grouped = 8, so
    // only samples 8 and 9 do.
    const unsigned grouped = n - n % 4;
    float before = y1_; // the output before the current group
    float previous = x1_;
    for (unsigned i = 0; i < n; ++i) {
        const float x = in[i];
        // Grouped samples are rebuilt from before and the differences inside the group, not from
        // y1_, even though y1_ still follows each output.
        if (i >= grouped) {
            out[i] = (x - previous) + power[1] * y1_;
        } else {
            const unsigned j = i % 4;
            if (j == 0)
                before = y1_;
            // d(m) is input m minus the input before it, with x1_ (the previous block's last
            // input) standing in when m = 0.
            const auto d = [&](unsigned m) { return in[m] - (m == 0 ? x1_ : in[m - 1]); };
            float y = d(i);
            for (unsigned back = 1; back <= j; ++back)
                y = y + power[back] * d(i - back);
            out[i] = y + power[j + 1] * before;
        }
        previous = x;
        y1_ = out[i];
    }
    // x1_ stays the block's start until the groups have read it.
    if (n != 0)
        x1_ = in[n - 1];
    if (!std::isfinite(y1_)) {
        x1_ = y1_ = 0.0f;
        for (unsigned i = 0; i < n; ++i)
            out[i] = 0.0f;
    }
}

} // namespace Lumora::DSP::Reference

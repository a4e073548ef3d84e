#include "synthesis/dsp/filter/DCBlockingFilter.h"

#include <cmath>
#include <cstddef>

#include "platform/vdsp/Vdsp.h"

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define LUMORA_DC_WIDE_STEPS 1
#endif

namespace Lumora::DSP {

#if defined(LUMORA_DC_WIDE_STEPS)
const bool DCBlockingFilter::wideSteps_ = Platform::Vdsp::processorHasAvx2();
#else
const bool DCBlockingFilter::wideSteps_ = false;
#endif

void DCBlockingFilter::reset()
{
    x1_ = 0.0f;
    y1_ = 0.0f;
}

float DCBlockingFilter::coefficient(float sampleRate, float cutoff)
{
    if (!(sampleRate > 0.0f) || !std::isfinite(sampleRate))
        return 1.0f;
    const float R = 1.0f + (-2.0f * 3.14159265358979f * cutoff) / sampleRate;
    // A cutoff above sampleRate / pi would put the pole below -1, and NaN anywhere: keep it in [0, 1].
    return R > 1.0f ? 1.0f : (R > 0.0f ? R : 0.0f);
}

void DCBlockingFilter::updatePowers(float sampleRate, float cutoff)
{
    const double r = coefficient(sampleRate, cutoff);
    powers_[0] = float(r);
    powers_[1] = float(r * r);
    powers_[2] = float(r * r * r);
    powers_[3] = float(r * r * r * r);
    for (int k = 0; k < 3; ++k)
        for (float& p : spread_[k])
            p = powers_[k];
}

// The samples after the last whole group of four one by one, then the state, cleared (and the
// block with it) when it is no longer finite. An input that is not finite leaves the output of
// its sample not finite, as it is part of a difference every sum starts from: the last output
// alone tells. Inline: every block ends here.
inline void DCBlockingFilter::finish(float* out, const float* in, unsigned i, unsigned n, float x1, float y1)
{
    const float R = powers_[0];
    for (; i < n; ++i) {
        const float x = in[i];
        const float y = (x - x1) + R * y1;
        x1 = x;
        y1 = y;
        out[i] = y;
    }
    if (!std::isfinite(y1)) {
        x1 = y1 = 0.0f;
        for (unsigned i = 0; i < n; ++i)
            out[i] = 0.0f;
    }
    x1_ = x1;
    y1_ = y1;
}

void DCBlockingFilter::processPlain(float* out, const float* in, unsigned n)
{
    // y[i] = d[i] + R y[i-1] with d[i] = x[i] - x[i-1], unrolled four samples at a time:
    // y[j] = R^(j+1) y[-1] + sum_{m<=j} R^(j-m) d[m]. Each group of four then waits on one product
    // of the last output instead of four in a row, and its four outputs are independent lanes.
    const float p[4] = {powers_[0], powers_[1], powers_[2], powers_[3]};
    float x1 = x1_;
    float y1 = y1_;
    unsigned i = 0;
    for (; i + 4 <= n; i += 4) {
        const float d[4] = {in[i] - x1, in[i + 1] - in[i], in[i + 2] - in[i + 1], in[i + 3] - in[i + 2]};
        x1 = in[i + 3];
        const float y[4] = {d[0] + p[0] * y1, d[1] + p[0] * d[0] + p[1] * y1,
                            d[2] + p[0] * d[1] + p[1] * d[0] + p[2] * y1,
                            d[3] + p[0] * d[2] + p[1] * d[1] + p[2] * d[0] + p[3] * y1};
        y1 = y[3];
        for (int j = 0; j < 4; ++j)
            out[i + j] = y[j];
    }
    finish(out, in, i, n, x1, y1);
}

#if defined(LUMORA_DC_WIDE_STEPS)
[[gnu::target("avx2")]] void DCBlockingFilter::processWide(float* out, const float* in, unsigned n)
{
    Lanes lanes = this->lanes();
    // One count for the whole steps: the loop then keeps no other index.
    const std::size_t whole = n & ~3u;
    std::size_t i = 0;
    for (; i < whole; i += 4)
        _mm_storeu_ps(out + i, step(lanes, _mm_loadu_ps(in + i)));
    finish(out, in, unsigned(i), n, _mm_cvtss_f32(_mm_shuffle_ps(lanes.previous, lanes.previous, 0xff)),
           _mm_cvtss_f32(_mm_shuffle_ps(lanes.y, lanes.y, 0xff)));
}
#else
void DCBlockingFilter::processWide(float* out, const float* in, unsigned n)
{
    processPlain(out, in, n);
}
#endif

} // namespace Lumora::DSP

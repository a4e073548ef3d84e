/*
 * Turns a frequency and resonance into the reference filter's design, then runs it block by block
 * in double precision, keeping both integrator states between calls.
 */
#include "synthesis/dsp/reference/PlainStateVariableFilter.h"

#include <cmath>
#include <numbers>

namespace Lumora::DSP::Reference {

PlainStateVariableFilter::PlainStateVariableFilter(Kind kind, float frequency, float q) : kind_(kind)
{
    const float w = frequency * 0.99f * std::numbers::pi_v<float>;
    // Clamping q to [0, 1] keeps Q between 0.7 and 20.7; for example, q = 0.5 gives Q = 20 * 0.25
    // + 0.7 = 5.7.
    const float r = std::fmin(std::fmax(q, 0.0f), 1.0f);
    const float Q = 20.0f * r * r + 0.7f;
    g_ = std::tan(w * 0.5f);
    k_ = 1.0f / Q;
}

void PlainStateVariableFilter::process(float* out, const float* in, unsigned n)
{
    // The coefficients depend only on g_ and k_, so they are worked out once per block.
    const double a1 = 1.0 / (1.0 + g_ * (g_ + k_));
    const double a2 = g_ * a1;
    const double a3 = g_ * a2;
    for (unsigned i = 0; i < n; ++i) {
        const double v3 = double(in[i]) - s2_;
        const double v1 = a1 * s1_ + a2 * v3;
        const double v2 = s2_ + a2 * s1_ + a3 * v3;
        s1_ = 2.0 * v1 - s1_;
        s2_ = 2.0 * v2 - s2_;
        out[i] = float(kind_ == Kind::LowPass ? v2 : k_ * v1);
    }
    if (!std::isfinite(s1_) || !std::isfinite(s2_)) {
        s1_ = s2_ = 0.0;
        for (unsigned i = 0; i < n; ++i)
            out[i] = 0.0f;
    }
}

} // namespace Lumora::DSP::Reference

#pragma once

// The cookbook low-pass and band-pass designs run as a trapezoidal state-variable filter, one
// sample at a time in double precision: the design of a normalized frequency f (1 = Nyquist) and a
// resonance q is w = 0.99 pi f, Q = 20 q^2 + 0.7 (q limited to [0, 1]), g = tan(w / 2), k = 1 / Q,
// worked out in float; each sample then solves the two integrators,
//     v3 = x - s2, v1 = a1 s1 + a2 v3, v2 = s2 + a2 s1 + a3 v3, s1 = 2 v1 - s1, s2 = 2 v2 - s2,
// with a1 = 1 / (1 + g (g + k)), a2 = g a1, a3 = g a2, and gives v2 (low pass) or k v1 (band pass,
// unit gain at the centre). A block whose state comes out not finite is silence and clears it.
namespace Lumora::DSP::Reference {

class PlainStateVariableFilter {
public:
    enum class Kind { LowPass, BandPass };

    PlainStateVariableFilter(Kind kind, float frequency, float q);
    // out may not be in.
    void process(float* out, const float* in, unsigned n);

private:
    Kind kind_;
    double g_, k_;
    double s1_ = 0.0, s2_ = 0.0;
};

} // namespace Lumora::DSP::Reference

#pragma once

#include "synthesis/dsp/filter/iFilter.h"

namespace Lumora::DSP::Filter {

// y = (1 - a) x + a y with a = exp(-pi f): a gentle 6 dB/octave low pass.
class OnePoleLowPass : public iFilter {
public:
    OnePoleLowPass() = default;
    ~OnePoleLowPass() override = default;

    void reset() override;
    void process(float* out, const float* in, unsigned n) override;
    // q is not used.
    void setParam(float frequency, float q) override;
    // f limited to [0, 1]; f = 0 gives a = 1, which holds the output at its current value. Inline:
    // voices set their frequency every block, mostly unchanged, and the pole is kept for it.
    void setFrequency(float frequency)
    {
        // NaN is treated as 0 (hold), so the pole never leaves [exp(-pi), 1].
        const float f = frequency > 1.0f ? 1.0f : (frequency > 0.0f ? frequency : 0.0f);
        if (!(designed_ && f == designFrequency_))
            design(f);
    }

    float coefficient() const { return a_; }
    float state() const { return y_; }
    // For a caller that ran this recursion over a block itself, in process's operations.
    void setState(float y) { y_ = y; }

protected:
    float a_ = 0.043213918263772250f; // exp(-pi), the value for frequency 1
    float y_ = 0.0f;

private:
    // Works a_ out for a new limited frequency f.
    void design(float f);

    // The frequency a_ was last worked out for.
    float designFrequency_ = 0.0f;
    bool designed_ = false;
};

} // namespace Lumora::DSP::Filter
